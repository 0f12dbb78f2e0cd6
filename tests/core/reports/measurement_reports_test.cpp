// The measurement reports built from small hand-made records: the value filter, the lines' RMS,
// averages, the level list, the report of a mixed selection, the bearing zones, and the options
// kept in the settings file.
#include "reports/measurement_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/texts.h"
#include "core/diagnostics/diag_fixture.h"
#include "core/reports/report_fixtures.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "reports/bearing_report.h"
#include "reports/report_options.h"

namespace vmx::reports {
namespace {

using records::TNodeData;
using test::BlocksOf;

// Pads or cuts the given values to 100 lines, so an unfiltered FFT table has 100 rows whatever a
// test passes in. The level, the loaded mark and the path are set by hand because the record
// doesn't come out of a tree or a file.
TNodeData Fft(std::vector<double> values, const std::string& path, int quantity = records::QuantityA) {
    values.resize(100, 0.0);
    TNodeData rec = diagnostics::test::Spectrum(values);
    rec.Level = 4;
    rec.Loaded = true;
    rec.Path = path;
    rec.Quantity = static_cast<std::uint8_t>(quantity);
    return rec;
}

class MeasurementReports : public ::testing::Test {
protected:
    // The text table is one instance for the whole process, and the tests below compare English
    // wording, so the language is set again before each test.
    void SetUp() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
    // The input holds plain pointers, so the records must outlive every report built from it. With
    // the parameters switched off, the list holding the RMS of the lines is the one key/value list
    // left in an FFT report, which the RMS test counts on.
    ReportInput Input(std::vector<const TNodeData*> recs) {
        ReportInput in;
        in.records = std::move(recs);
        in.settings.printParameters = false;
        return in;
    }
};

TEST_F(MeasurementReports, ValueFilterKeepsTheLinesWithinTheDeviationOfTheMaximum) {
    using records::FromDb;
    // 80 dB, 70 dB and 69 dB lines; the rest 0 (no level at all).
    const TNodeData rec = Fft({FromDb(0, true, 80), FromDb(0, true, 70), FromDb(0, true, 69)}, "P (m)");
    MeasurementOptions o;
    o.filter = true;
    o.filterValue = 10;
    // The limit is 80 - 10 = 70 dB and is inclusive: the line of exactly 70 dB stays and the one
    // of 69 dB goes.
    const std::vector<bool> shown = FftRowsShown(rec, o);
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_TRUE(shown[0]);
    EXPECT_TRUE(shown[1]);
    EXPECT_FALSE(shown[2]);
    // The count also covers the 97 padding lines of value 0, which have no level in dB and must
    // drop out rather than pass or disturb the search for the maximum.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 2);

    ReportInput in = Input({&rec});
    in.fftOptions = o;
    const Document doc = BuildFftReport(in);
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), 2u);
    EXPECT_EQ(tables[0]->rows[0][0], "1");  // F of the first line
    // The deviation is printed with the filtered table.
    const auto memos = BlocksOf<Memo>(doc);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_NE(memos[0]->text.find("10 dB"), std::string::npos);

    // A filter that is off, or a deviation of 0, keeps every line.
    for (auto [filter, value] : {std::pair{false, 10.0}, std::pair{true, 0.0}}) {
        // Both cases must give 100 rows and no memo. A deviation of 0 therefore switches the
        // filter off; it does not mean "the maximum alone".
        in.fftOptions.filter = filter;
        in.fftOptions.filterValue = value;
        const Document all = BuildFftReport(in);
        EXPECT_EQ(BlocksOf<Table>(all)[0]->rows.size(), 100u);
        EXPECT_TRUE(BlocksOf<Memo>(all).empty());
    }
}

TEST_F(MeasurementReports, FilterUnitChoosesTheQuantityTheLinesAreComparedIn) {
    TNodeData rec = Fft({1, 0.5}, "P (m)");
    rec.V[0] = 0.01;  // in V the second line is the maximum: the first is far below it
    rec.V[1] = 1;
    MeasurementOptions o;
    o.filter = true;
    o.filterValue = 3;
    EXPECT_EQ(FftRowsShown(rec, o)[0], true);  // own quantity A
    o.filterUnit = records::QuantityV;
    EXPECT_EQ(FftRowsShown(rec, o)[0], false);
    EXPECT_EQ(FftRowsShown(rec, o)[1], true);
}

