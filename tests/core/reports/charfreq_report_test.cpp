// The characteristic-frequency report over a real database: a point with a linear mask and a
// reference spectrum mask, one defect type with hand-computed levels, and the records the report
// leaves out.
#include "reports/charfreq_report.h"

#include <gtest/gtest.h>

#include "core/diagnostics/diag_fixture.h"
#include "core/reports/report_fixtures.h"
#include "diagnostics/defect_types.h"
#include "records/kinds.h"

namespace vmx::reports {
namespace {

using diagnostics::LinearMask;
using test::BlocksOf;

TEST(DefectZoneShare, ZoneAndShareOfALevel) {
    struct Case {
        double level;
        int zone;
        double share;
    };
    for (const Case& c : {Case{10, 1, 50}, Case{20, 1, 100}, Case{30, 2, 50}, Case{55, 3, 50}, Case{70, 3, 100},
                          Case{85, 4, 75}, Case{0, 1, 0}}) {
        const ZoneShare z = DefectZoneShare(c.level, {20, 40, 70});
        EXPECT_EQ(z.zone, c.zone) << c.level;
        EXPECT_EQ(z.share, c.share) << c.level;
    }
}

class CharFreqDb : public diagnostics::test::DiagDb {
protected:
    void SetUp() override {
        DiagDb::SetUp();
        point_ = Point(600);
        // Ones everywhere, a peak of 3 at 50 Hz; the reference mask 2 at every line.
        std::vector<double> values(400, 1.0);
        values[49] = 3;
        rec_ = Stored(point_, values);
        SpectrumMaskRow(point_, std::vector<float>(400, 2.0f), 0);
        // One defect type: a line at 50 Hz (its first harmonic only), one at 100 Hz with two
        // harmonics, one that evaluates to 0.
        const std::vector<diagnostics::DefectLine> lines = {{"peak", "50", 1}, {"flat", "100", 2}, {"none", "0", 0}};
        LevelType(100, -1, "Looseness", std::array<double, 3>{20, 40, 70},
                  {"fine", "watch", "plan a repair", "stop"}, diagnostics::EncodeDefectLines(lines));
    }
    records::TNodeData Stored(std::int64_t point, const std::vector<double>& values) {
        records::TNodeData rec = diagnostics::test::Spectrum(values);
        rec.Id = static_cast<std::int32_t>(Measurement(point));
        rec.Level = kLevelMeasurement;
        rec.Path = "Plant/Shop/Route/P (m)";
        rec.ParentPath = "Plant/Shop/Route/P";
        rec.Name = "m";
        return rec;
    }
    void Mask(std::int64_t point, std::size_t lines) {
        LinearMask mask;
        mask.geometry = {9, 7.94f, 0, 39, 30, 48};
        for (std::size_t i = 0; i < lines; ++i) mask.lines.push_back({"L" + std::to_string(i + 1), 1, true});
        LinearMaskRow(point, mask);
    }
    Document Report(bool brief, std::vector<const records::TNodeData*> recs) {
        ReportInput in;
        in.data = &data_;
        in.records = std::move(recs);
        return brief ? BuildCharFreqBriefReport(in) : BuildCharFreqReport(in);
    }

    std::int64_t point_ = 0;
    records::TNodeData rec_;
};

TEST_F(CharFreqDb, FullFormPrintsEachHarmonicWithItsLevelAndZone) {
    Mask(point_, 5);
    const Document doc = Report(false, {&rec_});
    ASSERT_EQ(doc.printed, 1);
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 1u);
    using Row = std::vector<std::string>;
    // At 50 Hz: sqrt(1 + 9 + 1) / 2 - 1 = 65.83 %, zone 3 of 40..70: 86 %. At 100 and 200 Hz the
    // lines stay below the mask: level 0, the second harmonic not printed; the 0 Hz line prints
    // nothing.
    EXPECT_EQ(tables[0]->rows, (std::vector<Row>{{"Looseness", "", "65.83", "", "plan a repair"},
                                                 {"       peak =", "50", "65.83", "86", ""},
                                                 {"       flat =", "100", "0", "0", ""}}));
    EXPECT_EQ(tables[0]->groupStarts, std::vector<std::size_t>{0});
    const auto headings = BlocksOf<Heading>(doc);
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0]->text, "Path: Plant/Shop/Route/P");
}

TEST_F(CharFreqDb, BriefFormPrintsTheTypeRowsOnly) {
    Mask(point_, 5);
    const Document doc = Report(true, {&rec_});
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->rows.size(), 1u);
    EXPECT_EQ(tables[0]->rows[0][2], "65.83");
}

TEST_F(CharFreqDb, RecordsWithoutAUsableLinearMask) {
    // Four lines: the record's header without rows.
    Mask(point_, 4);
    Document doc = Report(false, {&rec_});
    EXPECT_EQ(doc.printed, 1);
    EXPECT_TRUE(BlocksOf<Table>(doc).empty());
    EXPECT_FALSE(BlocksOf<KeyValueList>(doc).empty());

    // No linear mask: not printed at all, and said why.
    const std::int64_t bare = Point(600);
    const records::TNodeData other = Stored(bare, std::vector<double>(400, 1.0));
    doc = Report(false, {&other});
    EXPECT_EQ(doc.printed, 0);
    ASSERT_EQ(doc.skipped.size(), 1u);
    EXPECT_EQ(doc.skipped[0].second, "its point has no linear mask");
}

}  // namespace
}  // namespace vmx::reports
