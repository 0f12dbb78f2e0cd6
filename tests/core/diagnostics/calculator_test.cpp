/*
 * Runs the defect calculator against a real database with synthetic spectra whose levels can be
 * worked out by hand. A test stores its masks and defect types first, builds a calculator for a
 * record, a quantity and a point, and then asks for line frequencies, for the level at a frequency
 * or for the level of a whole defect type. Ordinary spectra are measured against a stored
 * reference mask, envelope spectra against their own smoothed middle line. The last tests check
 * that middle line filter alone and run the shipped defect types through both ways.
 */
#include "diag_fixture.h"

#include <cmath>

#include "base/error.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_calculator.h"
#include "diagnostics/middle_line.h"
#include "records/coefficients.h"

namespace vmx::diagnostics::test {
namespace {

// Adds a point at 1500 rpm, which is a rotation frequency of 25 Hz, and a bearing with its
// standard lines. The bearing is not stored by SetUp: a test that needs it calls LinearMaskRow, so
// the behaviour without a linear mask can be tested too.
class CalculatorTest : public DiagDb {
protected:
    void SetUp() override {
        // The base class must create the database before Point can insert into it.
        DiagDb::SetUp();
        point_ = Point(1500);
        bearing_.geometry = {9, 7.94f, 0, 39, 30, 48};
        bearing_.lines = StandardBearingLines(bearing_.geometry);
    }
    // The tests here pass a negative ltype, which is what marks a row as a defect type. The
    // thresholds are fixed because these tests look only at frequencies and levels.
    void DefectType(std::int64_t id, int ltype, const std::vector<DefectLine>& lines) {
        LevelType(id, ltype, "t" + std::to_string(id), std::array<double, 3>{20, 40, 70}, {}, EncodeDefectLines(lines));
    }
    std::int64_t point_ = 0;
    LinearMask bearing_;
};

TEST_F(CalculatorTest, NeedsARecord) {
    // A missing record is refused in the constructor, before any level can be asked for.
    EXPECT_THROW(TDefectCalculator(data_, 0, nullptr, point_), SilentCancel);
}

TEST_F(CalculatorTest, FormulaFrequenciesFollowTheLinearMaskAndSpeed) {
    // The three formulas cover a multiple of the speed, a bearing order and the ball count as a
    // factor. Names in brackets match in any case, as [fvr] and [FSEP] show.
    DefectType(30, -1, {{"2Fvr", "2*[fvr]", 1}, {"Fout", "[Fout]", 0}, {"z", "[z]*[FSEP]", 0}});
    const auto rec = Spectrum(std::vector<double>(400, 1.0));

    // Without a linear mask every frequency is 0 and so is the type level.
    TDefectCalculator bare(data_, 0, &rec, point_);
    EXPECT_EQ(bare.LineFrequency(0, 0), 0);
    EXPECT_EQ(bare.TypeLevel(0), 0);

    LinearMaskRow(point_, bearing_);
    TDefectCalculator calc(data_, 0, &rec, point_);
    ASSERT_EQ(calc.DefectTypeCount(), 1);
    EXPECT_DOUBLE_EQ(calc.RotationFrequency(), 25);
    EXPECT_DOUBLE_EQ(calc.LineFrequency(0, 0), 50);
    EXPECT_NEAR(calc.LineFrequency(0, 1), 25 * 3.5838, 2e-3);
    // Ball count times separator order is the outer ring order, 9 * 0.3982 = 3.5838, so this
    // frequency agrees with the one before it.
    EXPECT_NEAR(calc.LineFrequency(0, 2), 9 * 25 * 0.3982, 1e-2);
    // An index outside the types or their lines gives 0 instead of an exception.
    for (auto [t, l] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 3}}) EXPECT_EQ(calc.LineFrequency(t, l), 0);

    calc.SetRotationFrequency(10);
    EXPECT_DOUBLE_EQ(calc.LineFrequency(0, 0), 20);
    // Another record of the same point keeps a refined speed; another point takes its TACHO.
    const auto next = Spectrum(std::vector<double>(400, 2.0));
    calc.SetRecord(&next, point_);
    EXPECT_DOUBLE_EQ(calc.RotationFrequency(), 10);
    const std::int64_t other = Point(600);
    LinearMaskRow(other, bearing_);
    calc.SetRecord(&rec, other);
    EXPECT_DOUBLE_EQ(calc.LineFrequency(0, 0), 20);  // 600 rpm
}

TEST_F(CalculatorTest, ABadFormulaFailsTheOperation) {
    DefectType(30, -1, {{"bad", "[Fvr]/0", 0}});
    LinearMaskRow(point_, bearing_);
    const auto rec = Spectrum(std::vector<double>(400, 1.0));
    // The constructor accepts the faulty formula; the division by zero is reported only when a
    // frequency or a level is asked for.
    TDefectCalculator calc(data_, 0, &rec, point_);
    EXPECT_THROW(calc.TypeLevel(0), Error);
    EXPECT_THROW(calc.LineFrequency(0, 0), Error);
}

