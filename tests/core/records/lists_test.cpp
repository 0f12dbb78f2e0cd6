// Attribute lists, the dB settings read from a real settings file, balancing in the extended
// block format, and the Russian texts of the record tables.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ini_file.h"
#include "app/texts.h"
#include "base/number_format.h"
#include "records/alignment.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/measurement_name.h"
#include "record_fixtures.h"
#include "base/error.h"
#include "records/attributes.h"
#include "records/coefficients.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"
#include "records/records_texts.h"

namespace vmx::records {
namespace {

namespace fs = std::filesystem;

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
    void TearDown() override {
        app::TextTable::Instance().SetLanguage(app::Language::English);
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vmx_records_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = tmpl;
        return dir_;
    }

private:
    fs::path dir_;
};

TEST_F(ListsTest, AttributeBlobRoundTripAndShortBlobs) {
    // One byte per character in the Windows code page: 250 Russian letters fit the slot.
    const std::string longText = std::string(249, 'x') + "\xD0\xAF";
    std::string russian;
    for (int i = 0; i < 250; ++i) russian += "\xD1\x8F";  // "я" x 250
    const std::vector<AttributeEntry> entries = {{4, "Pump 7"}, {10, longText}, {9, russian}};
    const std::vector<std::uint8_t> blob = WriteAttributes(entries);
    ASSERT_EQ(blob.size(), 2 + 3 * kAttrEntrySize);
    EXPECT_EQ(blob[2 + kAttrEntrySize + 2], 250);        // length byte
    EXPECT_EQ(blob[2 + kAttrEntrySize + 3 + 249], 0xDF);  // "Я" in code page 1251
    const auto back = ReadAttributes(blob);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].Number, 4);
    EXPECT_EQ(back[0].Value, "Pump 7");
    EXPECT_EQ(back[1].Value, longText);
    EXPECT_EQ(back[2].Value, russian);

    // What the slot cannot hold is refused, naming the attribute; nothing is cut.
    struct Refused {
        AttributeEntry entry;
        std::string reason;
    };
    const Refused refused[] = {
        {{10, longText + "x"}, "The attribute \"Other\" is longer than 250 characters."},
        {{4, "Pump \xE6\xB3\xB5 \xE2\x84\x96\xE6\xB3\xB5"},  // "Pump 泵 №泵": № has a single byte
         "The attribute \"Machine\" cannot hold the characters \xE6\xB3\xB5: only Latin and Cyrillic letters, "
         "digits and common signs can be stored."},
    };
    for (const Refused& r : refused) {
        try {
            WriteAttributes({r.entry});
            ADD_FAILURE() << r.reason;
        } catch (const vmx::Error& e) {
            EXPECT_EQ(std::string(e.what()), r.reason);
        }
    }

    // Rows written as UTF-8 by earlier builds read as they were.
    std::vector<std::uint8_t> utf8(2 + kAttrEntrySize, 0);
    utf8[0] = 1;
    utf8[2] = 3;
    const std::string pump = "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81";  // "Насос"
    utf8[4] = static_cast<std::uint8_t>(pump.size());
    std::copy(pump.begin(), pump.end(), utf8.begin() + 5);
    EXPECT_EQ(ReadAttributes(utf8).at(0).Value, pump);

    EXPECT_TRUE(WriteAttributes({}).empty());  // an empty list deletes the row
    // A count larger than the blob holds keeps only the complete entries.
    std::vector<std::uint8_t> cut(blob.begin(), blob.end() - 1);
    EXPECT_EQ(ReadAttributes(cut).size(), 2u);
    EXPECT_TRUE(ReadAttributes(std::vector<std::uint8_t>{5}).empty());
}

TEST_F(ListsTest, AttributeShowRows) {
    const std::vector<AttributeEntry> entries = {{4, "Pump 7"}, {9, "checked"}};
    RecordTable t = ShowAttributes(entries, std::string("route.dat"));
    EXPECT_EQ(t.VisibleColumns(), (std::vector<std::string>{"AttrName", "AttrValue"}));
    EXPECT_EQ(t.Columns()[1].Caption, "Attribute");
    EXPECT_EQ(t.Columns()[2].Caption, "Value");
    ASSERT_EQ(t.RowCount(), 3u);
    EXPECT_EQ(std::get<std::string>(t.Get(0, "AttrName")), "Machine");
    EXPECT_EQ(std::get<std::string>(t.Get(1, "AttrName")), "Remark");
    EXPECT_EQ(std::get<std::int64_t>(t.Get(2, "AttrID")), 0);
    EXPECT_EQ(std::get<std::string>(t.Get(2, "AttrName")), "File name");
    EXPECT_EQ(std::get<std::string>(t.Get(2, "AttrValue")), "route.dat");

    EXPECT_EQ(ShowAttributes(entries).RowCount(), 2u);
    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    RecordTable ru = ShowAttributes(entries, std::string("f"));
    EXPECT_EQ(ru.Columns()[1].Caption, "Атрибут");
    EXPECT_EQ(std::get<std::string>(ru.Get(2, "AttrName")), "Имя файла");
}

