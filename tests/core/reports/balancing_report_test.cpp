/*
 * Builds balancing reports from sample records and checks the resulting document: the value table,
 * the procedure steps, the choice of records, the translated texts and the direction arrows.
 * Sample file bytes become a record, pointers to records go into a ReportInput, and BlocksOf picks
 * the blocks of one type out of the built document. BalancingSteps and DirectionDiagram are also
 * called directly, so their numbers can be checked without going through the page layout. The
 * tests share the application's text table, whose language decides every caption compared here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/texts.h"
#include "core/reports/report_fixtures.h"
#include "device/instrument_files.h"
#include "reports/balancing_report.h"

namespace vmx::reports {
namespace {

namespace fx = vmx::fixtures;
using test::BlocksOf;
using test::SampleRecord;

// GoogleTest constructs a new fixture for each test, so both records are rebuilt each time. The
// fixture owns them; a ReportInput only gets raw pointers from get().
class BalancingReport : public ::testing::Test {
protected:
    // The text table is a singleton that outlives the test. Without this reset, the Russian test
    // would leave later tests comparing English captions with Russian ones; TearDown runs even
    // after a failed ASSERT.
    void TearDown() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
    // Two points, one plane, items (1.5, 0), (2.5, 10), (3.5, 20), (4.5, 30); 25 Hz.
    std::unique_ptr<records::TNodeData> plain = SampleRecord(device::FileKindBalance, fx::BalanceFile({}), "P/S/R/Fan (b1)");
    // Three points, two planes, in the structured layout.
    std::unique_ptr<records::TNodeData> structured =
        SampleRecord(device::FileKindBalance, fx::StructuredBalanceFile(1314), "P/S/R/Fan (b2)");
};

TEST_F(BalancingReport, ValueTableHasGroupedCaptionsAndTheRecordsNumbers) {
    ReportInput in;
    in.records = {plain.get()};
    const Document doc = BuildBalancingReport(in);
    EXPECT_EQ(doc.title, "Balancing");
    EXPECT_EQ(doc.printed, 1);
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 1u);
    const Table& t = *tables[0];
    ASSERT_EQ(t.columns.size(), 18u);
    EXPECT_EQ(t.columns[0].caption, "Plane");
    EXPECT_EQ(t.columns[1].caption, "Point");
    // The part before the bar is the group caption and the part after it the column's own, so
    // neighbouring columns with the same first part belong together.
    EXPECT_EQ(t.columns[2].caption, "Initial Wght Info|Wght");
    EXPECT_EQ(t.columns[3].caption, "Initial Wght Info|Deg");
    EXPECT_EQ(t.columns[4].caption, "Theoretical residue imbalance|Amp.");
    EXPECT_EQ(t.columns[12].caption, "0_Run|Amp.");
    EXPECT_EQ(t.columns[17].caption, "Run_Final Value|Deg");
    ASSERT_EQ(t.rows.size(), 2u);
    // Plane, point, trial weight (item 1), residue (items 2 and 3), compensation (item 4).
    EXPECT_EQ((std::vector<std::string>(t.rows[0].begin(), t.rows[0].begin() + 8)),
              (std::vector<std::string>{"1", "1", "1.5", "0", "2.5", "10", "4.5", "30"}));
    // The second row is point 2, whose residue is item 3 (3.5, 20); point 1 took item 2 (2.5, 10).
    EXPECT_EQ(t.rows[1][4], "3.5");
    EXPECT_EQ(t.rows[1][5], "20");
    // The second plane of the structured record starts a separated group.
    in.records = {structured.get()};
    const Document doc2 = BuildBalancingReport(in);
    const Table& t2 = *BlocksOf<Table>(doc2)[0];
    // Two planes of three points give six rows, so the second plane begins at row index 3.
    ASSERT_EQ(t2.rows.size(), 6u);
    EXPECT_EQ(t2.groupStarts, std::vector<std::size_t>{3});
}

TEST_F(BalancingReport, StepsFollowTheProcedure) {
    const auto steps = BalancingSteps(*plain);
    struct Expect {
        const char* name;
        std::vector<std::string> nos;
    };
    const Expect expected[] = {
        {"Step 0. Initial reading (Run_0)", {"Point 1", "Point 2"}},
        {"Step 1. Placing Initial Weights", {"Plane 1"}},
        {"Step 2. Taking trial readings (Run_NN)", {"Point 1", "Point 2"}},
        {"Step 3. Calculated Correction Weights", {"Plane 1"}},
        {"Theoretical residue imbalance", {"Point 1", "Point 2"}},
        {"Step 4. Taking trim readings (Run_Final)", {"Point 1", "Point 2"}},
    };
    // Stops on a length mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].name, expected[i].name);
        std::vector<std::string> nos;
        for (const auto& d : steps[i].diagrams) nos.push_back(d.no);
        EXPECT_EQ(nos, expected[i].nos) << steps[i].name;
    }
    // Weights carry no frequency; readings carry the rotation frequency.
    EXPECT_FALSE(steps[1].diagrams[0].frequency.has_value());
    EXPECT_EQ(steps[0].diagrams[0].frequency, 25.0);
    EXPECT_EQ(steps[1].diagrams[0].amplitude, 1.5);
    // Entry 4 is the residue step and diagram 1 its second point, so this is item 3 again,
    // matching the table's second row.
    EXPECT_EQ(steps[4].diagrams[1].amplitude, 3.5);
    EXPECT_EQ(steps[4].diagrams[1].angle, 20);

    // Two planes: weights and trial runs per plane; plane 2's weights are those of points 1 and 2.
    const auto two = BalancingSteps(*structured);
    // A second plane adds one more pair of weight and trial-run steps: 6 + 2 = 8 entries. Indexes
    // and step numbers part towards the end, where entry 7 is named Step 6.
    ASSERT_EQ(two.size(), 8u);
    EXPECT_EQ(two[3].name, "Step 3. Placing Initial Weights");
    EXPECT_EQ(two[3].diagrams.size(), 2u);
    EXPECT_EQ(two[1].diagrams.size(), 1u);
    EXPECT_EQ(two[5].name, "Step 5. Calculated Correction Weights");
    EXPECT_EQ(two[5].diagrams.size(), 2u);
    EXPECT_EQ(two[7].name, "Step 6. Taking trim readings (Run_Final)");
    EXPECT_EQ(two[7].diagrams.size(), 3u);
}

TEST_F(BalancingReport, SelectionAndParameters) {
    // Both records start from the same file as the plain one, so the single field changed on each
    // is what gets it left out.
    auto fft = SampleRecord(device::FileKindBalance, fx::BalanceFile({}), "P/S/R/Fan (x)");
    fft->DataKind = 4;
    auto templ = SampleRecord(device::FileKindBalance, fx::BalanceFile({}), "P/S/R/Fan (t)");
    templ->IsTemplate = 1;
    ReportInput in;
    in.records = {fft.get(), templ.get()};
    // Nothing to print: the title only, and why each record was left out.
    Document doc = BuildBalancingReport(in);
    EXPECT_TRUE(doc.groups.empty());
    EXPECT_EQ(doc.printed, 0);
    ASSERT_EQ(doc.skipped.size(), 2u);
    // Skipped records keep the input order, so index 1 is the template.
    EXPECT_EQ(doc.skipped[1].second, "a template");

    in.records = {plain.get()};
    in.settings.printParameters = true;
    const Document with = BuildBalancingReport(in);
    auto lists = BlocksOf<KeyValueList>(with);
    ASSERT_FALSE(lists.empty());
    // The parameters come after the record's other key-value lists, hence back().
    EXPECT_EQ(lists.back()->caption, "Parameters - P/S/R/Fan (b1)");
    EXPECT_EQ(lists.back()->rows.front().first, "Name");
    in.settings.printParameters = false;
    const Document without = BuildBalancingReport(in);
    for (const KeyValueList* l : BlocksOf<KeyValueList>(without))
        EXPECT_EQ(l->caption.find("Parameters"), std::string::npos);
}

TEST_F(BalancingReport, RussianTexts) {
    // The language has to be set before the build, since the document holds finished strings.
    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    ReportInput in;
    in.records = {plain.get()};
    const Document doc = BuildBalancingReport(in);
    EXPECT_EQ(doc.title, "Балансировка");
    EXPECT_EQ(BlocksOf<Table>(doc)[0]->columns[2].caption, "Пробный груз|Груз");
    EXPECT_EQ(BlocksOf<DrawingRow>(doc)[0]->caption, "Шаг 0. Начальный замер (Пуск_0)");
}

// The arrow's tip sits on the circle in the direction of the angle, counter-clockwise from the right.
TEST(DirectionDiagram, ArrowPointsAlongTheAngle) {
    struct Case {
        double angle, dx, dy;
    };
    // Drawing coordinates grow downwards, so a counter-clockwise 90 degrees points to dy = -1, and
    // 45 degrees gives (0.7071, -0.7071).
    for (const Case c : {Case{0, 1, 0}, Case{90, 0, -1}, Case{180, -1, 0}, Case{270, 0, 1}, Case{45, 0.7071, -0.7071}}) {
        const Drawing d = DirectionDiagram(c.angle, 30);
        const Shape* arrow = nullptr;
        for (const Shape& s : d.shapes)
            if (s.kind == Shape::Polygon) arrow = &s;
        ASSERT_NE(arrow, nullptr);
        // A diagram of size 30 has its centre at (15, 15). Subtracting it and dividing by the
        // length leaves a unit vector, so only the direction is compared, not the radius.
        const double tx = arrow->points[0].first - 15, ty = arrow->points[0].second - 15;
        const double r = std::hypot(tx, ty);
        EXPECT_NEAR(tx / r, c.dx, 1e-3) << c.angle;
        EXPECT_NEAR(ty / r, c.dy, 1e-3) << c.angle;
    }
    EXPECT_TRUE(DirectionDiagram(0, 30).raster);
}

}  // namespace
}  // namespace vmx::reports
