#include "diag_fixture.h"

#include "diagnostics/defect_types.h"
#include "diagnostics/levels.h"

namespace vmx::diagnostics::test {
namespace {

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

    data_.InsertRow("InfoLevelTypes", {{"ID", std::int64_t{1}}, {"LTYPE", std::int64_t{0}}, {"Name", std::string("one")},
                                       {"DBM1", 5.0}, {"DBM2", 6.0}, {"DBM3", 7.0},
                                       {"DBMRECOMMEND4", std::string("stop")}});
    data_.InsertRow("InfoLevelTypes", {{"ID", std::int64_t{7}}, {"LTYPE", std::int64_t{3}}, {"Name", std::string("seven")},
                                       {"DBM1", 1.0}, {"DBM2", 2.0}, {"DBM3", 3.0}});
    t = ThresholdsOf(data_, point);
    EXPECT_EQ(t.source, LevelThresholds::Source::DefaultType);
    EXPECT_EQ(t.name, "one");
    EXPECT_EQ(t.dbmRecommend[static_cast<std::size_t>(t.DbmZone(8) - 1)], "stop");

    // The point's own row names type 7; a row naming a missing type falls back to type 1.
    data_.InsertRow("InfoLevel", {{"ID", std::int64_t{7}}, {"PID", point}, {"TYPE", std::int64_t{3}}});
    EXPECT_EQ(ThresholdsOf(data_, point).name, "seven");
    const std::int64_t other = Point();
    data_.InsertRow("InfoLevel", {{"ID", std::int64_t{99}}, {"PID", other}, {"TYPE", std::int64_t{3}}});
    EXPECT_EQ(ThresholdsOf(data_, other).name, "one");
}

TEST_F(LevelsDb, DefectTypesLoadAndNumbering) {
    EXPECT_EQ(NewDefectLtype(data_), -1);
    const std::vector<DefectLine> lines = {{"Fout", "[Fout]", 0}};
    data_.InsertRow("InfoLevelTypes", {{"ID", std::int64_t{20}}, {"LTYPE", std::int64_t{-1}}, {"Name", std::string("a")},
                                       {"DBM1", 19.5}, {"DBM2", 20.5}, {"DBM3", 70.4},
                                       {"DBMRECOMMEND1", std::string("fine")}, {"DBMRECOMMEND4", std::string("bad")},
                                       {"DData", EncodeDefectLines(lines)}});
    data_.InsertRow("InfoLevelTypes", {{"ID", std::int64_t{21}}, {"LTYPE", std::int64_t{-4}}, {"Name", std::string("b")}});
    data_.InsertRow("InfoLevelTypes", {{"ID", std::int64_t{22}}, {"LTYPE", std::int64_t{2}}, {"Name", std::string("c")}});
    EXPECT_EQ(NewDefectLtype(data_), -5);
    const auto types = LoadDefectTypes(data_);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "a");
    EXPECT_EQ(types[0].lines, lines);
    EXPECT_EQ(types[0].thresholds, (std::array<int, 3>{20, 20, 70}));  // halves to even
    EXPECT_EQ(Recommendation(types[0], 20), "fine");
    EXPECT_EQ(Recommendation(types[0], 70.5), "bad");
    EXPECT_TRUE(types[1].lines.empty());  // no DData
}

}  // namespace
}  // namespace vmx::diagnostics::test
