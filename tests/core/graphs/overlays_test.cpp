/*
 * Checks the lines and points drawn over a spectrum: linear mask lines, harmonics of defect
 * formulas, and the middle line of envelope spectra. Mask coefficients and formulas are in orders
 * of the shaft speed, so a line's place in Hz is its order times rpm / 60. Most checks work on
 * values built in memory; the database fixture serves DefectItemLines, which looks up the point's
 * mask and the defect types and picks between the two kinds of lines.
 */
#include "core/diagnostics/diag_fixture.h"

#include "base/error.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_types.h"
#include "graphs/overlays.h"
#include "records/coefficients.h"

namespace vmx::graphs {
namespace {

using diagnostics::LinearMask;
using diagnostics::LinearMaskLine;

std::vector<double> Xs(const std::vector<OverlayLine>& lines) {
    std::vector<double> xs;
    for (const auto& l : lines) xs.push_back(l.x);
    return xs;
}

// The geometry is the same set of numbers that the tests pass to StandardBearingLines, so mask and
// lines describe one bearing.
LinearMask Lines(std::vector<LinearMaskLine> lines) {
    LinearMask mask;
    mask.geometry = {9, 7.94f, 0, 39, 30, 48};
    mask.lines = std::move(lines);
    return mask;
}

TEST(LinearMaskLines, SingleLinesInRangeAndFamiliesFromTheSecondHarmonic) {
    struct Case {
        const char* what;
        float coefficient;
        bool active;
        double rpm, minX, maxX;
        std::vector<double> xs;
    };
    // A coefficient above 1000 marks a family whose base is the remainder. At 600 rpm one order is
    // 10 Hz, so 1003.5 has a base of 35 Hz: drawing starts at the second harmonic, 70, and stops
    // at 175, as 210 exceeds 200. A base or speed of 0 would put each harmonic at 0 and never
    // reach the upper limit, so such a family gives no lines.
    const Case cases[] = {
        {"family of 3.5 orders at 600 rpm", 1003.5f, true, 600, 0, 200, {70, 105, 140, 175}},
        {"family ends at the last whole harmonic", 1003.5f, true, 600, 0, 139.9, {70, 105}},
        {"single line", 2.0f, true, 600, 0, 200, {20}},
        {"single line below the range", 2.0f, true, 600, 25, 200, {}},
        {"single line above the range", 25.0f, true, 600, 0, 200, {}},
        {"inactive line", 2.0f, false, 600, 0, 200, {}},
        {"family with base 0", 1000.0f, true, 600, 0, 200, {}},
        {"family at speed 0", 1003.5f, true, 0, 0, 200, {}},
    };
    for (const Case& c : cases) {
        const auto lines = LinearMaskLines(Lines({{"l", c.coefficient, c.active}}), c.rpm, c.minX, c.maxX);
        EXPECT_EQ(Xs(lines), c.xs) << c.what;
    }
}

TEST(LinearMaskLines, ColourFollowsTheLineNumber) {
    // Identical lines, all at 1 Hz for 60 rpm, leave the line number as the only thing that can
    // change the colour.
    std::vector<LinearMaskLine> lines(12, LinearMaskLine{"l", 1.0f, true});
    const auto drawn = LinearMaskLines(Lines(lines), 60, 0, 10);
    ASSERT_EQ(drawn.size(), 12u);
    const diagnostics::LineColour green{0, 128, 0}, navy{0, 0, 128}, aqua{0, 255, 255};
    EXPECT_EQ(drawn[0].colour, green);
    EXPECT_EQ(drawn[1].colour, navy);
    EXPECT_EQ(drawn[4].colour, aqua);
    EXPECT_EQ(drawn[5].colour, green);  // line 6 and its family share line 1's colour
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].line, int(i) + 1);
        EXPECT_EQ(drawn[i].colour, diagnostics::LinearLineColour(int(i) + 1));
        EXPECT_NE(drawn[i].colour, (diagnostics::LineColour{0, 0, 0})) << "line " << i + 1;
    }
}