TEST_F(CalculatorTest, ExcessOverTheReferenceMask) {
    SpectrumMaskRow(point_, std::vector<float>(400, 1.0f), records::QuantityA);
    struct Case {
        double f;            // asked frequency
        std::size_t line;    // 0-based line given the value
        double value;
        double level;
    };
    // The mask is 1.0 on every line, so the level is the percentage above it, rounded to two
    // decimals and held within 0 to 100: 1.123456 gives 12.35, 2.23456 stops at 100 and 0.5 gives
    // 0. The neighbouring line counts as well, so a value at 51 Hz (index 50) is found for 50 Hz,
    // while one at 48 Hz (index 47) is not. Frequencies beyond either end use the last or the
    // first line.
    const Case cases[] = {
        {50, 49, 1.5, 50},          {50, 49, 2.23456, 100},   {50, 49, 0.5, 0},
        {50, 49, 1.123456, 12.35},  {49.5, 49, 1.5, 50},      {50, 50, 1.5, 50},
        {50, 47, 1.5, 0},           {1000, 399, 1.5, 50},     {0, 0, 1.5, 50},
    };
    for (const auto& c : cases) {
        std::vector<double> values(400, 0.0);
        values[c.line] = c.value;
        const auto rec = Spectrum(values);
        TDefectCalculator calc(data_, records::QuantityA, &rec, point_);
        EXPECT_DOUBLE_EQ(calc.LevelAt(c.f), c.level) << c.f << " Hz, line " << c.line << " = " << c.value;
    }
    // No mask for the mode: level 0.
    std::vector<double> values(400, 0.0);
    values[49] = 5;
    const auto rec = Spectrum(values);
    TDefectCalculator calc(data_, records::QuantityV, &rec, point_);
    EXPECT_EQ(calc.LevelAt(50), 0);
    // Changing the mode brings in the mask of that quantity. The value 5 is 400 % above it and is
    // held at 100.
    calc.SetMode(records::QuantityA);
    EXPECT_EQ(calc.LevelAt(50), 100);
}

// No spectrum mask is stored here, since an envelope record is compared with its own middle line.
// The level is 70 * W * log10(a / mm), where a and mm are root sums of squares over the asked line
// and its two neighbours, and W depends on the overall level.
TEST_F(CalculatorTest, EnvelopeModulationDepth) {
    std::vector<double> values(400, 1.0);
    values[99] = 4.0;
    auto rec = Spectrum(values);
    rec.IntegratorMode = records::IntegratorEnvelope;
    rec.RmsA = 1.0;  // about 70 dB: the top of the correction curve, W = 1
    TDefectCalculator calc(data_, records::QuantityA, &rec, point_);
    const auto& m = calc.MiddleLineValues();
    ASSERT_EQ(m.size(), 400u);
    // Indexes 98 to 100 are the lines at 99, 100 and 101 Hz, with the values 1, 4 and 1.
    const double a = std::sqrt(1 + 16 + 1);
    const double mm = std::sqrt(m[98] * m[98] + m[99] * m[99] + m[100] * m[100]);
    const double expected = std::round(70 * std::log10(a / mm) * 100) / 100;
    EXPECT_GT(expected, 0);
    EXPECT_DOUBLE_EQ(calc.LevelAt(100), std::min(expected, 100.0));
    // On a quiet stretch the spectrum sits on its middle line.
    EXPECT_EQ(calc.LevelAt(300), 0);

    // A low overall level takes the bottom of the curve (0.1).
    rec.RmsA = 0.0003136;  // 0 dB
    TDefectCalculator low(data_, records::QuantityA, &rec, point_);
    // With W = 0.1 the factor 70 becomes 7.
    EXPECT_NEAR(low.LevelAt(100), std::round(7 * std::log10(a / mm) * 100) / 100, 0.011);

    // A zero spectrum has a zero middle line: level 0, never a division by zero.
    auto silent = Spectrum(std::vector<double>(400, 0.0));
    silent.IntegratorMode = records::IntegratorEnvelope;
    TDefectCalculator quiet(data_, records::QuantityA, &silent, point_);
    EXPECT_EQ(quiet.LevelAt(100), 0);
}

