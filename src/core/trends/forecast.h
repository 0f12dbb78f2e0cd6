#pragma once
// The limit-crossing forecast: a straight line fitted by least squares to values over dates, and
// the dates at which it reaches a lower and an upper limit.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphs/graph_cursor.h"
#include "trends/stack.h"

namespace vmx::trends {

// y = a + b x.
struct Line {
    double a = 0;
    double b = 0;
    double At(double x) const { return a + b * x; }
};

// The least-squares line through the pairs; a = b = 0 when every x is the same (or none is given).
Line FitLine(std::span<const DatedValue> values);

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Forecast {
    Line line;
    // The dates at which the line reaches each limit; none for a flat line.
    std::optional<double> lowerCrossing, upperCrossing;
    // What the chart draws: the fitted line and the two limits, from the first date to the later
    // crossing (a flat line: to the last date).
    Segment trend, lower, upper;
};

// The forecast of the values (in the order given) against the limits.
Forecast ForecastCrossing(std::span<const DatedValue> values, double lowerLimit, double upperLimit);

// The forecast window without pixels: a cursor over the values (dates read "dd.mm.yyyy") and the
// forecast against the limits, 0 and 10 until set.
class ForecastView final : public graphs::GraphCursor {
public:
    explicit ForecastView(std::vector<DatedValue> values);

    const std::vector<DatedValue>& Values() const { return values_; }
    double Lower() const { return lower_; }
    double Upper() const { return upper_; }
    void SetLimits(double lower, double upper);
    const Forecast& Result() const { return forecast_; }

    std::string XText(double x) const override;

protected:
    double XAt(int i) const override;
    double YAt(int i) const override;

private:
    std::vector<DatedValue> values_;
    double lower_ = 0, upper_ = 10;
    Forecast forecast_;
};

}  // namespace vmx::trends
