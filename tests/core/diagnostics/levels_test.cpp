/*
 * Checks how a measured value is sorted into zones 1 to 4 by three thresholds, and where those
 * thresholds come from. The plain tests call the zone and type rules directly. The database tests
 * insert level types and point rows through the fixture, then read them back, so the order of
 * inserts decides which source wins at each step.
 */
#include "diag_fixture.h"

#include "diagnostics/defect_types.h"
#include "diagnostics/levels.h"

namespace vmx::diagnostics::test {
namespace {

// The two rules differ only on a threshold itself. ZoneOf moves up on reaching 15 or 30 but must
// exceed 40, while DefectZoneOf must exceed each of them: 30 gives zone 3 in the first and 2 in
// the second.
TEST(Levels, Zones) {
    struct Case {
        double value;
        int zone;
        int defectZone;
    };
    // Thresholds 15, 30, 40.
    const Case cases[] = {{-5, 1, 1}, {14.9, 1, 1}, {15, 2, 1}, {20, 2, 2}, {30, 3, 2},
                          {35, 3, 3}, {40, 3, 3},   {40.1, 4, 4}, {100, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZoneOf(c.value, 15, 30, 40), c.zone) << c.value;
        EXPECT_EQ(DefectZoneOf(c.value, 15, 30, 40), c.defectZone) << c.value;
    }
}

TEST(Levels, InitialValue) {
    EXPECT_EQ(InitialValue(50, 1500), 17);  // round(22.265) - 5
    EXPECT_EQ(InitialValue(0, 1500), std::nullopt);
    EXPECT_EQ(InitialValue(50, 0), std::nullopt);
    EXPECT_EQ(InitialValue(-50, 1500), std::nullopt);
}

TEST(Levels, BuiltInTypes) {
    EXPECT_TRUE(IsBuiltInBearingType(0));
    EXPECT_TRUE(IsBuiltInBearingType(11));
    EXPECT_FALSE(IsBuiltInBearingType(12));
    EXPECT_FALSE(IsBuiltInBearingType(-1));
    EXPECT_FALSE(CanDeleteLevelType(11));
    // Negative types are not built in, yet they cannot be deleted here either.
    EXPECT_FALSE(CanDeleteLevelType(-3));
    EXPECT_TRUE(CanDeleteLevelType(12));
}

using LevelsDb = DiagDb;

TEST_F(LevelsDb, ThresholdsOfAPoint) {
    const std::int64_t point = Point();
    // Nothing in the database: the defaults of new InfoLevel rows.
    auto t = ThresholdsOf(data_, point);
    EXPECT_EQ(t.source, LevelThresholds::Source::Settings);
    EXPECT_EQ(t.dbm, (std::array<double, 3>{15, 30, 40}));
    EXPECT_EQ(t.dbc[0], 10);
    EXPECT_EQ(t.dbc[1], 25);
    EXPECT_FALSE(t.dbc[2].has_value());
    EXPECT_EQ(t.DbcZone(30), 4);  // the empty third threshold reads 0

    LevelType(1, 0, "one", std::array<double, 3>{5, 6, 7}, {"", "", "", "stop"});
    LevelType(7, 3, "seven", std::array<double, 3>{1, 2, 3});
    t = ThresholdsOf(data_, point);
    EXPECT_EQ(t.source, LevelThresholds::Source::DefaultType);
    EXPECT_EQ(t.name, "one");
    // Zones count from 1 and the texts from 0: 8 is above 5, 6 and 7, so zone 4 picks the fourth
    // text.
    EXPECT_EQ(t.dbmRecommend[static_cast<std::size_t>(t.DbmZone(8) - 1)], "stop");

    // The point's own row names type 7; a row naming a missing type falls back to type 1.
    PointLevelRow(point, 7);
    EXPECT_EQ(ThresholdsOf(data_, point).name, "seven");
    const std::int64_t other = Point();
    PointLevelRow(other, 99);
    EXPECT_EQ(ThresholdsOf(data_, other).name, "one");
}

TEST_F(LevelsDb, DefectTypesLoadAndNumbering) {
    EXPECT_EQ(NewDefectLtype(data_), -1);
    const std::vector<DefectLine> lines = {{"Fout", "[Fout]", 0}};
    LevelType(20, -1, "a", std::array<double, 3>{19.5, 20.5, 70.4}, {"fine", "", "", "bad"}, EncodeDefectLines(lines));
    LevelType(21, -4, "b");
    LevelType(22, 2, "c");
    // One below the lowest type in use, which is -4; the gap at -2 and -3 is not filled, and the
    // positive type 2 plays no part.
    EXPECT_EQ(NewDefectLtype(data_), -5);
    const auto types = LoadDefectTypes(data_);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "a");
    EXPECT_EQ(types[0].lines, lines);
    EXPECT_EQ(types[0].thresholds, (std::array<int, 3>{20, 20, 70}));  // halves to even
    // The rounded thresholds 20, 20, 70 apply, and 20 is not above 20, so the value stays in zone
    // 1.
    EXPECT_EQ(Recommendation(types[0], 20), "fine");
    EXPECT_EQ(Recommendation(types[0], 70.5), "bad");
    EXPECT_TRUE(types[1].lines.empty());  // no DData
}

}  // namespace
}  // namespace vmx::diagnostics::test
