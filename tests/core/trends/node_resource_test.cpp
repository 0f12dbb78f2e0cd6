/*
 * Exercises the wear forecast for one measuring point on a database that the fixture fills with a
 * small plant tree. Bearing levels are stored on the point and mileage on the locomotive two
 * levels above it, so ComputeNodeResource has to join both by node and by day. A test first writes
 * its measurements and mileage rows in whatever order suits it, then computes and checks the
 * points, fit, predicted mileage and text. The last test covers only PointDbmLimit, the source of
 * the level that the forecast runs toward.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/plant_levels.h"
#include "core/diagnostics/diag_fixture.h"
#include "records/kinds.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "trends/node_resource.h"

namespace vmx::trends {
namespace {

class NodeResourceDb : public diagnostics::test::DiagDb {
protected:
    void SetUp() override {
        DiagDb::SetUp();
        const std::int64_t plant = storage::CreateNode(data_, kLevelPlant, "Depot", 0);
        locomotive_ = storage::CreateNode(data_, kLevelWorkshop, "Loco 17", plant);
        const std::int64_t route = storage::CreateNode(data_, kLevelRoute, "Bogie", locomotive_);
        point_ = storage::CreateNode(data_, kLevelPoint, "Axle box", route);
    }
    // A bearing measurement with its dBm on a date (noon, as measured).
    void Bearing(double day, int dbm, bool isTemplate = false) {
        records::MeasurementRow m;
        m.pointId = point_;
        m.kind = records::DataKindBearing;
        // Mileage rows carry the bare day, so this half day makes the two dates differ. The lookup
        // must match them by day; comparing for equality would find no mileage.
        m.creationDate = day + 0.5;
        m.isTemplate = isTemplate;
        m.alarm = isTemplate ? 0 : 1;
        m.header.assign(records::kHeaderSize, 0);
        // The level goes into the header as a 16-bit number, low byte first, at offsets 6 and 7:
        // 30 becomes 0x1E, 0x00.
        m.header[6] = static_cast<std::uint8_t>(dbm & 0xFF);
        m.header[7] = static_cast<std::uint8_t>((dbm >> 8) & 0xFF);
        storage::StoreMeasurement(data_, m);
    }
    void Mileage(double day, double thousandsKm) {
        storage::Statement st(storage::RawSql(data_), "INSERT INTO ElVozWorkOut (ID, DATE, WorkOut) VALUES (?, ?, ?)");
        st.BindInt(1, locomotive_).BindDouble(2, day).BindDouble(3, thousandsKm).Run();
    }
    std::int64_t locomotive_ = 0, point_ = 0;
};

TEST_F(NodeResourceDb, RisingLevelPredictsTheMileageAtTheLimit) {
    // 20 dB at 100 thousand km rising 1 dB per thousand km toward the limit 140: 220.
    Bearing(46010, 30);
    Bearing(46000, 20);
    Bearing(46005, 99, true);  // templates carry no reading
    Mileage(46000, 100);
    Mileage(46010, 110);
    // An FFT at the same point must not count as a reading. It has no mileage on its day, so
    // letting it in would give a third point and mark the mileage as missing.
    storage::StoreMeasurement(data_, {0, point_, "fft", records::DataKindFft, 1, 46001.0, false, {}, {}, {}});
    const NodeResource r = ComputeNodeResource(data_, point_);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_DOUBLE_EQ(r.points[0].mileage, 100);  // kept in ascending mileage
    EXPECT_EQ(r.points[0].label, "09.12.25");
    EXPECT_DOUBLE_EQ(r.limit, 140);
    EXPECT_NEAR(r.fit.b, 1, 1e-9);
    EXPECT_NEAR(r.predicted, 220, 1e-6);
    EXPECT_TRUE(r.linesShown);
    EXPECT_NEAR(r.prediction.x1, 100, 1e-9);
    EXPECT_NEAR(r.prediction.y2, 140, 1e-6);
    // The remainder is counted from the last mileage, not the first: 220 - 110 = 110.
    EXPECT_EQ(r.remaining, 110);
    EXPECT_EQ(r.residualText, "110 thous. km");
}

TEST_F(NodeResourceDb, OneMeasurementGivesAZeroLengthPrediction) {
    Bearing(46000, 25);
    Mileage(46000, 100);
    const NodeResource r = ComputeNodeResource(data_, point_);
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.fit.a, 0);
    EXPECT_EQ(r.fit.b, 0);
    // One point gives no slope, so the forecast falls back to the mileage of that measurement and
    // the remainder is 100 - 100 = 0.
    EXPECT_DOUBLE_EQ(r.predicted, 100);
    EXPECT_DOUBLE_EQ(r.prediction.x1, 100);
    EXPECT_DOUBLE_EQ(r.prediction.x2, 100);
    EXPECT_DOUBLE_EQ(r.prediction.y1, 0);
    EXPECT_DOUBLE_EQ(r.prediction.y2, 0);
    EXPECT_EQ(r.residualText, "0 thous. km");
}

TEST_F(NodeResourceDb, FallingLevelBelowTheLimitHasNoForecast) {
    // 130 dB falling 1 dB per thousand km met 140 at -10 thousand km.
    Bearing(46000, 30);
    Bearing(46010, 20);
    Mileage(46000, 100);
    Mileage(46010, 110);
    const NodeResource r = ComputeNodeResource(data_, point_);
    EXPECT_LT(r.fit.b, 0);
    EXPECT_DOUBLE_EQ(r.predicted, 0);  // the negative prediction
    EXPECT_EQ(r.residualText, "forecast unavailatble (decreasing dBm level)");
}

TEST_F(NodeResourceDb, AMissingMileageRemovesTheLines) {
    Bearing(46000, 20);
    Bearing(46010, 30);
    Mileage(46000, 100);
    Mileage(46010, 110);
    Mileage(46020, 120);
    // Logged for another locomotive only.
    storage::Statement st(storage::RawSql(data_), "INSERT INTO ElVozWorkOut (ID, DATE, WorkOut) VALUES (?, ?, ?)");
    st.BindInt(1, locomotive_ + 100).BindDouble(2, 46030).BindDouble(3, 130).Run();
    Bearing(46030, 40);
    const NodeResource r = ComputeNodeResource(data_, point_);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_TRUE(r.mileageMissing);
    // The reading of day 46030 has no mileage for this locomotive. It stays in the list with 0,
    // which sorts it to the front, and the 120 logged on day 46020 is not carried over to it.
    EXPECT_DOUBLE_EQ(r.points[0].mileage, 0);
    EXPECT_FALSE(r.linesShown);
    EXPECT_EQ(r.residualText, "Data about run is absent");
}

TEST_F(NodeResourceDb, TheLimitIsThePointsOwnThirdDbmThresholdElse140) {
    EXPECT_DOUBLE_EQ(PointDbmLimit(data_, point_), 140);  // no level row
    LevelType(1, 0, "default", std::array<double, 3>{10, 20, 77});
    EXPECT_DOUBLE_EQ(PointDbmLimit(data_, point_), 140);  // type 1 is not the point's own
    // A third threshold of 0 counts as not set, so the limit stays 140 even once the point has a
    // level row.
    LevelType(5, 1, "zero", std::array<double, 3>{10, 20, 0});
    PointLevelRow(point_, 5);
    EXPECT_DOUBLE_EQ(PointDbmLimit(data_, point_), 140);
    const std::int64_t other = storage::CreateNode(data_, kLevelPoint, "Other", 1);
    LevelType(6, 2, "own", std::array<double, 3>{10, 20, 90});
    PointLevelRow(other, 6);
    EXPECT_DOUBLE_EQ(PointDbmLimit(data_, other), 90);
}

}  // namespace
}  // namespace vmx::trends
