// What printed charts draw over a record from a real database: the point's linear-mask lines at its
// rotation speed (the catalogue's option, the chart report), and the chart report as the graph
// window shows the record, with the general level and the measurement's remark.
#include "reports/mask_series.h"

#include <gtest/gtest.h>

#include "base/plant_levels.h"
#include "core/diagnostics/diag_fixture.h"
#include "core/reports/report_fixtures.h"
#include "diagnostics/bearing.h"
#include "records/kinds.h"
#include "reports/small_reports.h"
#include "support/scripted_prompter.h"

namespace vmx::reports {
namespace {

using diagnostics::LinearMask;

Rgb RgbOf(int line) {
    const diagnostics::LineColour c = diagnostics::LinearLineColour(line);
    return (Rgb{c.r} << 16) | (Rgb{c.g} << 8) | c.b;
}

std::vector<double> Xs(const ChartSeries& s) {
    std::vector<double> xs;
    for (const auto& p : s.points) xs.push_back(p.first);
    return xs;
}

std::vector<const ChartSeries*> OfKind(const Chart& c, SeriesKind kind) {
    std::vector<const ChartSeries*> out;
    for (const ChartSeries& s : c.series)
        if (s.kind == kind) out.push_back(&s);
    return out;
}

class ReportMasksDb : public diagnostics::test::DiagDb {
protected:
    void SetUp() override {
        DiagDb::SetUp();
        point_ = Point(600);  // 10 Hz
        rec_ = Stored(point_);
        // Line 1 at 2 orders (20 Hz), line 2 a family of 3.5 orders (70, 105, ... 385 Hz), line 3 off.
        LinearMask mask;
        mask.geometry = {9, 7.94f, 0, 39, 30, 48};
        mask.lines = {{"2x", 2, true}, {"family", 1003.5f, true}, {"off", 5, false}};
        LinearMaskRow(point_, mask);
    }
    // A 400-line FFT spectrum (line k at k Hz) stored under `point`, as an open node.
    records::TNodeData Stored(std::int64_t point) {
        records::TNodeData rec = diagnostics::test::Spectrum(std::vector<double>(400, 1.0));
        rec.Id = static_cast<std::int32_t>(Measurement(point));
        rec.Level = kLevelMeasurement;
        rec.Path = "Plant/Shop/Route/P";
        rec.Name = "m";
        return rec;
    }

