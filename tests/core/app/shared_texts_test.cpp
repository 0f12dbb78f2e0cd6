// The shared names (kinds, units, settings, alignment, devices...) in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "records/records_texts.h"

namespace {

using vmx::app::Language;
using vmx::app::TextTable;

// Every key the rest of the program asks for; texts are looked up by exactly these names.
std::vector<std::string> RequiredKeys() {
    // clang-format off
    std::vector<std::string> keys = {
        "strDataTypeNameNothing", "strDataTypeNameTacho", "strDataTypeNameBear", "strDataTypeName1_3",
        "strDataTypeName400", "strDataTypeNameError", "strDataTypeNameSignal", "strDataTypeNameBalance",
        "strDataTypeNameAFCH", "strDataTypeNameSlideBear", "strDataTypeNameAlignment",
        "strDataTypeNameTermo",
        "strErrorsListProtocol", "strErrorsListCRC", "strErrorsListTimeOut", "strErrorsListOutOfMemory",
        "strErrorsListNotFound", "strProgressMSGCOMScanning",
        "strModeUnitA", "strModeUnitV", "strModeUnitS_", "strModeUnitdB", "RMSName", "strUnitHz",
        "strUnitkHz", "strUnitMM", "strUnitMMM", "strUnitInch", "strUnitMM100", "strUnitMilsInch",
        "strUnitMils",
        "strWindowNameRec", "strWindowNameHam", "strWindowNameBH", "strTriggerNameExt", "strTriggerNameInt",
        "strAVGNameLine", "strAVGNameExp", "strAVGTypeNameFrq", "strAVGTypeNameTime", "strIndicatorNameImp",
        "strIndicatorNameAcc", "strIndicatorUnitNameImp", "strIndicatorUnitNameAcc", "strTuneTypeNameExt",
        "strTuneTypeNameInt", "strStartModeNameFree", "strStartModeNameFront", "strStartModeNameCut",
        "strIntStateLine", "strIntStateOne", "strIntStateTwo", "strIntStateEnv", "strStepLenNameLine",
        "strStepLenName1_3", "strStepLenName1_6", "strStepLenName1_12", "strSyncMode2_1NameAcc",
        "strSyncMode2_1NameStop", "strSyncMode2_2NameCont", "strSyncMode2_2NameOnes", "strBoolYes",
        "strBoolNo", "strYesNo", "IDS_0", "IDS_1", "IDS_2",
        "strAlignmentParameterHsm", "strAlignmentParameterHiz", "strAlignmentParameterVsm",
        "strAlignmentParameterViz", "strAlignmentParameterHsmVert", "strAlignmentParameterHizVert",
        "strAlignmentParameterVsmVert", "strAlignmentParameterVizVert", "strAlignmentParameterF",
        "strAlignmentSF1", "strAlignmentSF2", "strAlignmentF1F2", "strAlignmentM1M2", "strAlignmentHor",
        "strAlignmentVer", "strAlignmentSDiameter", "strAlignmentSM", "strAlignmentSFlange",
        "strAlignmentSBolts", "strAlignmentSCenter", "strAlignmentParameterPlaneShape",
        "strAlignmentParameterAcrossX", "strAlignmentParameterAcrossY",
        "strAlignmentParameterAcrossFormatX", "strAlignmentParameterAcrossFormatY",
        "strAlignmentParameterReadings", "strAlignmentReadingsAbsolute", "strAlignmentReadingsRefPoints",
        "strAlignmentReadingsBestFit", "strAlignmentParameterOffset", "strAlignmentOffsetPM",
        "strAlignmentOffsetAllP", "strAlignmentOffsetAllM", "strAlignmentParameterPeakPeak",
        "strAilgnmentFlatnessShapeRect", "strAilgnmentFlatnessShapeCirc", "strAlignmentParameterTolerance",
        "strAlignmentParameterAvg", "strAlignmentParameterStandartDeviation",
        "strAlignmentParameterSoftFoots", "strAlignmentGridRegular", "strAlignmentGridIrRegular",
        "StrAverageData", "strAverageMethod0", "strAverageMethod1", "StrAttrNameTitle", "StrAttrValueTitle",
        "IDS_120", "strNotDetected", "strElVozPointNameStr", "strWMBName",
    };
    // clang-format on
    auto numbered = [&keys](std::string_view stem, int first, int last) {
        // Both ends are included, so numbered("strSeries", 0, 12) adds thirteen keys, strSeries0
        // to strSeries12.
        for (int n = first; n <= last; ++n) keys.push_back(std::string(stem) + std::to_string(n));
    };
    numbered("StrDefectName", 1, 11);
    numbered("StrMaskDefectName", 1, 5);
    numbered("strAlignmentProgram", 1, 8);
    numbered("strAlignmentFoot", 1, 4);
    numbered("strAttribute", 1, 10);
    // This series starts at 0, unlike the other stems. It must stop at 12, because strSeries13 has
    // an empty text and would fail the non-empty check made for each key in this list.
    numbered("strSeries", 0, 12);
    numbered("StrDeviceName", 1, 9);
    numbered("StrDeviceShortName", 1, 9);
    return keys;
}

// The conversions of a printf-style pattern in order ("%10.3f", "%d", ...); "%%" is text.
std::vector<std::string> Placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // Both percent signs are skipped together. Otherwise the second one of "100%% %d" would be
        // taken as the start of a conversion of its own.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        // Flags, width and precision are run over, and the first character outside that set is
        // taken as the conversion letter. In "%10.3f" end stops at index 5 and the piece taken is
        // 6 characters long. A space counts as a flag, so a single percent sign in running text is
        // also read as a conversion.
        std::size_t end = i + 1;
        while (end < text.size() &&
               std::string_view("-+ #0123456789.").find(text[end]) != std::string_view::npos)
            ++end;
        // If the text ends before a conversion letter, end equals the text size; substr then cuts
        // the length down to what is there, so a final lone "%" is recorded as "%".
        found.emplace_back(text.substr(i, end - i + 1));
        // This leaves i on the conversion letter, and the loop's own step moves past it.
        i = end;
    }
    return found;
}

