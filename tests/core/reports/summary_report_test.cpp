// The summary report: the points' stored frequency tables and their automatic rows, the level at
// a frequency, the extras of harmonics and sidebands, and the report over a real database.
#include "reports/summary_report.h"

#include <gtest/gtest.h>

#include "core/diagnostics/diag_fixture.h"
#include "core/reports/report_fixtures.h"
#include "records/kinds.h"
#include "support/scripted_prompter.h"

namespace vmx::reports {
namespace {

using records::TNodeData;
using test::BlocksOf;

// A spectrum of 400 lines 1 Hz apart, all 0 but the given lines (Hz -> value).
TNodeData Peaks(std::initializer_list<std::pair<int, double>> peaks, int quantity = records::QuantityA) {
    TNodeData rec = diagnostics::test::Spectrum(std::vector<double>(400, 0.0));
    for (auto [hz, v] : peaks) rec.A[static_cast<std::size_t>(hz - 1)] = v;
    rec.Quantity = static_cast<std::uint8_t>(quantity);
    rec.Level = 4;
    return rec;
}

// The origin stays at its default, which counts as a user's row: refreshing the automatic rows
// leaves it in place.
FrequencyRow Row(std::string descr, double freq) {
    FrequencyRow r;
    r.descr = std::move(descr);
    r.freq = freq;
    r.active = true;
    return r;
}

TEST(SummarySettings, BlobHoldsHeadAndEightyEightBytesPerRowAndReadsBack) {
    PointFrequencies p;
    EXPECT_EQ(EncodePointFrequencies(p).size(), 37u);
    p.rpm = 1500;
    p.bearing = 7;
    p.printBearing = true;
    for (int i = 0; i < 10; ++i) {
        FrequencyRow r = Row("row " + std::to_string(i), 12.3456 + i);
        r.harmK = 3;
        r.modK = 2;
        r.modFreq = 4.99951;
        r.origin = i == 0 ? RowOrigin::Rotation : RowOrigin::User;
        // Rows are dealt out in turn, so table 0 gets rows 0, 4 and 8 and table 1 gets rows 1, 5
        // and 9. That is why tables[0][1] below is "row 4".
        p.tables[static_cast<std::size_t>(i % 4)].push_back(r);
    }
    const std::vector<std::uint8_t> blob = EncodePointFrequencies(p);
    // The head is 37 bytes even without rows, and ten rows of 88 bytes add 880.
    EXPECT_EQ(blob.size(), 37u + 880u);
    const PointFrequencies back = DecodePointFrequencies(blob);
    EXPECT_EQ(back.rpm, 1500);
    EXPECT_EQ(back.bearing, 7);
    EXPECT_TRUE(back.printBearing);
    ASSERT_EQ(back.tables[0].size(), 3u);
    EXPECT_EQ(back.tables[0][1].descr, "row 4");
    // The frequency was 12.3456 + 4 = 16.3456 before storing, so a value with more than three
    // decimals does not come back unchanged. In the same way 4.99951 returns as 5.
    EXPECT_DOUBLE_EQ(back.tables[0][1].freq, 16.346);  // three decimals, halves to even
    EXPECT_DOUBLE_EQ(back.tables[0][1].modFreq, 5);
    EXPECT_EQ(back.tables[0][0].origin, RowOrigin::Rotation);
    // A blob cut inside its rows gives the rows it holds completely.
    const PointFrequencies cut = DecodePointFrequencies(std::span(blob).first(37 + 88 * 2 + 10));
    // The cut leaves two whole rows and 10 bytes of a third. Tables are stored one after another,
    // so both rows belong to table 0 and table 1 is empty; the broken row is dropped, not filled
    // up.
    EXPECT_EQ(cut.tables[0].size(), 2u);
    EXPECT_TRUE(cut.tables[1].empty());
}

TEST(SummarySettings, RotationRowFollowsTheSpeedInEveryTable) {
    PointFrequencies p;
    p.tables[1].push_back(Row("user", 40));
    p.rpm = 1500;
    RefreshAutomaticRows(p);
    for (const auto& table : p.tables) {
        const auto it = std::find_if(table.begin(), table.end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Rotation; });
        ASSERT_NE(it, table.end());
        // 1500 rot/min / 60 = 25 Hz. Each table gets the row, including those that were empty
        // before.
        EXPECT_EQ(it->freq, 25);
        EXPECT_EQ(it->descr, "rotating");
    }
    EXPECT_EQ(p.tables[1].size(), 2u);
    // A speed of 0 has no rotation frequency, so refreshing removes the automatic row made before
    // and leaves the user's row alone.
    p.rpm = 0;
    RefreshAutomaticRows(p);
    EXPECT_TRUE(p.tables[0].empty());
    ASSERT_EQ(p.tables[1].size(), 1u);
    EXPECT_EQ(p.tables[1][0].descr, "user");
}

TEST(SummarySettings, StandardBearingMaskAddsItsFourCharacteristicLines) {
    diagnostics::LinearMask mask;
    mask.lines = {{"outer race", 3.5f, true},  {"inner race", 5.5f, true},  {"ball", 2.25f, true},
                  {"cage", 0.375f, true},      {"rotation", 1, true},       {"outer (N)", 1003.5f, true},
                  {"inner (N)", 1005.5f, true}, {"ball (N)", 1002.25f, true}, {"cage (N)", 1000.375f, true},
                  {"rotation (N)", 1001, true}};
    PointFrequencies p;
    p.rpm = 1500;
    const int tables[] = {0, 3};
    // Each mask line is a multiple of the rotation frequency, here 25 Hz: 3.5 gives 87.5, 5.5
    // gives 137.5, 2.25 gives 56.25 and 0.375 gives 9.375. The plain rotation line and the "(N)"
    // lines are not taken over. The factors are exact in binary, so the results can be compared
    // with ==.
    InsertBearingRows(p, mask, tables);
    std::vector<std::pair<std::string, double>> rows;
    for (const FrequencyRow& r : p.tables[3])
        if (r.origin == RowOrigin::Bearing) rows.emplace_back(r.descr, r.freq);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{
                        {"outer race", 87.5}, {"inner race", 137.5}, {"ball", 56.25}, {"cage", 9.375}}));
    EXPECT_EQ(std::count_if(p.tables[1].begin(), p.tables[1].end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Bearing; }), 0);
    // Another bearing replaces the rows only where there were some; none removes them.
    mask.lines.resize(1);
    // Table 0 drops from four bearing rows to the one left in the mask. Table 1 had none and must
    // not gain any, so a change of bearing does not widen the choice of tables.
    ChangeBearing(p, mask);
    EXPECT_EQ(std::count_if(p.tables[0].begin(), p.tables[0].end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Bearing; }), 1);
    EXPECT_TRUE(std::none_of(p.tables[1].begin(), p.tables[1].end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Bearing; }));
    ChangeBearing(p, std::nullopt);
    EXPECT_TRUE(std::none_of(p.tables[0].begin(), p.tables[0].end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Bearing; }));
}

