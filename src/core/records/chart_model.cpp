/*
 * Builds a record's chart as plain data and holds the arithmetic for its axes. BuildRecordChart
 * picks the main series from the record kind, gathers points through one helper that also collects
 * the y values, then derives both ranges from what was gathered. The zoom, limit and tick
 * functions work on ranges alone and keep no state.
 */
#include "records/chart_model.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/node_data.h"

namespace vmx::records {

namespace {

std::span<const double> QuantityValues(const TNodeData& rec, int quantity) {
    switch (quantity) {
        case QuantityV: return rec.V;
        case QuantityS: return rec.S;
        default: return rec.A;
    }
}

// The point count is a stored number that need not match the arrays, so the result is the smallest
// of it and the given lengths; a negative count becomes 0.
std::size_t PointsOf(const TNodeData& rec, std::initializer_list<std::size_t> sizes) {
    std::size_t n = static_cast<std::size_t>(std::max(rec.PointCount, 0));
    for (auto s : sizes) n = std::min(n, s);
    return n;
}

}  // namespace

int MainSeriesIndex(int kind) {
    switch (kind) {
        case DataKindOctave: return SeriesOctave;
        case DataKindFft: return SeriesFft;
        case DataKindSignal: return SeriesSignal;
        case DataKindApfc: return SeriesApfcAmplitude;
        default: return -1;
    }
}

std::string SeriesCaption(int index) {
    if (index < 0 || index >= SeriesUserMarks) return {};
    return app::Tr("strSeries" + std::to_string(index));
}

AxisRange ZoomedRange(AxisRange range, double percent, bool logarithmic) {
    if (percent <= 0) return range;
    // At 200 percent the factor is 0.5, so a linear 0..100 becomes 25..75. A logarithmic 10..1000
    // has its middle at exponent 2 and its half width cut from 1 to 0.5, giving about 31.6..316.
    const double factor = 100.0 / percent;
    // A range touching zero or below has no logarithm and is zoomed linearly instead.
    if (logarithmic && range.min > 0 && range.max > 0) {
        const double lo = std::log10(range.min), hi = std::log10(range.max);
        const double mid = (lo + hi) / 2, half = (hi - lo) / 2 * factor;
        return {std::pow(10.0, mid - half), std::pow(10.0, mid + half)};
    }
    const double mid = (range.min + range.max) / 2, half = (range.max - range.min) / 2 * factor;
    return {mid - half, mid + half};
}

AxisRange AfterZoom(AxisRange range, bool allowNegative) {
    if (range.max - range.min < 0.001) range.max = range.min + 0.001;
    if (!allowNegative && range.min < 0) {
        // Raising the minimum can leave the maximum below it, so the maximum is checked again:
        // -5..-1 becomes 0..0.001.
        range.min = 0;
        if (range.max < 0.001) range.max = 0.001;
    }
    return range;
}

double NiceTickStep(AxisRange range, int steps) {
    const double span = range.max - range.min;
    // Written as a negation so that a NaN span is caught too, along with empty and reversed
    // ranges.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(steps, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        // The small tolerance keeps rounding in the power from skipping a step that fits exactly.
        // For 0..100 in 8 steps, raw is 12.5 and power 10; 10 is too small, so the step is 20.
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
}

AxisRange AutoRange(std::span<const double> values, bool fromZero) {
    double lo = 0, hi = 0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        // The first finite value seeds both ends; starting from 0 would pull 0 into ranges that
        // should not contain it.
        if (!any) lo = hi = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    if (!any) return {0, 1};
    if (fromZero) lo = std::min(lo, 0.0);
    const double span = hi - lo;
    // Equal values still need a visible span: a lone 3 gives 2.5..3.5, or 0..3.15 when the range
    // starts from zero.
    if (span <= 0) return {lo - 0.5, hi + 0.5};
    // The lower margin is added only below zero, so an axis starting at 0 stays there: -10..10
    // becomes -11..11, while 0..10 becomes 0..10.5.
    return {lo < 0 ? lo - span * 0.05 : lo, hi + span * 0.05};
}

std::string AxisLabelText(double x) { return base::ShownPicture("0.#", x); }

std::string BottomAxisTitle(int kind) { return kind == DataKindSignal ? "t" : "f"; }

RecordChart BuildRecordChart(const TNodeData& rec, int quantity, bool dB, bool threeLineValues) {
    RecordChart chart;
    const int kind = rec.DataKind;
    const int main = MainSeriesIndex(kind);
    if (main < 0 || rec.IsTemplate) return chart;

    std::vector<double> ys;
    auto add = [&](int series, double x, double y) {
        // Infinite or NaN coordinates are dropped before they can reach the points or the axis
        // ranges.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        chart.series[static_cast<std::size_t>(series)].push_back({x, y});
        ys.push_back(y);
    };
    bool logX = false;
    switch (kind) {
        case DataKindOctave: {
            // Octave records are bounded by their two arrays alone; PointCount plays no part here.
            const std::size_t n = std::min(rec.X.size(), rec.OctaveValues.size());
            for (std::size_t i = 0; i < n; ++i) add(SeriesOctave, rec.X[i], ToDb(quantity, dB, rec.OctaveValues[i]));
            logX = true;
            break;
        }
        case DataKindFft: {
            const auto values = QuantityValues(rec, quantity);
            // Only the displayed lines: those past round(N / 100) * 100 carry no frequency.
            const std::size_t shown = static_cast<std::size_t>(std::max(DisplayedLines(rec.PointCount), 0));
            const std::size_t n = std::min({shown, PointsOf(rec, {rec.X.size(), values.size()})});
            for (std::size_t i = 0; i < n; ++i)
                add(SeriesFft, rec.X[i],
                    BandLevel(values, static_cast<int>(i) + 1, static_cast<int>(std::min(n, values.size())), quantity, dB,
                              threeLineValues));
            break;
        }
        case DataKindSignal: {
            // A time signal is shown in its own quantity, unconverted.
            const auto values = QuantityValues(rec, rec.Quantity);
            const std::size_t n = PointsOf(rec, {rec.X.size(), values.size()});
            for (std::size_t i = 0; i < n; ++i) add(SeriesSignal, rec.X[i], values[i]);
            break;
        }
        case DataKindApfc: {
            const std::size_t n = PointsOf(rec, {rec.X.size(), rec.A.size(), rec.S.size()});
            double maxAmp = 0, maxPhase = 0;
            // The scale must be known before any phase is added, hence two passes. With a largest
            // amplitude of 20 and a largest phase of 180, k is 1/9 and a phase of 90 is drawn at
            // 10.
            for (std::size_t i = 0; i < n; ++i) {
                maxAmp = std::max(maxAmp, ToDb(QuantityA, dB, rec.A[i]));
                maxPhase = std::max(maxPhase, rec.S[i]);
            }
            // The phase shares the left axis with the amplitude.
            const double k = maxPhase == 0 ? 1.0 : maxAmp / maxPhase;
            for (std::size_t i = 0; i < n; ++i) {
                add(SeriesApfcAmplitude, rec.X[i], ToDb(QuantityA, dB, rec.A[i]));
                add(SeriesApfcPhase, rec.X[i], rec.S[i] * k);
            }
            logX = rec.StepLength != 0;  // octave steps: a logarithmic frequency scale
            break;
        }
        default: break;
    }
    if (chart.series[static_cast<std::size_t>(main)].empty()) return RecordChart{};

    if (logX) {
        // A logarithmic axis cannot show x <= 0.
        for (auto& s : chart.series) std::erase_if(s, [](const ChartPoint& p) { return p.x <= 0; });
    }
    double xmin = 0, xmax = 0;
    bool first = true;
    for (const auto& s : chart.series) {
        for (const ChartPoint& p : s) {
            if (first) xmin = xmax = p.x;
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            first = false;
        }
    }
    // Dropping points at x <= 0 may have removed everything, so emptiness is tested again after
    // the filter.
    if (first) return RecordChart{};
    // A single x still needs a width: 50 gives 50..100 on a logarithmic axis and 50..51 on a
    // linear one.
    if (xmax <= xmin) xmax = xmin + (logX ? xmin : 1.0);

    // Filled in only after the early returns, so a chart without points keeps mainSeries at -1 and
    // Empty() holds.
    chart.kind = kind;
    chart.mainSeries = main;
    chart.logX = logX;
    chart.x = {xmin, xmax};
    chart.dB = dB && kind != DataKindSignal;
    // Levels in dB and time signals may lie far from zero or below it, so only the other charts
    // are made to include zero.
    chart.y = AutoRange(ys, kind != DataKindSignal && !chart.dB);
    chart.leftTitle = chart.dB ? "dB" : QuantityName(kind == DataKindSignal ? rec.Quantity : quantity);
    chart.bottomTitle = BottomAxisTitle(kind);
    chart.title = rec.Path;
    return chart;
}

}  // namespace vmx::records