TEST_F(CalculatorTest, TypeLevelOverLinesAndHarmonics) {
    LinearMaskRow(point_, bearing_);
    SpectrumMaskRow(point_, std::vector<float>(400, 1.0f), records::QuantityA);
    DefectType(30, -1, {{"Fvr x2", "[Fvr]", 2}});
    DefectType(31, -2, {{"Fvr all", "[Fvr]", 0}, {"none", "0", 0}});
    std::vector<double> values(400, 0.0);
    values[24] = 1.3;   // 25 Hz: 30 %
    values[49] = 1.4;   // 50 Hz: 40 %
    values[74] = 2.0;   // 75 Hz: 100 %
    const auto rec = Spectrum(values);
    TDefectCalculator calc(data_, records::QuantityA, &rec, point_);
    // Line levels are joined as the root of the sum of squares. Two harmonics take 25 and 50 Hz:
    // sqrt(30 * 30 + 40 * 40) = 50.
    EXPECT_NEAR(calc.TypeLevel(0), 50, 1e-9);
    // A harmonic count of 0 sets no such limit, so 75 Hz enters too and the result is about 111.8:
    // single levels stop at 100, the type level does not. The formula "0" adds nothing.
    EXPECT_NEAR(calc.TypeLevel(1), std::sqrt(30 * 30 + 40 * 40 + 100 * 100), 1e-9);
    EXPECT_EQ(calc.TypeLevel(2), 0);
}

TEST(MiddleLineFilter, ConstantFirstLineShiftAndSqueeze) {
    auto rec = Spectrum(std::vector<double>(50, 2.0));
    for (double v : MiddleLine(rec, 0, kCalculatorMiddleLine)) EXPECT_NEAR(v, 2.0, 1e-12);
    rec.Header[16] = 3;  // first displayed line
    // The three large values lie below the first displayed line. They must not leak into the
    // smoothed curve, which would then no longer be flat.
    rec.A[0] = rec.A[1] = rec.A[2] = 100;
    const auto m = MiddleLine(rec, 0, {2, 5, 0.5, 0.9, 0.05});
    ASSERT_EQ(m.size(), 50u);
    for (std::size_t k = 0; k < 45; ++k) EXPECT_NEAR(m[k], 1.0, 1e-12) << k;  // 0.5 * 2, shifted past the first lines
    // The curve has moved down by five places, and the places freed at the end are filled with 0.
    for (std::size_t k = 45; k < 50; ++k) EXPECT_EQ(m[k], 0) << k;
    const auto unshifted = MiddleLine(rec, 0, {0, 0, 1, 0.9, 0.05});
    // Three quarters of the level 2.0 is 1.5; the 100 stored in this line plays no part.
    EXPECT_NEAR(unshifted[0], 1.5, 1e-12);  // lines below the first one at three quarters
    EXPECT_NEAR(unshifted[3], 2.0, 1e-12);
    EXPECT_TRUE(MiddleLine(records::TNodeData{}, 0, kCalculatorMiddleLine).empty());
}

TEST_F(CalculatorTest, SeededDefectTypesEvaluateOnAStandardBearing) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        // Both languages fill the same table, so the rows of the previous pass have to go before
        // the next seed is loaded.
        storage::RawSql(data_).Exec("DELETE FROM InfoLevelTypes");
        LoadSeed(lang);
        LinearMaskRow(point_, bearing_);
        SpectrumMaskRow(point_, std::vector<float>(3200, 1.0f), records::QuantityA, records::DataKindFft, 2, 1000);
        std::vector<double> values(3200, 1.0);
        for (std::size_t i = 0; i < values.size(); i += 37) values[i] = 1.5;
        auto rec = Spectrum(values, 2, 1000);
        for (std::size_t i = 0; i < values.size(); ++i) rec.X[i] = 0.3125 * static_cast<double>(i + 1);
        // The same types are run once against the reference mask and once against the middle line.
        for (bool envelope : {false, true}) {
            rec.IntegratorMode = envelope ? records::IntegratorEnvelope : 0;
            rec.RmsA = 1;
            TDefectCalculator calc(data_, records::QuantityA, &rec, point_);
            ASSERT_EQ(calc.DefectTypeCount(), 11);
            for (int t = 0; t < calc.DefectTypeCount(); ++t) {
                const auto& type = calc.DefectTypes()[static_cast<std::size_t>(t)];
                EXPECT_LT(type.ltype, 0);
                ASSERT_FALSE(type.lines.empty()) << type.name;
                for (int l = 0; l < static_cast<int>(type.lines.size()); ++l) {
                    const double f = calc.LineFrequency(t, l);
                    EXPECT_TRUE(std::isfinite(f) && f > 0) << type.name << " " << type.lines[static_cast<std::size_t>(l)].formula;
                }
                const double level = calc.TypeLevel(t);
                // There is no upper bound to check, because the joined level of several lines may
                // pass 100.
                EXPECT_TRUE(std::isfinite(level) && level >= 0) << type.name;
            }
        }
    }
}

}  // namespace
}  // namespace vmx::diagnostics::test