TEST_F(MeasurementReports, LinesRmsIsTheRootOfTheSumOfSquaresOverTheTable) {
    const TNodeData rec = Fft({3, 4}, "P (m)");
    // The squares are summed and not divided by the number of lines: sqrt(9 + 16) = 5, while a
    // mean over the 100 lines would give 0.5.
    EXPECT_DOUBLE_EQ(LinesRms(rec, records::QuantityA, false), 5.0);
    // The dB value is taken from the finished RMS of 5; levels already in dB are not summed.
    EXPECT_DOUBLE_EQ(LinesRms(rec, records::QuantityA, true), records::ToDb(records::QuantityA, true, 5.0));

    ReportInput in = Input({&rec});
    const Document doc = BuildFftReport(in);
    const auto lists = BlocksOf<KeyValueList>(doc);
    ASSERT_EQ(lists.size(), 1u);
    // The row is looked up by its caption, so its place in the list is free. If the caption is
    // absent, the flag stays false and the test fails.
    bool found = false;
    for (const auto& [key, value] : lists[0]->rows)
        if (key == "RMS of the lines, M/S^2") found = value == "5";
    EXPECT_TRUE(found);
}

TEST_F(MeasurementReports, AveragesFollowTheRecordsOrStandAlone) {
    const TNodeData a = Fft({2}, "P (a)"), b = Fft({4}, "P (b)");
    ReportInput in = Input({&a, &b});
    in.fftOptions.showAverage = true;
    Document doc = BuildFftReport(in);
    // The average counts as a printed item of its own: two records and one average make 3, with
    // the average last.
    ASSERT_EQ(doc.printed, 3);
    EXPECT_EQ(doc.groups[0].record, "P (a)");
    EXPECT_EQ(doc.groups[1].record, "P (b)");
    EXPECT_NE(doc.groups[2].record.find("Average"), std::string::npos) << doc.groups[2].record;
    // The arithmetic mean of 2 and 4 at the first line.
    EXPECT_EQ(BlocksOf<Table>(doc)[2]->rows[0][1], "3");

    // Both records still feed the average, but their own groups disappear, so its table moves from
    // index 2 to 0. The value remains 3, the arithmetic mean; the mean square method would give
    // sqrt((4 + 16) / 2), about 3.16.
    in.fftOptions.averageOnly = true;
    doc = BuildFftReport(in);
    ASSERT_EQ(doc.printed, 1);
    EXPECT_EQ(BlocksOf<Table>(doc)[0]->rows[0][1], "3");
}

TEST_F(MeasurementReports, LevelListPrintsTheOwnQuantityAndPeakToPeakWhereItBelongs) {
    TNodeData v = Fft({1}, "V (m)", records::QuantityV);
    // RmsA and PeakToPeak are decoys here: a V spectrum must show 2.5 in the V column and leave
    // the A and peak-to-peak columns blank.
    v.RmsA = 7;
    v.RmsV = 2.5;
    v.PeakToPeak = 9;
    TNodeData int2 = Fft({1}, "S (m)", records::QuantityS);
    // With this integrator mode the S record does print its peak-to-peak value, as the octave
    // record below does.
    int2.IntegratorMode = 2;
    int2.RmsS = 1.25;
    int2.PeakToPeak = 3;
    TNodeData octave = records::CreateEmptyRecord(records::DataKindOctave, 3, records::QuantityA);
    octave.Level = 4;
    octave.Path = "O (m)";
    octave.RmsA = 4;
    octave.PeakToPeak = 6;
    // A tacho record has no row in the level list. It must turn up among the skipped records under
    // its path instead of leaving an empty row.
    TNodeData tacho;
    tacho.Level = 4;
    tacho.DataKind = records::DataKindTacho;
    tacho.Path = "T (m)";
    const Document doc = BuildLevelListReport(Input({&v, &int2, &octave, &tacho}));
    const auto t = BlocksOf<Table>(doc);
    ASSERT_EQ(t.size(), 1u);
    using Row = std::vector<std::string>;
    EXPECT_EQ(t[0]->rows, (std::vector<Row>{{"V (m)", "", "2.5", "", ""},
                                            {"S (m)", "", "", "1.25", "3"},
                                            {"O (m)", "4", "", "", "6"}}));
    ASSERT_EQ(doc.skipped.size(), 1u);
    EXPECT_EQ(doc.skipped[0].first, "T (m)");
}