TEST_F(ListsTest, CoefficientsFromSettingsFile) {
    const fs::path file = TempDir() / "Velmorix.ini";
    {
        std::ofstream out(file);
        out << "[Coefficients]\n"
               "ZLCounts1=2\nZLCounts2=1\nZLCounts3=1\n"
               "ZLValues1=2\nZLValues2=7\nZLValues3=1\n"
               "ZLCurrent01=0.001\nZLCurrent02=0.5\nZLCurrent11=0.25\nZLCurrent21=3\n"
               "CCCount=2\nCCLimits1=10\nCCLimits2=30\nCCCoefficients1=0.5\nCCCoefficients2=2\n";
    }
    app::IniFile ini(file);
    Coefficients c;
    c.Load(ini);
    EXPECT_EQ(c.Reference(0), 0.5);   // the second of two
    EXPECT_EQ(c.Reference(1), 0.25);  // an index past the list selects the first
    EXPECT_EQ(c.Reference(2), 3.0);
    EXPECT_EQ(c.CCLimits, (std::vector<double>{10, 30}));
    EXPECT_EQ(c.LowFrequency(1), 10);  // missing group: defaults

    // Groups whose first key was missing are written with their defaults; present ones are kept.
    ASSERT_TRUE(ini.Save());
    app::IniFile back(file);
    EXPECT_EQ(back.ReadInt(kCoefficientsSection, "LowFreqLevel1", 0), 2);
    EXPECT_EQ(back.ReadInt(kCoefficientsSection, "LowFreqLevel2", 0), 10);
    EXPECT_EQ(back.ReadInt(kCoefficientsSection, "DCCounts3", 0), 1);
    EXPECT_EQ(back.ReadFloat(kCoefficientsSection, "DCCurrent21", 0), 10.0);
    EXPECT_EQ(back.ReadFloat(kCoefficientsSection, "DCCurrent01", 0), 20.0);
    EXPECT_EQ(back.ReadFloat(kCoefficientsSection, "ZLCurrent02", 0), 0.5);
    EXPECT_FALSE(back.HasKey(kCoefficientsSection, "ZLCurrent12"));

    // A fresh file gets every group; reading it again gives the defaults.
    const fs::path fresh = file.parent_path() / "fresh.ini";
    app::IniFile empty(fresh);
    Coefficients d;
    d.Load(empty);
    ASSERT_TRUE(empty.Save());
    app::IniFile reread(fresh);
    Coefficients e;
    e.Load(reread);
    EXPECT_EQ(e.Reference(0), 0.0003136);
    EXPECT_EQ(e.Multiplier(2), 10.0);
    EXPECT_EQ(e.CCCoefficients, (std::vector<double>{0.1, 1.0}));
}

TEST_F(ListsTest, BalancingExtendedBlock) {
    // P = 2 points, Q = 2 planes; every f32 of the block holds its own offset.
    std::vector<std::uint8_t> h(74, 0);
    test::Put<std::uint16_t>(h, 0, 0xFFE9);
    h[2] = 2;
    h[3] = 2;
    test::RowBuilder b;
    b.type = 7;
    b.header = h;
    b.data.assign(1830, 0);
    for (std::size_t off = 2; off + 4 <= 1830; off += 4) test::Put<float>(b.data, off, static_cast<float>(off));
    RecordTable t = MakeValueTable();
    FillValueTable(t, b.Load(), false);
    ASSERT_EQ(t.RowCount(), 4u);
    auto at = [&](std::size_t row, const char* column) { return std::get<double>(t.Get(row, column)); };
    struct Case {
        std::size_t row;
        const char* column;
        double offset;
    };
    for (const Case& c : {Case{0, "AOCValue", 610}, {0, "AOValue", 738}, {0, "AP0Value", 626}, {0, "AP0Angle", 630},
                          {1, "RestVibValue", 762}, {0, "QRValue", 594}, {0, "PValue", 722},
                          {0, "TrWeightValue", 930}, {0, "TrWeightAngle", 1010}, {3, "TrWeightValue", 1094},
                          {3, "TrWeightAngle", 1174}, {0, "ADValue", 690}, {3, "ADValue", 714},
                          {0, "AP1Value", 642}, {3, "AP1Value", 682}, {2, "AP1Angle", 678}})
        EXPECT_EQ(at(c.row, c.column), c.offset) << c.row << " " << c.column;
    EXPECT_EQ(std::get<std::int64_t>(t.Get(2, "PlaneNo")), 2);
    EXPECT_EQ(std::get<std::int64_t>(t.Get(2, "PointNo")), 1);
    for (const char* c : {"AOCValue", "QRValue", "RestVibValue"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get(2, c))) << c;
}