TEST(DefectFormulaLines, HarmonicsUpToTheLargestFrequencyOrTheCount) {
    const auto mask = Lines(diagnostics::StandardBearingLines({9, 7.94f, 0, 39, 30, 48}));
    diagnostics::TDefectRec type;
    // The last number is the harmonic count, and 0 means up to the largest frequency. 1500 rpm is
    // 25 Hz, so the first formula gives 50, 100 and 150, Fout repeats up to 300, and a formula
    // worth 0 draws nothing. Results keep the order of the formulas and are not sorted by
    // frequency.
    type.lines = {{"2Fvr", "2*[fvr]", 3}, {"Fout", "[Fout]", 0}, {"zero", "0*[z]", 0}};
    const auto drawn = DefectFormulaLines(mask, type, 1500, 300);
    std::vector<double> expected{50, 100, 150};
    const double fout = 25 * double(mask.lines[0].coefficient);
    for (int k = 1; k * fout <= 300; ++k) expected.push_back(k * fout);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].x, expected[i], 1e-3);
        EXPECT_EQ(drawn[i].colour, kDefectLineColour);
    }
    // Unlike a formula worth 0, which is skipped, a division by zero is reported as an error.
    type.lines = {{"bad", "[Fvr]/0", 0}};
    EXPECT_THROW(DefectFormulaLines(mask, type, 1500, 300), Error);
}

class OverlaysDb : public diagnostics::test::DiagDb {
protected:
    void SetUp() override {
        DiagDb::SetUp();
        point_ = Point(600);
        rec_ = diagnostics::test::Spectrum(std::vector<double>(400, 1.0));
    }
    // Stores a defect type of which only the id, LTYPE and formulas vary; the name and the three
    // levels are fixed because no check here depends on them.
    void DefectType(std::int64_t id, int ltype, const std::vector<diagnostics::DefectLine>& lines) {
        LevelType(id, ltype, "t", std::array<double, 3>{20, 40, 70}, {}, diagnostics::EncodeDefectLines(lines));
    }
    std::int64_t point_ = 0;
    records::TNodeData rec_;
};

TEST_F(OverlaysDb, DefectListItemsChooseBetweenLinearMaskAndFormulas) {
    // Item 0 stands for the linear mask and item n for the type with LTYPE -n. The type is stored
    // before any mask, so the empty result for item 1 below comes from the missing mask and not
    // from a missing type.
    DefectType(30, -1, {{"2Fvr", "2*[fvr]", 2}});
    // A point without a linear mask draws nothing, whatever the item.
    for (int item : {0, 1}) EXPECT_TRUE(DefectItemLines(data_, point_, rec_, item, 600, 1, 400).empty()) << item;

    LinearMask mask = Lines(diagnostics::StandardBearingLines({9, 7.94f, 0, 39, 30, 48}));
    mask.lines[5].active = true;  // the outer-ring family
    LinearMaskRow(point_, mask);
    const auto linear = LinearMaskLines(mask, 600, 1, 400);
    EXPECT_EQ(DefectItemLines(data_, point_, rec_, 0, 600, 1, 400), linear);
    EXPECT_EQ(Xs(DefectItemLines(data_, point_, rec_, 1, 600, 1, 400)), (std::vector<double>{20, 40}));
    EXPECT_TRUE(DefectItemLines(data_, point_, rec_, 2, 600, 1, 400).empty());  // no type with LTYPE -2

    // A mask of five lines or fewer keeps showing itself for a defect item.
    const std::int64_t other = Point(600);
    // Cutting to five lines also removes the sixth, activated above. The expected lines come from
    // the mask, not the 20 and 40 Hz of the formula.
    LinearMask five = mask;
    five.lines.resize(5);
    LinearMaskRow(other, five);
    EXPECT_EQ(DefectItemLines(data_, other, rec_, 1, 600, 1, 400), LinearMaskLines(five, 600, 1, 400));
}

TEST(MiddleLinePoints, OnlyEnvelopeSpectraAtTheRecordsFrequencies) {
    auto rec = diagnostics::test::Spectrum(std::vector<double>(400, 3.0));
    EXPECT_TRUE(WindowMiddleLine(rec, false).empty());
    rec.IntegratorMode = records::IntegratorEnvelope;
    const auto points = WindowMiddleLine(rec, false);
    ASSERT_EQ(points.size(), 400u);
    const auto values = diagnostics::MiddleLine(rec, rec.Quantity, diagnostics::kCalculatorMiddleLine);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, rec.X[i]);
        EXPECT_DOUBLE_EQ(points[i].y, values[i]);
    }
    // The expected value is the middle line in linear units, converted to dB afterwards.
    const auto dB = MiddleLinePoints(rec, records::QuantityA, true, diagnostics::kDialogMiddleLine);
    EXPECT_DOUBLE_EQ(dB[100].y, records::ToDb(records::QuantityA, true,
                                              diagnostics::MiddleLine(rec, 0, diagnostics::kDialogMiddleLine)[100]));
}

}  // namespace
}  // namespace vmx::graphs
