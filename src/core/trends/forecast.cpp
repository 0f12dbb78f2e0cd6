/*
 * Fits a straight line to dated values and works out when it meets a lower and an upper limit.
 * ForecastCrossing calls FitLine, solves the line for both limits and prepares the segments to
 * draw. ForecastView owns the values, sets the cursor's ranges from them once, and runs the
 * forecast again whenever the limits change.
 */
#include "trends/forecast.h"

#include <algorithm>
#include <cmath>

#include "base/date_time.h"

namespace vmx::trends {

Line FitLine(std::span<const DatedValue> values) {
    const auto n = static_cast<double>(values.size());
    if (values.empty()) return {};
    // Centred sums: dates are day counts near 46000, and the textbook sums of x² lose every digit
    // of a spread of a few days.
    double mx = 0, my = 0;
    for (const DatedValue& v : values) {
        mx += v.date;
        my += v.value;
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0, scale = 0;
    double lo = values.front().date, hi = lo;
    for (const DatedValue& v : values) {
        sxx += (v.date - mx) * (v.date - mx);
        sxy += (v.date - mx) * (v.value - my);
        scale = std::max(scale, std::abs(v.value));
        lo = std::min(lo, v.date);
        hi = std::max(hi, v.date);
    }
    // A single value has no spread in dates, so no slope can be divided out; the result is the
    // zero line, not the mean.
    if (sxx == 0) return {};
    const double b = sxy / sxx;
    // Rounding must not turn values that do not change into a slope reaching a limit in
    // millennia.
    if (std::abs(b) * (hi - lo) <= 1e-12 * scale) return {my, 0};
    // Moves the centred line back to date zero. Dates 10, 12, 14 with values 1, 2, 3 give means 12
    // and 2, b = 4 / 8 = 0.5 and a = 2 - 6 = -4.
    return {my - b * mx, b};
}

Forecast ForecastCrossing(std::span<const DatedValue> values, double lowerLimit, double upperLimit) {
    Forecast f;
    if (values.empty()) return f;
    f.line = FitLine(values);
    const double first = values.front().date;
    double end = values.back().date;
    if (f.line.b != 0) {
        // Solves a + b x = limit. With a = -4, b = 0.5 and limits 0 and 10 the crossings are 8 and
        // 28, so the segments end at 28. A crossing may lie before the first date, as 8 does when
        // the dates start at 10.
        f.lowerCrossing = (lowerLimit - f.line.a) / f.line.b;
        f.upperCrossing = (upperLimit - f.line.a) / f.line.b;
        end = std::max(*f.lowerCrossing, *f.upperCrossing);
    }
    f.trend = {first, f.line.At(first), end, f.line.At(end)};
    f.lower = {first, lowerLimit, end, lowerLimit};
    f.upper = {first, upperLimit, end, upperLimit};
    return f;
}

ForecastView::ForecastView(std::vector<DatedValue> values) : values_(std::move(values)) {
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // Starting from the first value keeps the initial 0 out of the range of a series that lies
        // wholly above or below it.
        lo = i == 0 ? values_[i].value : std::min(lo, values_[i].value);
        hi = i == 0 ? values_[i].value : std::max(hi, values_[i].value);
    }
    SetMinY(lo);
    SetMaxY(hi);
    if (!values_.empty()) {
        // The dates are searched because the values need not arrive in date order.
        const auto [first, last] = std::minmax_element(values_.begin(), values_.end(),
                                                       [](const DatedValue& a, const DatedValue& b) { return a.date < b.date; });
        SetMinX(first->date);
        SetMaxX(last->date);
    }
    SetPointCount(static_cast<int>(values_.size()));
    SetLimits(lower_, upper_);
}

void ForecastView::SetLimits(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
    // The new forecast is stored before the change is announced, so a reader reacting to it gets
    // the figures for the new limits.
    forecast_ = ForecastCrossing(values_, lower, upper);
    Changed(graphs::ChangedData);
}

// No range chosen yet reads empty, not as the first day of the calendar.
std::string ForecastView::XText(double x) const {
    return x == 0 ? std::string() : base::FormatDayCount("dd.mm.yyyy", x);
}

double ForecastView::XAt(int i) const {
    // An index outside the values yields 0, which XText shows as empty text.
    return i >= 0 && static_cast<std::size_t>(i) < values_.size() ? values_[static_cast<std::size_t>(i)].date : 0;
}

double ForecastView::YAt(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < values_.size() ? values_[static_cast<std::size_t>(i)].value : 0;
}

}  // namespace vmx::trends