TEST(SummaryLevels, LevelIsTakenAroundTheNearestLine) {
    const TNodeData rec = Peaks({{1, 3}, {2, 4}, {10, 1}, {11, 2}, {12, 2}});
    struct Case {
        double hz, level;
    };
    // The level is the root of the sum of squares of the nearest line and its two neighbours: at
    // 11.3 Hz sqrt(1 + 4 + 4) = 3. At either end the missing neighbour is left out, so 1 Hz gives
    // sqrt(9 + 16) = 5 and 400 Hz must not read past the last line.
    for (const Case& c : {Case{11.3, 3},          // around 11: 1, 2, 2
                          Case{10.6, 3},          // nearer to 11
                          Case{10.4, std::sqrt(5.0)},  // around 10: 0, 1, 2
                          Case{1, 5},             // first line: itself and line 2
                          Case{400, 0}}) {
        EXPECT_DOUBLE_EQ(LevelAtFrequency(rec, c.hz), c.level) << c.hz;
    }
}

TEST(SummaryLevels, ExtrasArePercentOfTheLevelWithTheirVerdict) {
    PointFrequencies p;
    FrequencyRow r = Row("shaft", 100);
    // The 3 counts up to the third harmonic, so 200 and 300 Hz are summed; modK of 2 takes two
    // sidebands on each side.
    r.harmK = 3;
    r.modK = 2;
    r.modFreq = 5;
    p.tables[0].push_back(r);
    // Harmonics: sqrt(L200^2 + L300^2) / L100; sidebands at 95, 105, 90 and 110 Hz.
    const TNodeData ten = Peaks({{100, 10}, {200, 0.6}, {300, 0.8}, {95, 1}, {105, 1}, {90, 1}, {110, 1}});
    const TNodeData eleven = Peaks({{100, 10}, {200, 1.1}});
    const auto tabs = SummaryTabsOf(p, {&ten, &eleven});
    ASSERT_EQ(tabs.size(), 1u);
    ASSERT_EQ(tabs[0].frequencies.size(), 1u);
    const SummaryFrequency& f = tabs[0].frequencies[0];
    EXPECT_EQ(f.heads, (std::array<std::string, 3>{"harmonics (3)", "modulation (5Hz; 2)", ""}));
    ASSERT_EQ(f.rows.size(), 2u);
    // sqrt(0.36 + 0.64) = 1 against a level of 10 is 10 %, which is still "no", while the second
    // spectrum's 11 % is "yes". The limit therefore counts as not exceeded at exactly 10 %. The
    // four sidebands give sqrt(4) = 2, or 20 %.
    EXPECT_EQ(f.rows[0].extras[0], "no(10%)");
    EXPECT_EQ(f.rows[0].extras[1], "yes(20%)");
    EXPECT_EQ(f.rows[1].extras[0], "yes(11%)");
    EXPECT_EQ(f.rows[1].valstr, "10");
}