// Counts characters rather than bytes: in UTF-8 every byte of a character after its first has the
// form 10xxxxxx, and those are left out. "Огибающая" is 18 bytes but counts as 9. The input is not
// checked for being valid UTF-8.
std::size_t CodePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

TEST(SharedTexts, EveryKeyHasTextInBothLanguages) {
    const TextTable& table = TextTable::Instance();
    for (const std::string& key : RequiredKeys()) {
        // The checks below do not print the key, so the trace is what names it in a failure
        // message.
        SCOPED_TRACE(key);
        // A missing key ends the whole test here, so keys after it go unreported until it is
        // added. An empty text only records a failure and the loop goes on.
        ASSERT_TRUE(table.Has(key));
        EXPECT_FALSE(table.Get(key, Language::English).empty());
        EXPECT_FALSE(table.Get(key, Language::Russian).empty());
    }
    // The user-marks series is read by number like the others but has no caption.
    ASSERT_TRUE(table.Has("strSeries13"));
    // The Has check before this tells a row with an empty text from a row that is absent.
    EXPECT_EQ(table.Get("strSeries13", Language::English), "");
    EXPECT_EQ(table.Get("strSeries13", Language::Russian), "");
}

// Goes through the rows themselves instead of looking keys up in TextTable, because a lookup by
// key cannot show that the same key stands in two rows.
TEST(SharedTexts, RowsAreUniqueAndTranslationsKeepTheirPlaceholders) {
    std::set<std::string_view> seen;
    for (const vmx::app::TextEntry& row : vmx::records::kSharedTexts) {
        SCOPED_TRACE(std::string(row.key));
        EXPECT_FALSE(row.key.empty());
        // insert reports false in second when the key is already in the set, which is how a
        // repeated row shows up.
        EXPECT_TRUE(seen.insert(row.key).second) << "duplicate key";
        // Order counts as well as kind, since arguments are filled in by position. "%s + %d ms"
        // gives {"%s", "%d"}, so a translation that swaps the two fails, and so does one that
        // changes a width or precision.
        EXPECT_EQ(Placeholders(row.en), Placeholders(row.ru));
    }
    // The pattern scanner itself, so that the check above can fail.
    EXPECT_EQ(Placeholders("%f (%d columns) 100%% %10.3f"), (std::vector<std::string>{"%f", "%d", "%10.3f"}));
}

