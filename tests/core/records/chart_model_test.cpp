// The chart of a record as data and the rules of its axes, without any drawing; and the table
// of what each record kind has.
#include <gtest/gtest.h>

#include <cmath>

#include "app/texts.h"
#include "records/chart_model.h"
#include "records/kind_traits.h"
#include "records/kinds.h"
#include "records/node_data.h"

namespace vmx::records {
namespace {

// Checks the chart rules as plain numbers. The first tests work on axis ranges and tick steps
// alone, the middle ones build a record in memory, pass it to BuildRecordChart and inspect the
// resulting points, ranges and titles. The last test compares the table of kinds with the chart
// model, so a kind changed in one place only shows up here.
TEST(ChartModel, ZoomStepsKeepTheAxisLimits) {
    struct Case {
        const char* name;
        AxisRange range;
        double percent;
        bool allowNegative;
        AxisRange want;
    };
    // The percentage divides the span about its centre: 0..120 at 120 becomes 100 wide around 60,
    // so 10..110. At 80, 0..80 becomes -10..90, and the minimum is raised to 0 unless negatives
    // are allowed. The last range would shrink below 0.001, so its maximum is moved to the minimum
    // plus 0.001.
    const Case cases[] = {
        {"in", {0, 120}, 120, false, {10, 110}},
        {"out raises a negative minimum", {0, 80}, 80, false, {0, 90}},
        {"out keeps a signal's negative side", {-10, 10}, 80, true, {-12.5, 12.5}},
        {"tiny span grows", {5, 5.0004}, 120, false, {5.000033333, 5.001033333}},
    };
    for (const Case& c : cases) {
        const AxisRange r = AfterZoom(ZoomedRange(c.range, c.percent, false), c.allowNegative);
        EXPECT_NEAR(r.min, c.want.min, 1e-6) << c.name;
        EXPECT_NEAR(r.max, c.want.max, 1e-6) << c.name;
    }
}

TEST(ChartModel, LabelsAtRoundStepsAfterZoom) {
    struct Case {
        AxisRange range;
        double step;
    };
    // The steps are 1, 2 or 5 times a power of ten and give about five to seven intervals here:
    // 66.67 wide takes 10, 25 wide takes 5. A range of no width gives 1, so the step is not zero.
    const Case cases[] = {
        {{16.6667, 83.3333}, 10}, {{0, 100}, 20}, {{0, 1}, 0.2}, {{-12.5, 12.5}, 5},
        {{5.00003, 5.00103}, 0.0002}, {{0, 3}, 0.5}, {{1000, 1600}, 100}, {{4, 4}, 1},
    };
    for (const Case& c : cases) {
        // The tolerance is a fraction of the step, so 0.0002 is checked as strictly as 100.
        EXPECT_NEAR(NiceTickStep(c.range), c.step, c.step * 1e-9) << c.range.min << ".." << c.range.max;
    }
}

TEST(ChartModel, LogarithmicZoomStaysPositive) {
    const AxisRange r = ZoomedRange({10, 1000}, 80, true);
    EXPECT_TRUE(r.min > 0 && r.min < 10 && r.max > 1000);
    // The logarithms of 10 and 1000 are 1 and 3. Their sum stays 4 if both ends move equally far
    // on the logarithmic scale.
    EXPECT_NEAR(std::log10(r.min) + std::log10(r.max), 4, 1e-9);  // still centred on 100
}

TEST(ChartModel, MainSeriesByKind) {
    // Captions come from a shared text table, so the language is set before one is compared.
    app::TextTable::Instance().SetLanguage(app::Language::English);
    EXPECT_EQ(MainSeriesIndex(DataKindOctave), 0);
    EXPECT_EQ(MainSeriesIndex(DataKindFft), 1);
    EXPECT_EQ(MainSeriesIndex(DataKindSignal), 2);
    EXPECT_EQ(MainSeriesIndex(DataKindApfc), 3);
    EXPECT_EQ(MainSeriesIndex(DataKindTacho), -1);
    EXPECT_EQ(SeriesCaption(1), "FFT spectrum");
}

TEST(ChartModel, ATimeSignalKeepsItsNegativeSideAndOwnQuantity) {
    TNodeData rec = CreateEmptyRecord(DataKindSignal, 4, QuantityA);
    const double ys[] = {-2, 1, 3, -1};
    for (int i = 0; i < 4; ++i) {
        // The record was created for 4 points, and writing by index relies on X and A already
        // having that size.
        rec.X[static_cast<std::size_t>(i)] = i * 0.001;
        rec.A[static_cast<std::size_t>(i)] = ys[i];
    }
    // Asked for velocity, the signal still shows its acceleration values.
    const RecordChart chart = BuildRecordChart(rec, QuantityV, false, false);
    ASSERT_EQ(chart.mainSeries, SeriesSignal);
    ASSERT_EQ(chart.series[SeriesSignal].size(), 4u);
    EXPECT_EQ(chart.series[SeriesSignal][0], (ChartPoint{0, -2}));
    EXPECT_EQ(chart.bottomTitle, "t");
    EXPECT_EQ(chart.leftTitle, QuantityName(QuantityA));
    // The vertical axis leaves room beyond the extreme values, while the time axis below ends
    // exactly on the first and last point.
    EXPECT_LT(chart.y.min, -2);
    EXPECT_GT(chart.y.max, 3);
    EXPECT_EQ(chart.x, (AxisRange{0, 0.003}));
    EXPECT_FALSE(chart.logX);
}

TEST(ChartModel, OctavesDropPointsALogarithmicAxisCannotShow) {
    TNodeData rec = CreateEmptyRecord(DataKindOctave, 3, QuantityA);
    rec.X = {0, 10, 100};
    rec.OctaveValues = {1, 2, 4};
    const RecordChart chart = BuildRecordChart(rec, QuantityA, false, false);
    ASSERT_FALSE(chart.Empty());
    EXPECT_TRUE(chart.logX);
    // The point at x = 0 has no logarithm and is left out together with its value 1, so the axis
    // starts at 10.
    EXPECT_EQ(chart.series[SeriesOctave], (std::vector<ChartPoint>{{10, 2}, {100, 4}}));
    EXPECT_EQ(chart.x, (AxisRange{10, 100}));
    EXPECT_EQ(chart.y.min, 0);  // spectra start at zero
}

// The phase shares the amplitude's axis: its largest value reaches the largest amplitude.
TEST(ChartModel, ApfcPhaseScaledToTheAmplitude) {
    TNodeData rec = CreateEmptyRecord(DataKindApfc, 3, QuantityA);
    rec.X = {10, 20, 30};
    rec.A = {1, 4, 2};
    rec.S = {10, 90, 45};
    const RecordChart chart = BuildRecordChart(rec, QuantityA, false, false);
    ASSERT_EQ(chart.mainSeries, SeriesApfcAmplitude);
    EXPECT_EQ(chart.series[SeriesApfcAmplitude], (std::vector<ChartPoint>{{10, 1}, {20, 4}, {30, 2}}));
    const std::vector<ChartPoint>& phase = chart.series[SeriesApfcPhase];
    ASSERT_EQ(phase.size(), 3u);
    // The factor is the largest amplitude over the largest phase, 4 / 90: 10 becomes about 0.444,
    // 90 becomes 4 and 45 becomes 2.
    const double scaled[] = {10 * 4.0 / 90, 4, 2};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(phase[i].y, scaled[i]) << i;
}

TEST(ChartModel, NothingToDraw) {
    struct Case {
        const char* name;
        TNodeData rec;
    };
    TNodeData templ = CreateEmptyRecord(DataKindFft, 4, QuantityA);
    // The template has 4 points like a normal record, so only this flag can make its chart empty.
    templ.IsTemplate = true;
    const Case cases[] = {
        {"a kind without a chart", CreateEmptyRecord(DataKindTacho, 0, 0)},
        {"a template", templ},
        {"no points", CreateEmptyRecord(DataKindSignal, 0, QuantityA)},
    };
    for (const Case& c : cases) EXPECT_TRUE(BuildRecordChart(c.rec, QuantityA, false, false).Empty()) << c.name;
}

TEST(KindTraits, OneRowPerKindAndErrorsForUnknownCodes) {
    ASSERT_EQ(AllKindTraits().size(), 12u);
    // A kind's code is also what finds its row, so the twelve codes 0 to 11 must each lead back to
    // themselves.
    for (int kind = 0; kind < 12; ++kind) EXPECT_EQ(TraitsOf(kind).kind, kind);
    // Codes beyond either end of the table give the error row and do not read outside it.
    EXPECT_EQ(TraitsOf(99).kind, DataKindError);
    EXPECT_EQ(TraitsOf(-1).kind, DataKindError);
    // The chart kinds are exactly those the chart model draws.
    for (const KindTraits& t : AllKindTraits()) EXPECT_EQ(t.chart, MainSeriesIndex(t.kind) >= 0) << t.kind;
    EXPECT_FALSE(TraitsOf(DataKindSignal).valueGrid);
    EXPECT_TRUE(TraitsOf(DataKindFft).valueFilter);
    EXPECT_TRUE(TraitsOf(DataKindThermo).collectsSiblings && !TraitsOf(DataKindFft).collectsSiblings);
    // For an alignment record the second argument decides, 8 shows the grid and 1 does not; a
    // balance record shows it even at 0.
    EXPECT_TRUE(SummaryGridShown(DataKindAlignment, 8) && !SummaryGridShown(DataKindAlignment, 1));
    EXPECT_TRUE(SummaryGridShown(DataKindBalance, 0) && !SummaryGridShown(DataKindTacho, 0));
}

}  // namespace
}  // namespace vmx::records
