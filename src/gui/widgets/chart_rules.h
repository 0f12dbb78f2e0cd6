#pragma once
// The preview chart's rules without the chart: which series shows a record, the zoom steps and
// the limits an axis keeps after zooming, the automatic ranges and the axis texts.
#include <span>
#include <string>

namespace vmx::gui {

// Series of the record chart by index.
enum ChartSeries {
    SeriesOctave = 0,
    SeriesFft = 1,
    SeriesSignal = 2,
    SeriesApfcAmplitude = 3,
    SeriesApfcPhase = 4,
    SeriesCursor = 5,
    SeriesMarkers = 6,
    SeriesPhases = 7,
    SeriesMask = 8,
    SeriesMaskPreview = 9,
    SeriesLinearMask = 10,
    SeriesLinearMaskPreview = 11,
    SeriesMiddleLine = 12,
    SeriesUserMarks = 13,
    kChartSeriesCount = 14,
};

// The series that shows a record of this kind; -1 for kinds the chart does not show.
int MainSeriesIndex(int kind);
// The caption of a series in the active language ("" for the user marks).
std::string SeriesCaption(int index);

struct AxisRange {
    double min = 0;
    double max = 1;
    bool operator==(const AxisRange&) const = default;
};

// Zooming to `percent` (120 in, 80 out) around the middle of the range; logarithmic axes zoom
// in their logarithm.
AxisRange ZoomedRange(AxisRange range, double percent, bool logarithmic);
// What an axis keeps after any zoom: a span below 0.001 grows to 0.001 and a negative minimum is
// raised to 0 unless `allowNegative` (the left axis of time signals).
AxisRange AfterZoom(AxisRange range, bool allowNegative);
// The range that shows these values: from 0 (or the smallest value when it is negative) to the
// largest, with a small margin above; never empty.
AxisRange AutoRange(std::span<const double> values, bool fromZero);

// X labels: "0.#" in Hz.
std::string AxisLabelText(double x);
// The bottom-axis title: "t" for time signals, "f" otherwise.
std::string BottomAxisTitle(int kind);

}  // namespace vmx::gui
