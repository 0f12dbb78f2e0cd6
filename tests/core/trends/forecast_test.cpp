#include <gtest/gtest.h>

#include <vector>

#include "trends/forecast.h"

namespace vmx::trends {
namespace {

TEST(Forecast, FitsTheLeastSquaresLine) {
    // Day counts of a real season: the line must keep its digits over a spread of days.
    const std::vector<DatedValue> values = {{46000, 1}, {46010, 2.1}, {46020, 2.9}, {46030, 4}};
    const Line line = FitLine(values);
    EXPECT_NEAR(line.b, 0.098, 1e-12);
    EXPECT_NEAR(line.At(46015), 2.5, 1e-9);
    // Every value on one date leaves no slope: both coefficients are 0.
    const std::vector<DatedValue> oneDate = {{46000, 1}, {46000, 3}};
    EXPECT_EQ(FitLine(oneDate).a, 0);
    EXPECT_EQ(FitLine(oneDate).b, 0);
}

TEST(Forecast, CrossingDatesAndWhatTheChartDraws) {
    // Rising from 2 by 1 a day: the lower limit 0 was crossed two days before the first date, the
    // upper limit 10 is reached on day 8; the lines run from the first date to the later crossing.
    const std::vector<DatedValue> rising = {{46002, 4}, {46000, 2}, {46001, 3}};
    const Forecast f = ForecastCrossing(rising, 0, 10);
    EXPECT_NEAR(*f.lowerCrossing, 45998, 1e-6);
    EXPECT_NEAR(*f.upperCrossing, 46008, 1e-6);
    EXPECT_DOUBLE_EQ(f.trend.x1, 46002);  // the first date as given, not the earliest
    EXPECT_NEAR(f.trend.y1, 4, 1e-9);
    EXPECT_NEAR(f.trend.x2, 46008, 1e-6);
    EXPECT_NEAR(f.trend.y2, 10, 1e-6);
    EXPECT_DOUBLE_EQ(f.lower.y1, 0);
    EXPECT_NEAR(f.upper.x2, 46008, 1e-6);

    // Already above the upper limit and rising: both crossings lie in the past, and the lines end
    // at the later one, before the first date.
    const std::vector<DatedValue> above = {{46000, 12}, {46010, 14}};
    const Forecast past = ForecastCrossing(above, 0, 10);
    EXPECT_LT(*past.upperCrossing, 46000);
    EXPECT_NEAR(*past.upperCrossing, 45990, 1e-6);
    EXPECT_NEAR(past.trend.x2, 45990, 1e-6);

    // Falling: the lower limit is the later crossing.
    const std::vector<DatedValue> falling = {{46000, 8}, {46004, 4}};
    EXPECT_NEAR(ForecastCrossing(falling, 0, 10).trend.x2, 46008, 1e-6);
}

TEST(Forecast, ValuesThatDoNotChangeGiveAFlatTrendBetweenFirstAndLastDate) {
    // 0.1 sums with rounding; the line must still be flat, not a crossing in a far future.
    const std::vector<DatedValue> flat = {{46000.25, 0.1}, {46003.5, 0.1}, {46030.125, 0.1}};
    const Forecast f = ForecastCrossing(flat, 0, 10);
    EXPECT_EQ(f.line.b, 0);
    EXPECT_FALSE(f.lowerCrossing);
    EXPECT_FALSE(f.upperCrossing);
    EXPECT_DOUBLE_EQ(f.trend.x1, 46000.25);
    EXPECT_DOUBLE_EQ(f.trend.x2, 46030.125);
    EXPECT_NEAR(f.trend.y1, 0.1, 1e-15);
    EXPECT_NEAR(f.trend.y2, 0.1, 1e-15);
    EXPECT_DOUBLE_EQ(f.upper.x2, 46030.125);
    EXPECT_DOUBLE_EQ(f.upper.y1, 10);
}

}  // namespace
}  // namespace vmx::trends