TEST_F(ListsTest, RussianTexts) {
    // Every text of the record tables exists in both languages.
    for (const app::TextEntry& e : kRecordsTexts) {
        EXPECT_FALSE(e.en.empty()) << e.key;
        EXPECT_FALSE(e.ru.empty()) << e.key;
    }
    // Every column caption is a known text, not a missing key.
    for (const RecordTable& t : {MakeValueTable(), MakeSummaryTable()})
        for (const TableColumn& c : t.Columns())
            EXPECT_FALSE(c.Caption.starts_with("col") || c.Caption.starts_with("sum")) << c.Name;

    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    RecordTable t = MakeValueTable();
    EXPECT_EQ(t.Columns()[0].Caption, "Дата");
    EXPECT_EQ(BuildParameterRows(nullptr, nullptr), (ParameterRows{{"Нет данных", "Узел не открыт"}}));

    std::vector<std::uint8_t> slide(74, 0);
    test::Put<float>(slide, 6, 0.5f);
    test::Put<float>(slide, 22, 0.5f);
    test::RowBuilder b;
    b.type = 9;
    b.header = slide;
    FillValueTable(t, b.Load(), false);
    EXPECT_EQ(std::get<std::string>(t.Get(0, "slbTear")), app::TextTable::Instance().Get("strNotDetected"));
    EXPECT_NE(std::get<std::string>(t.Get(0, "slbTear")), "not detected");

    TNodeData point = b.Load();
    point.Loaded = true;
    std::vector<std::string> names;
    for (const auto& r : BuildParameterRows(&point, nullptr)) names.push_back(r.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Название", "Шаблон", "Дата измерения"}));
}

// What the user reads takes the interface language's separators; what is stored or read back by
// the program (measurement names, texts parsed again) keeps the machine form whatever it is.
TEST_F(ListsTest, ShownNumbersFollowTheLanguageStoredOnesDoNot) {
    struct Restore {
        ~Restore() { base::SetDisplayLocale({}); }
    } restore;
    base::NumberLocale shown = app::LanguageLocale(app::Language::Russian);
    shown.dateSeparator = '-';  // not the machine one, so that its use shows
    base::SetDisplayLocale(shown);

    test::RowBuilder b;
    b.Byte(15, 3).Word(20, 101).Word(64, 100).Word(16, 2).Float(70, 0.5f).Doubles(std::vector<double>(101, 0.5));
    TNodeData rec = b.Load();
    rec.CreationDate = 38790.5;  // 14.03.2006 12:00
    DecodeRecord(rec, false);
    rec.Loaded = true;
    std::map<std::string, std::string> rows;
    for (const auto& [name, value] : BuildParameterRows(&rec, nullptr)) rows[name] = value;
    EXPECT_EQ(rows["Measure date"], "14-03-2006 12:00:00");
    ASSERT_TRUE(rows.count("Common level"));
    EXPECT_NE(rows["Common level"].find("0,"), std::string::npos) << rows["Common level"];
    EXPECT_EQ(rows["Common level"].find('.'), std::string::npos) << rows["Common level"];

    EXPECT_EQ(MeasurementName(DataKindFft, b.header, rec.CreationDate).rfind("2006/03/14 12:00:00", 0), 0u);
    EXPECT_DOUBLE_EQ(AlignDisplayValue(0, AlignUnitReading, 0.25), 0.25);  // formats and parses back
}

}  // namespace
}  // namespace vmx::records