TEST(SummaryLevels, MeasurementsGoToTheTabOfTheirSpectrum) {
    TNodeData a = Peaks({}, records::QuantityA), v = Peaks({}, records::QuantityV), env = Peaks({}, records::QuantityV);
    // This record has the same quantity V as the one before, so the integrator mode has to be
    // looked at before the quantity to reach tab 3 instead of tab 1.
    env.IntegratorMode = 3;
    TNodeData bearing;
    bearing.DataKind = records::DataKindBearing;
    TNodeData tacho;
    tacho.DataKind = records::DataKindTacho;
    EXPECT_EQ(SummaryTabOf(a), 0);
    EXPECT_EQ(SummaryTabOf(v), 1);
    EXPECT_EQ(SummaryTabOf(env), 3);
    EXPECT_EQ(SummaryTabOf(bearing), 4);
    // A kind without a tab gives -1, which must be checked before the result is used as an index.
    EXPECT_EQ(SummaryTabOf(tacho), -1);
}

class SummaryDb : public diagnostics::test::DiagDb {};

TEST_F(SummaryDb, PointSettingsSurviveReopeningAndDriveTheReport) {
    const std::int64_t point = Point();
    PointFrequencies p;
    p.rpm = 3000;
    // The gear row is put at 50 Hz, the same as the rotation at 3000 rot/min, so the report must
    // keep two rows of equal frequency apart.
    p.tables[0].push_back(Row("gear", 50));
    RefreshAutomaticRows(p);
    SavePointFrequencies(data_, point, p);
    // Closing and reopening the tables makes the comparison below rest on what was written to the
    // folder, not on data still held in memory.
    data_.CloseAll();
    data_.SetFolder(folder_);
    vmx::test::ScriptedPrompter prompter;
    data_.OpenAllTables(prompter);
    EXPECT_EQ(LoadPointFrequencies(data_, point), p);

    // Two A spectra of the point: a row per spectrum under each active frequency.
    std::vector<TNodeData> recs = {Peaks({{50, 2}}), Peaks({{50, 4}, {51, 3}})};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        // The id belongs to a measurement stored under the point, which ties the hand-made record
        // to the point's saved frequencies.
        recs[i].Id = static_cast<std::int32_t>(Measurement(point));
        // The date counts days, with .5 as noon: 45000.5 is 15.03.2023 12:00, and the second
        // record falls one day later.
        recs[i].CreationDate = 45000.5 + static_cast<double>(i);
        recs[i].Path = "P (m" + std::to_string(i) + ")";
        recs[i].ParentPath = "Plant/P";
    }
    ReportInput in;
    in.data = &data_;
    in.records = {&recs[0], &recs[1]};
    const Document doc = BuildSummaryReport(in);
    // Both spectra belong to one point and are reported together, so they count as one printed
    // item.
    ASSERT_EQ(doc.printed, 1);
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 2u);  // "gear" at 50 Hz and "rotating" at 50 Hz
    using Row = std::vector<std::string>;
    // The second level is 5, not 4, because the line at 51 Hz lies next to the one at 50: sqrt(16
    // + 9).
    EXPECT_EQ(tables[0]->rows, (std::vector<Row>{{"15.03.2023 12:00:00", "2"}, {"16.03.2023 12:00:00", "5"}}));
    const auto charts = BlocksOf<Chart>(doc);
    ASSERT_EQ(charts.size(), 2u);
    // The chart's x is the position of the spectrum in the series, 0 and 1, not its date; y
    // repeats the levels of the table.
    EXPECT_EQ(charts[0]->series[0].points, (std::vector<std::pair<double, double>>{{0, 2}, {1, 5}}));
    const auto headings = BlocksOf<Heading>(doc);
    EXPECT_EQ(headings[0]->text, "Plant/P");
    EXPECT_EQ(headings[1]->text, "M/S^2");
    EXPECT_EQ(headings[2]->text, "50.0 Hz");
    EXPECT_EQ(BlocksOf<Memo>(doc)[0]->text, "Rotation frequency 3000 rot/min (50 Hz)");
}

}  // namespace
}  // namespace vmx::reports