    std::int64_t point_ = 0;
    records::TNodeData rec_;
    vmx::test::ScriptedPrompter prompter_;
};

const std::vector<double> kFamily = {70, 105, 140, 175, 210, 245, 280, 315, 350, 385};

TEST_F(ReportMasksDb, LinearMaskLinesAtThePointsSpeedInTheirColours) {
    const MaskSeriesSource source = DatabaseMaskSeries(data_);
    const auto lines = source(rec_, false, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, SeriesKind::VerticalLines);
    EXPECT_EQ(lines[0].colour, RgbOf(1));
    EXPECT_EQ(Xs(lines[0]), std::vector<double>{20});
    EXPECT_EQ(lines[1].colour, RgbOf(2));
    EXPECT_EQ(Xs(lines[1]), kFamily);
    // The spectrum-mask side does not bring them.
    EXPECT_TRUE(source(rec_, false, false).empty());

    // The speed is the point's current one.
    storage::SetPointTacho(data_, point_, 1200);
    EXPECT_EQ(Xs(source(rec_, false, true)[0]), std::vector<double>{40});

    // Nothing for a point without a linear mask, a template, or a kind the window draws no masks on.
    records::TNodeData bare = Stored(Point(600));
    records::TNodeData templ = rec_;
    templ.IsTemplate = 1;
    records::TNodeData signal = rec_;
    signal.DataKind = records::DataKindSignal;
    for (const records::TNodeData* r : {&bare, &templ, &signal}) EXPECT_TRUE(source(*r, false, true).empty());
}

TEST_F(ReportMasksDb, CatalogueDrawsLinearMasksOnlyWhenAsked) {
    SpectrumMaskRow(point_, std::vector<float>(400, 2.0f), records::QuantityA);
    rec_.Loaded = true;
    ReportInput in;
    in.records = {&rec_};
    in.maskSeries = DatabaseMaskSeries(data_);
    for (bool linear : {true, false}) {
        for (bool masks : {true, false}) {
            in.catalogue.linearMasks = linear;
            in.catalogue.masks = masks;
            const Document doc = BuildCatalogueReport(in);
            const auto charts = test::BlocksOf<Chart>(doc);
            ASSERT_EQ(charts.size(), 1u);
            const auto lines = OfKind(*charts[0], SeriesKind::VerticalLines);
            EXPECT_EQ(lines.size(), linear ? 2u : 0u) << linear << masks;
            // The record's sticks, and the navy spectrum mask when asked.
            EXPECT_EQ(OfKind(*charts[0], SeriesKind::Line).size(), masks ? 1u : 0u) << linear << masks;
        }
    }
}

TEST_F(ReportMasksDb, ChartReportPrintsTheWindowsViewTheLevelAndTheRemark) {
    rec_.IntegratorMode = records::IntegratorEnvelope;  // with a middle line
    SpectrumMaskRow(point_, std::vector<float>(400, 2.0f), records::QuantityA);
    rec_.Loaded = true;
    ReportInput in;
    in.records = {&rec_};
    in.shownChart = [this](const records::TNodeData& r) {
        return std::optional(OpenedWindowChart(data_, prompter_, r, false));
    };
    std::string remark = "Bearing noise after the repair";
    in.remark = [&remark](const records::TNodeData&) { return remark; };

    Document doc = BuildChartReport(in);
    const auto charts = test::BlocksOf<Chart>(doc);
    ASSERT_EQ(charts.size(), 1u);
    const Chart& c = *charts[0];
    // Sticks, the navy mask, the two colours of lines, the yellow middle line.
    ASSERT_EQ(c.series.size(), 5u);
    EXPECT_EQ(c.series[1].colour, 0x000080u);
    EXPECT_EQ(c.series[1].points.size(), 400u);
    EXPECT_EQ(Xs(c.series[3]), kFamily);
    EXPECT_EQ(c.series[4].colour, 0xFFFF00u);
    EXPECT_EQ(c.series[4].points.size(), 400u);
    const auto memos = test::BlocksOf<Memo>(doc);
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0]->text, " T = 20 from 1 to 400 Hz");  // 400 lines of 1
    EXPECT_EQ(memos[1]->text, remark);

    // The window's own state: mode, dB, orders and the lines it draws (here a defect's).
    graphs::SpectrumView view(data_, prompter_);
    view.SetRecord(rec_);
    ASSERT_TRUE(view.SetMode(records::QuantityS));
    ASSERT_TRUE(view.SetDecibels(true));
    ASSERT_FALSE(view.ToggleOrders());
    const std::vector<graphs::OverlayLine> defect = {{30, graphs::kDefectLineColour, 0},
                                                     {60, graphs::kDefectLineColour, 0}};
    const ShownChart shown = WindowChart(view, defect, {});
    in.shownChart = [&shown](const records::TNodeData&) { return std::optional(shown); };
    remark.clear();
    doc = BuildChartReport(in);
    const Chart& w = *test::BlocksOf<Chart>(doc)[0];
    ASSERT_TRUE(w.recordView);
    EXPECT_EQ(w.recordView->mode, records::QuantityS);
    EXPECT_TRUE(w.recordView->dB);
    EXPECT_EQ(w.recordView->ordersRpm, 600);
    EXPECT_EQ(w.y.title, "dB");
    // No mask fits S; the defect lines in navy; no middle line given.
    ASSERT_EQ(w.series.size(), 2u);
    EXPECT_EQ(w.series[1].colour, 0x000080u);
    EXPECT_EQ(Xs(w.series[1]), (std::vector<double>{30, 60}));
    // An empty remark prints nothing; the range is in orders.
    ASSERT_EQ(test::BlocksOf<Memo>(doc).size(), 1u);
    EXPECT_EQ(test::BlocksOf<Memo>(doc)[0]->text.substr(test::BlocksOf<Memo>(doc)[0]->text.find("from")),
              "from 0.1 to 40 Hz");
}

}  // namespace
}  // namespace vmx::reports
