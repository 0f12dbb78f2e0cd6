/*
 * Pure calculations behind the preview chart; nothing is stored between calls. A zoom step passes
 * a range first through ZoomedRange, which scales it about its middle, and then through AfterZoom,
 * which repairs a span or a minimum the axis may not keep.
 */
#include "chart_rules.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "base/number_format.h"
#include "records/kinds.h"

namespace vmx::gui {

using namespace vmx::records;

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
    // The percentage is a magnification, so the span scales by its inverse: 120 turns 0..100 into
    // about 8.3..91.7.
    const double factor = 100.0 / percent;
    // Equal steps on both sides need the exponents: 10..1000 at 80 % goes from 1..3 to 0.75..3.25,
    // about 5.6..1778. A limit at or below zero has no logarithm, so such a range is zoomed
    // linearly.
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
        // Raising the minimum can pass the maximum, hence the second test: -2..-1 becomes
        // 0..0.001.
        range.min = 0;
        if (range.max < 0.001) range.max = 0.001;
    }
    return range;
}

AxisRange AutoRange(std::span<const double> values, bool fromZero) {
    double lo = 0, hi = 0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        // The first finite value seeds both limits; otherwise the initial 0 would always be part
        // of the range.
        if (!any) lo = hi = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    if (!any) return {0, 1};
    if (fromZero) lo = std::min(lo, 0.0);
    const double span = hi - lo;
    // Equal values leave no span to take a margin from: a lone 5 gives 4.5..5.5, or 0..5.25 with
    // `fromZero`.
    if (span <= 0) return {lo - 0.5, hi + 0.5};
    return {lo < 0 ? lo - span * 0.05 : lo, hi + span * 0.05};
}

std::string AxisLabelText(double x) { return base::FormatPicture("0.#", x); }

std::string BottomAxisTitle(int kind) { return kind == DataKindSignal ? "t" : "f"; }

}  // namespace vmx::gui