// The limit of 60 is in characters, not bytes: a Russian name of 60 letters takes 120 bytes in
// UTF-8 and still passes.
TEST(SharedTexts, AttributeNamesFitTheirStoredWidth) {
    const TextTable& table = TextTable::Instance();
    for (int n = 1; n <= 10; ++n) {
        const std::string key = "strAttribute" + std::to_string(n);
        for (Language lang : {Language::English, Language::Russian})
            EXPECT_LE(CodePoints(table.Get(key, lang)), 60u) << key;
    }
}

// An English user tells the defect types apart: each keeps its "DefectN" caption and says what it is.
TEST(SharedTexts, EnglishDefectCaptionsSayWhatTheDefectIs) {
    const TextTable& table = TextTable::Instance();
    std::set<std::string> meanings;
    for (int n = 1; n <= 11; ++n) {
        const std::string caption = table.Get("StrDefectName" + std::to_string(n), Language::English);
        // The colon and space are part of the prefix, so "Defect1: " cannot match a caption that
        // begins with "Defect10: " or "Defect11: ".
        const std::string prefix = "Defect" + std::to_string(n) + ": ";
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        // It has to be an ASSERT: the substr below throws if the caption is shorter than the
        // prefix.
        ASSERT_EQ(caption.rfind(prefix, 0), 0u) << caption;
        // At least nine bytes must follow the prefix, so a bare "Defect1: " or a very short remark
        // is not enough.
        EXPECT_GT(caption.size(), prefix.size() + 8) << caption;
        meanings.insert(caption.substr(prefix.size()));
    }
    // The set drops repeats, so a size of 11 means that no two defect types share a description.
    EXPECT_EQ(meanings.size(), 11u);
    EXPECT_EQ(table.Get("StrDefectName1", Language::English), "Defect1: Outer ring rolling-in (Fvr)");
}

TEST(SharedTexts, EnglishTextsAreTheProgramsOwn) {
    struct Case {
        const char* key;
        const char* en;
    };
    // Texts users and stored reports know, misspellings included.
    const Case cases[] = {
        {"strDataTypeNameTermo", "Termometer"},
        {"strDataTypeName400", "FFT"},
        {"strDataTypeNameError", "Error record"},
        {"strErrorsListCRC", "CRC error "},
        {"strErrorsListTimeOut",
         "Unable to establish connection - device does not respond. Check the device connection"},
        {"strModeUnitA", "M/S^2"},
        {"strModeUnitS_", "uM"},
        {"strSyncMode2_2NameCont", "Continous"},
        {"IDS_0", "Avg.: %d"},
        {"IDS_2", "%s + %d ms"},
        {"strAlignmentParameterAcrossFormatX", "%f (%d columns)"},
        {"strSeries4", "APFC fase"},
        {"StrMaskDefectName3", "Ball (shaft) defect"},
        {"strAttribute10", "Other"},
        {"StrDeviceName5", "Vibroanalyzer M356 (disk A)"},
        {"StrDeviceName9", "Folder"},
        {"strNotDetected", "not detected"},
    };
    TextTable& table = TextTable::Instance();
    // The active language is state of the one shared table, so it is saved here and put back at
    // the end; otherwise tests run later in the same process would see Russian.
    const Language before = table.ActiveLanguage();
    table.SetLanguage(Language::English);
    // Tr takes no language and follows the active one, unlike Get. The checks are EXPECTs so that
    // a mismatch still lets the test reach the line that restores the language.
    for (const Case& c : cases) EXPECT_EQ(vmx::app::Tr(c.key), c.en) << c.key;
    table.SetLanguage(Language::Russian);
    EXPECT_EQ(vmx::app::Tr("strIntStateEnv"), "Огибающая");
    // TrF fills the translated pattern from the list in order: the string goes to "%s" and the
    // integer to "%d".
    EXPECT_EQ(vmx::app::TrF("IDS_2", {std::string("По фронту"), std::int64_t{25}}), "По фронту + 25 мс");
    table.SetLanguage(before);
}

}  // namespace
