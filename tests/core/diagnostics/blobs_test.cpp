/*
 * Checks the bearing arithmetic and the binary forms in which masks and defect lines are stored.
 * The bearing tests compare computed orders with worked figures, then check that the standard line
 * list carries the same orders. The blob tests encode a value, look at single bytes to pin the
 * layout, decode it again, and then feed the decoder cut data to see that it keeps whole entries
 * only. Nothing here opens a database; the one shared state is the language of the text table,
 * which the test of the line names sets for itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/texts.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_types.h"
#include "diagnostics/linear_mask.h"
#include "diagnostics/masks.h"
#include "base/short_string.h"

namespace vmx::diagnostics {
namespace {

// The expected orders are written with four decimals, so the computed ones are rounded the same
// way before the comparison: 3.58385 becomes 3.5838.
double Round4(double v) { return std::round(v * 1e4) / 1e4; }

TEST(Bearing, CoefficientsOfAStandardBearing) {
    const BearingGeometry g{9, 7.94f, 0, 39, 0, 0};
    const auto k = BearingCoefficients(g);
    // Worked through: 7.94 / 39 = 0.20359, and 9 / 2 * (1 - 0.20359) = 3.5838. The next order
    // takes the plus sign, 4.5 * 1.20359 = 5.4162.
    EXPECT_DOUBLE_EQ(Round4(k[0]), 3.5838);
    EXPECT_DOUBLE_EQ(Round4(k[1]), 5.4162);
    EXPECT_DOUBLE_EQ(Round4(k[2]), 2.3541);
    EXPECT_DOUBLE_EQ(Round4(k[3]), 0.3982);
    EXPECT_DOUBLE_EQ(k[4], 1);
    // The angle enters as radians.
    const auto tilted = BearingCoefficients({9, 7.94f, static_cast<float>(M_PI / 2), 39, 0, 0});
    // The cosine of a right angle removes the diameter ratio, which leaves 9 / 2 = 4.5. An angle
    // taken as degrees would stay near 3.58.
    EXPECT_NEAR(tilted[0], 4.5, 1e-6);
    // Zero diameters leave the undefined orders at 0 instead of infinities.
    const auto empty = BearingCoefficients({9, 0, 0, 0, 0, 0});
    for (double v : empty) EXPECT_TRUE(std::isfinite(v));
}

TEST(Bearing, StandardLinesAndColours) {
    // The line names come from a process-wide text table, so the language is set before the lines
    // are built; an earlier test may have left another one.
    app::TextTable::Instance().SetLanguage(app::Language::English);
    const BearingGeometry g{9, 7.94f, 0, 39, 30, 48};
    const auto lines = StandardBearingLines(g);
    ASSERT_EQ(lines.size(), 10u);
    const auto k = BearingCoefficients(g);
    const char* names[5] = {"Outer ring defect", "Inner ring defect", "Ball (shaft) defect", "Separator defect",
                            "Rotation frequency"};
    // The list holds five single lines and then, in the same order, their five "(N)" families. A
    // family starts inactive, and its coefficient both marks it as a family and carries the base
    // order, which BaseOrder gets back within float precision.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].name, names[i]);
        EXPECT_TRUE(lines[i].active);
        EXPECT_FLOAT_EQ(lines[i].coefficient, static_cast<float>(k[i]));
        EXPECT_EQ(lines[i + 5].name, std::string(names[i]) + " (N)");
        EXPECT_FALSE(lines[i + 5].active);
        EXPECT_TRUE(IsHarmonicFamily(lines[i + 5].coefficient));
        EXPECT_NEAR(BaseOrder(lines[i + 5].coefficient), k[i], 1e-3);
    }
    const LineColour green{0, 128, 0}, navy{0, 0, 128}, aqua{0, 255, 255};
    EXPECT_EQ(LinearLineColour(1), green);
    EXPECT_EQ(LinearLineColour(2), navy);
    EXPECT_EQ(LinearLineColour(5), aqua);
    // A family shares the colour of its single line, so 1 pairs with 6 and 5 with 10.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(LinearLineColour(i), LinearLineColour(i + 5)) << i;
    for (int i = 11; i <= 40; ++i) EXPECT_NE(LinearLineColour(i), LineColour{}) << i;
}

TEST(Blobs, LinearMaskLayoutAndRoundTrip) {
    LinearMask mask;
    mask.geometry = {9, 7.94f, 0.25f, 39, 30, 48};
    mask.lines = {{"Дефект наружного кольца", 3.5838f, true}, {std::string(60, 'x'), 1001.0f, false}};
    const auto blob = EncodeLinearMask(mask);
    // A 24-byte geometry header comes first, then 60 bytes for each line, so the second line
    // starts at byte 84.
    ASSERT_EQ(blob.size(), 24u + 2 * 60u);
    EXPECT_EQ(blob[0], 9);
    // One byte per Cyrillic character, the Windows Cyrillic code page.
    EXPECT_EQ(blob[24], 23);
    EXPECT_EQ(blob[25], 0xC4);  // Д
    // The active flag sits at offset 56 of a line entry.
    EXPECT_EQ(blob[24 + 56], 1);
    EXPECT_EQ(blob[84], 50);    // cut to 50 characters
    EXPECT_EQ(blob[84 + 51], 0);
    const LinearMask back = DecodeLinearMask(blob, 2);
    EXPECT_EQ(back.geometry, mask.geometry);
    EXPECT_EQ(back.lines[0], mask.lines[0]);
    EXPECT_EQ(back.lines[1].name, std::string(50, 'x'));
    // A blob shorter than its line count gives the complete lines only; a short header reads 0.
    EXPECT_EQ(DecodeLinearMask(std::span(blob).first(24 + 60 + 59), 2).lines.size(), 1u);
    EXPECT_EQ(DecodeLinearMask(std::span(blob).first(10), 2).geometry.pitchDiameter, 0.0f);
    // A negative line count is taken as no lines.
    EXPECT_TRUE(DecodeLinearMask(blob, -5).lines.empty());
}

TEST(Blobs, ShortStrings) {
    // Eleven bytes are a length byte and room for ten characters. The 0xEE filling shows whether
    // the writer clears what lies behind the text: byte 8 is the first one after seven characters.
    std::vector<std::uint8_t> field(11, 0xEE);
    base::WriteShortString(field, "Частота");
    EXPECT_EQ(field[0], 7);
    EXPECT_EQ(field[8], 0);
    EXPECT_EQ(base::ReadShortString(field), "Частота");
    // UTF-8 written by an earlier build, and a length byte beyond the field.
    const std::string utf8 = "Ж1";
    // The filling value is also the length, so byte 0 is already right once the text bytes are
    // copied in: 3, then the two bytes of the Cyrillic letter, then the digit.
    std::vector<std::uint8_t> raw(utf8.size() + 1, static_cast<std::uint8_t>(utf8.size()));
    for (std::size_t i = 0; i < utf8.size(); ++i) raw[i + 1] = static_cast<std::uint8_t>(utf8[i]);
    EXPECT_EQ(base::ReadShortString(raw), "Ж1");
    // The length now claims 200 bytes where 3 follow, and the reader must stop at the end of the
    // field.
    raw[0] = 200;
    EXPECT_EQ(base::ReadShortString(raw), "Ж1");
    // Characters the code page lacks go as UTF-8, never split.
    base::WriteShortString(field, "日本語日本語");
    // Each of these characters takes three bytes in UTF-8, so three of them fill 9 of the 10 bytes
    // and a fourth would not fit whole.
    EXPECT_EQ(field[0], 9);
    EXPECT_EQ(base::ReadShortString(field), "日本語");
}

TEST(Blobs, DefectLines) {
    const std::vector<DefectLine> lines = {{"Fout", "[Fout]", 0}, {"2Fvr", "2*[Fvr]", 3},
                                           {std::string(300, 'n'), std::string(300, '1'), 65535}};
    const auto blob = EncodeDefectLines(lines);
    ASSERT_EQ(blob.size(), 3 * kDefectEntrySize);
    EXPECT_EQ(blob[0], 4);
    // An entry is 514 bytes: 256 for the name, 256 for the formula, each led by its length, and 2
    // for the harmonics. Offset 512 + 514 is therefore the low byte of the second entry's
    // harmonics.
    EXPECT_EQ(blob[256], 6);
    EXPECT_EQ(blob[512 + 514], 3);
    auto back = DecodeDefectLines(blob);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], lines[0]);
    EXPECT_EQ(back[1], lines[1]);
    // A one-byte length allows 255 characters, so the 300 given are cut.
    EXPECT_EQ(back[2].name.size(), 255u);
    EXPECT_EQ(back[2].formula, std::string(255, '1'));
    EXPECT_EQ(back[2].harmonics, 65535);
    // A trailing partial entry is not read.
    EXPECT_EQ(DecodeDefectLines(std::span(blob).first(2 * kDefectEntrySize + 513)).size(), 2u);
}

TEST(Blobs, SpectrumMask) {
    const std::vector<SpectrumMaskEntry> entries = {{1, 0.5f}, {2, 0.25f}};
    const auto blob = EncodeSpectrumMask(entries);
    // An entry takes 8 bytes, so 15 bytes hold one complete entry.
    ASSERT_EQ(blob.size(), 16u);
    EXPECT_EQ(DecodeSpectrumMask(blob, 2), entries);
    EXPECT_EQ(DecodeSpectrumMask(blob, 5).size(), 2u);  // the blob holds only two
    EXPECT_EQ(DecodeSpectrumMask(std::span(blob).first(15), 2).size(), 1u);
}

}  // namespace
}  // namespace vmx::diagnostics
