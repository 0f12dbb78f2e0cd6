/*
 * Builds the tree, catalogue, chart and picture reports from small inputs and checks the registry
 * that finds a report by id or by record kind. FFT records are laid out as a raw row and decoded,
 * and balance records are loaded from a generated instrument file. A ReportInput takes them as
 * plain pointers, so their owners must outlive the build. The resulting Document is then read
 * through its blocks of one type and its printed and skipped records. Texts are expected in
 * English without setting the language first, so the one test that switches it must switch it
 * back.
 */
#include <gtest/gtest.h>

#include "app/texts.h"
#include "core/records/record_fixtures.h"
#include "core/reports/report_fixtures.h"
#include "device/instrument_files.h"
#include "records/kinds.h"
#include "reports/registry.h"
#include "reports/small_reports.h"
#include "storage/dm_data.h"
#include "tree/plant_tree.h"

namespace vmx::reports {
namespace {

using test::BlocksOf;

// A decoded FFT record of 801 lines in velocity, Int1, with a path.
std::unique_ptr<records::TNodeData> Fft(const std::string& path, const std::string& name) {
    records::test::RowBuilder b;
    // Type 4 is the kind the catalogue test selects to print this record; selecting kind 3 leaves
    // it out.
    b.type = 4;
    b.Byte(15, 3).Word(20, 801).Word(64, 1000).Byte(1, 0x05);
    std::vector<double> values(801);
    // One peak of 4 stands at index 100 over a floor of 0.01. The catalogue test reads points[100]
    // again, so moving the peak here means changing it there too.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = i == 100 ? 4.0 : 0.01;
    b.Doubles(values);
    auto rec = std::make_unique<records::TNodeData>(b.Load());
    records::DecodeRecord(*rec, false);
    rec->Path = path;
    rec->Name = name;
    rec->Loaded = true;
    return rec;
}

TEST(TreeReport, RowsFollowTheDisplayOrderAndTheirLines) {
    storage::TdmData ctx("tree-report", "tree-report");
    tree::PlantTree t(tree::kMainTree, ctx);
    // The tree takes ownership of the node and hands back a plain pointer, which serves as the
    // parent of later nodes and is valid only while the tree holds it. The growing node count in
    // the id keeps nodes of one level apart.
    auto node = [&](tree::TreeNode* parent, int level, const char* name, bool expanded) {
        auto n = std::make_unique<tree::TreeNode>();
        n->level = level;
        n->text = name;
        n->id = level * 100 + static_cast<int>(t.NodeCount());
        n->expanded = expanded;
        return t.Append(parent, std::move(n));
    };
    auto* plant = node(nullptr, 0, "Plant", true);
    auto* shop1 = node(plant, 1, "Shop 1", false);
    node(shop1, 2, "Route hidden", false);
    auto* shop2 = node(plant, 1, "Shop 2", true);
    node(shop2, 2, "Route A", false);
    node(shop2, 2, "Route B", false);

    // Flattens a row into one string for comparison: a space per level, " -" for an open and " +"
    // for a closed node with children, then " last" for the last child. Route B becomes "  Route B
    // last".
    auto names = [](const std::vector<TreeRow>& rows) {
        std::vector<std::string> out;
        for (const TreeRow& r : rows) out.push_back(std::string(static_cast<std::size_t>(r.level), ' ') + r.name +
                                                    (r.hasChildren ? (r.open ? " -" : " +") : "") + (r.isLast ? " last" : ""));
        return out;
    };
    // With false, the children of a closed node are left out: "Shop 1" shows its plus sign, but
    // "Route hidden" is missing, which leaves 5 of the 6 nodes.
    EXPECT_EQ(names(TreeRowsOf(t, false)),
              (std::vector<std::string>{"Plant - last", " Shop 1 +", " Shop 2 - last", "  Route A", "  Route B last"}));
    // With true, closed nodes give up their children as well. Starting from a node includes that
    // node, so "Shop 1" and its route make 2 rows.
    EXPECT_EQ(TreeRowsOf(*shop1, true).size(), 2u);
    EXPECT_EQ(TreeRowsOf(t, true).size(), 6u);

    ReportInput in;
    // The open and closed state is settled when the rows are made; the report prints the 5 rows it
    // is given.
    in.tree = TreeRowsOf(t, false);
    const Document doc = BuildTreeReport(in);
    EXPECT_EQ(doc.name, "Data tree");
    ASSERT_EQ(BlocksOf<TreeRows>(doc).size(), 1u);
    EXPECT_EQ(BlocksOf<TreeRows>(doc)[0]->rows.size(), 5u);
}

TEST(CatalogueReport, EntriesPropertiesAndSelection) {
    const auto fft = Fft("Plant/Shop/Route/Pump (m)", "m");
    auto other = Fft("Plant/Shop/Route/Pump (t)", "t");
    other->IsTemplate = 1;
    auto balance = test::SampleRecord(device::FileKindBalance, fixtures::BalanceFile({}), "Plant/Shop/Route/Fan (b)");

    const auto props = CatalogueProperties(*fft, false);
    ASSERT_EQ(props.size(), 4u);
    // The first property is the path with a space after each slash, followed by the record's name.
    EXPECT_EQ(props[0], "Plant/ Shop/ Route/ Pump (m) m");
    EXPECT_EQ(props[1], "MM/S");
    EXPECT_EQ(props[2], records::IntegratorModeName(fft->IntegratorMode));
    // Only the caption and the unit of the RMS are fixed; the number between them depends on the
    // decoding and is left open.
    EXPECT_EQ(props[3].rfind("RMS = ", 0), 0u);
    EXPECT_EQ(props[3].substr(props[3].size() - 5), " MM/S");
    EXPECT_EQ(CatalogueProperties(*fft, true).size(), 1u);

    ReportInput in;
    // The same record is given twice on purpose: it is printed twice, since nothing merges
    // duplicates. The template and the balance record are the two skipped ones.
    in.records = {fft.get(), other.get(), balance.get(), fft.get()};
    Document doc = BuildCatalogueReport(in);
    EXPECT_EQ(doc.printed, 2);
    EXPECT_EQ(doc.skipped.size(), 2u);
    const auto charts = BlocksOf<Chart>(doc);
    ASSERT_EQ(charts.size(), 2u);
    // Only the displayed 800 lines, the record's values in its quantity.
    ASSERT_EQ(charts[0]->series.size(), 1u);
    EXPECT_EQ(charts[0]->series[0].points.size(), 800u);
    EXPECT_EQ(charts[0]->series[0].kind, SeriesKind::Sticks);
    // Page breaks stand between the charts: the first group starts without one, the second asks
    // for a new page.
    EXPECT_FALSE(doc.groups[0].newPage);
    EXPECT_TRUE(doc.groups[1].newPage);
    EXPECT_EQ(BlocksOf<Memo>(doc).size(), 2u);

    // Unchecked kinds and switched-off properties.
    in.catalogue.kinds = {3};
    EXPECT_EQ(BuildCatalogueReport(in).printed, 0);
    // The options add up on the same input from here on, so the dB report below is still limited
    // to kind 4 and still has no properties.
    in.catalogue.kinds = {4};
    in.catalogue.properties = false;
    const Document noProperties = BuildCatalogueReport(in);
    EXPECT_TRUE(BlocksOf<Memo>(noProperties).empty());
    in.catalogue.decibels = true;
    in.catalogue.coloured = false;
    const Document inDb = BuildCatalogueReport(in);
    const Chart& dB = *BlocksOf<Chart>(inDb)[0];
    EXPECT_EQ(dB.y.title, "dB");
    EXPECT_EQ(dB.series[0].colour, kBlack);
    // The charts taken earlier still point into doc, so doc must not be reassigned before this
    // line; that is why the later reports have documents of their own.
    EXPECT_GT(dB.series[0].points[100].second, charts[0]->series[0].points[100].second);
}

TEST(ChartAndPictureReports, NamesAndParts) {
    const auto fft = Fft("Plant/Shop/Route/Pump (m)", "m");
    ReportInput in;
    in.records = {fft.get()};
    Document doc = BuildChartReport(in);
    EXPECT_EQ(doc.name, "Plant/Shop/Route/Pump (m)");
    EXPECT_EQ(BlocksOf<KeyValueList>(doc).size(), 1u);
    in.settings.printParameters = false;
    const Document noParameters = BuildChartReport(in);
    EXPECT_TRUE(BlocksOf<KeyValueList>(noParameters).empty());
    // Every chart record is printed, each on a page of its own named in the page header; the
    // others are left out with their own reason.
    const auto second = Fft("Plant/Shop/Route/Fan (n)", "n");
    auto tmpl = Fft("Plant/Shop/Route/Pump (t)", "t");
    tmpl->IsTemplate = 1;
    const auto balance = test::SampleRecord(device::FileKindBalance, fixtures::BalanceFile({}), "Plant/Shop/Route/Fan (b)");
    in.records = {fft.get(), tmpl.get(), second.get(), balance.get()};
    const Document several = BuildChartReport(in);
    EXPECT_EQ(several.printed, 2);
    ASSERT_EQ(BlocksOf<Chart>(several).size(), 2u);
    // The template stands between the two printed records in the input, so index 1 also shows that
    // a skipped record leaves no gap among the charts.
    EXPECT_EQ(BlocksOf<Chart>(several)[1]->title, second->Path);
    ASSERT_EQ(several.groups.size(), 2u);
    EXPECT_EQ(several.groups[1].record, second->Path);
    EXPECT_TRUE(several.groups[1].newPage);
    EXPECT_EQ(several.skipped, (std::vector<std::pair<std::string, std::string>>{
                                   {tmpl->Path, app::Tr("rptSkipTemplate")}, {balance->Path, app::Tr("rptSkipKind")}}));
    // Without a record the chart's first title line names the document.
    ReportInput bare;
    bare.chart = Chart{};
    bare.chart->title = "Spectrum stack\nsecond line";
    // Only the text before the line break becomes the name.
    EXPECT_EQ(BuildChartReport(bare).name, "Spectrum stack");

    PictureReportInput pic;
    pic.path = "Plant/Shop";
    pic.remarks = {"first", "second"};
    pic.width = 640;
    pic.height = 480;
    // The remarks are joined with a single space. Reusing doc is fine here because no block
    // pointer into the chart report is kept.
    doc = BuildPictureReport(pic, {});
    EXPECT_EQ(BlocksOf<Memo>(doc)[0]->text, "first second");
    EXPECT_EQ(BlocksOf<Picture>(doc)[0]->caption, " (640 x 480)");
    EXPECT_EQ(BlocksOf<KeyValueList>(doc)[0]->rows[0], (std::pair<std::string, std::string>{"Reoute:", "Plant/Shop"}));
}

// An APFC chart draws the phase over the amplitude's axis, stretched so that its largest value
// reaches the largest amplitude.
TEST(ChartAndPictureReports, ApfcPhaseScaledToTheAmplitude) {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindApfc, 3, records::QuantityA);
    rec.Level = 4;
    rec.Path = "Plant/Shop/Route/Fan (apfc)";
    rec.X = {10, 20, 30};
    rec.A = {1, 4, 2};
    rec.S = {10, 90, 45};
    ReportInput in;
    in.records = {&rec};
    const Document doc = BuildChartReport(in);
    ASSERT_EQ(BlocksOf<Chart>(doc).size(), 1u);
    const Chart& chart = *BlocksOf<Chart>(doc)[0];
    ASSERT_EQ(chart.series.size(), 2u);
    using Points = std::vector<std::pair<double, double>>;
    EXPECT_EQ(chart.series[0].points, (Points{{10, 1}, {20, 4}, {30, 2}}));
    const Points& phase = chart.series[1].points;
    ASSERT_EQ(phase.size(), 3u);
    // The factor is the largest amplitude over the largest phase, 4 / 90: 10 becomes about 0.444,
    // 90 becomes 4 and 45 becomes 2. The phase comes from S and keeps the X values of the
    // amplitude.
    const double scaled[] = {10 * 4.0 / 90, 4, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(phase[i].first, rec.X[i]);
        EXPECT_DOUBLE_EQ(phase[i].second, scaled[i]) << i;
    }
}

TEST(Registry, ListsEveryReportOnce) {
    std::vector<std::string> ids;
    for (const ReportKind& r : AllReports()) {
        ids.emplace_back(r.id);
        EXPECT_FALSE(r.Name().empty());
        // A name equal to its key would mean that the key was never turned into a text.
        EXPECT_NE(r.Name(), r.nameKey);
    }
    // The comparison covers the order too, so a new report has to be entered here at its own place
    // in the registry.
    EXPECT_EQ(ids, (std::vector<std::string>{"balancing", "alignment", "tree", "catalogue", "chart", "measurements", "fft",
                                        "octave", "apfc", "slide-bearings", "bearings", "levels", "charfreq",
                                        "charfreq-brief", "summary"}));
    EXPECT_TRUE(FindReport("balancing")->Accepts(records::DataKindBalance));
    EXPECT_FALSE(FindReport("alignment")->Accepts(records::DataKindBalance));
    EXPECT_EQ(FindReport("nothing"), nullptr);
    // "Print" gives each kind its report; time signals have none.
    EXPECT_EQ(ReportOfKind(records::DataKindFft)->id, "fft");
    EXPECT_EQ(ReportOfKind(records::DataKindBearing)->id, "bearings");
    EXPECT_EQ(ReportOfKind(records::DataKindSignal), nullptr);
    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    // The name follows the language at the time of the call, so it must not be stored once at
    // start-up.
    EXPECT_EQ(FindReport("tree")->Name(), "Дерево данных");
    // Without this, tests that run later in the same process would get Russian texts.
    app::TextTable::Instance().SetLanguage(app::Language::English);
}

}  // namespace
}  // namespace vmx::reports