TEST_F(MeasurementReports, MixedSelectionPrintsEachKindsReportAndNamesWhatHasNone) {
    const TNodeData fft = Fft({1}, "P (fft)");
    TNodeData signal = records::CreateEmptyRecord(records::DataKindSignal, 10, 0);
    signal.Level = 4;
    signal.Path = "P (signal)";
    const Document doc = BuildMeasurementsReport(Input({&fft, &signal}));
    EXPECT_EQ(doc.printed, 1);
    ASSERT_FALSE(doc.groups.empty());
    // The mixed report opens its first group with a heading that names the kind. std::get throws
    // if another block comes first, so the order of the blocks is checked as well.
    EXPECT_EQ(std::get<Heading>(doc.groups[0].blocks[0]).text, "FFT spectrum");
    ASSERT_EQ(doc.skipped.size(), 1u);
    EXPECT_EQ(doc.skipped[0].first, "P (signal)");
}

TEST_F(MeasurementReports, ZoneBarsAndTextsOfABearingRecord) {
    struct Case {
        double level;
        int zone;
        double share;
        Rgb colour;
    };
    // Thresholds 15, 30, 40.
    for (const Case& c : {Case{7.5, 1, 0.5, 0x00A000}, Case{20, 2, 1.0 / 3, 0xF0D000}, Case{35, 3, 0.5, 0xE00000},
                          Case{60, 4, 1, 0xE00000}}) {
        // The share is how far the level has come through its own zone: 7.5 / 15 = 0.5, (20 - 15)
        // / (30 - 15) = 1/3, (35 - 30) / (40 - 30) = 0.5. Zone 4 has no upper end, so its bar is
        // full. Zones 3 and 4 share a colour.
        const ZoneBar b = ZoneBarOf(c.level, c.zone, 15, 30, 40);
        EXPECT_NEAR(b.share, c.share, 1e-12) << c.level;
        EXPECT_EQ(b.colour, c.colour) << c.level;
    }
    diagnostics::LevelThresholds t;
    EXPECT_EQ(BearingResultText(t, 3, 1), "Significant defects. Good state of lubrication.");
    EXPECT_EQ(BearingResultText(t, 1, 2),
              "Good state of bearing. Satisfactory condition of lubrication. Partial additive of lubrication.");
    // A type's own texts replace the built-in ones.
    t.dbmRecommend[3] = "Stop the machine.";
    // Zones count from 1 and the text arrays from 0, so zone 4 reads dbmRecommend[3] and zone 3
    // reads dbcRecommend[2].
    t.dbcRecommend[2] = "Grease it.";
    EXPECT_EQ(BearingResultText(t, 4, 3), "Stop the machine. Grease it.");
}

TEST_F(MeasurementReports, OptionsAreKeptPerReportFormInTheSettingsFile) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array;
    // afterwards it holds the folder's path, which is also what gets removed at the end.
    char pattern[] = "/tmp/vmx_rptopt_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path file = std::filesystem::path(pattern) / "Velmorix.ini";
    MeasurementOptions o;
    o.orientation = 1;
    o.columns = 2;
    o.decibels = true;
    o.filter = true;
    o.filterUnit = 1;
    o.filterValue = 12.5;
    o.showAverage = true;
    o.averageMethod = AverageMethod::MeanSquare;
    o.averageOnly = true;
    {
        // The first store lives in its own scope, so the second one below can get the options from
        // the saved file alone. Loading before anything is stored must give the defaults.
        app::SettingsStore store(file);
        EXPECT_EQ(LoadMeasurementOptions(store, kFormFft), MeasurementOptions{});
        StoreMeasurementOptions(store, kFormFft, o);
        ASSERT_TRUE(store.Save());
    }
    const app::SettingsStore store(file);
    EXPECT_EQ(LoadMeasurementOptions(store, kFormFft), o);
    // The octave form still reads defaults, because the stored keys carry the name of their form.
    EXPECT_EQ(LoadMeasurementOptions(store, kFormOctave), MeasurementOptions{});
    // The spelling of the keys is pinned separately, since a round trip would also pass if writer
    // and reader were renamed together.
    EXPECT_TRUE(store.Has("ReportSettings", "Trpt400InDecibels"));
    EXPECT_TRUE(store.Has("ReportSettings", "Trpt400ShowAverageOnly"));
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace vmx::reports
