#pragma once
// A record's chart as data, the same for the screen, print and the command line: which series
// shows it and their points, the axes (linear or logarithmic, ranges, titles), and the rules an
// axis follows when zoomed.
#include <array>
#include <span>
#include <string>
#include <vector>

namespace vmx::records {

struct TNodeData;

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
// The distance between axis labels over `range`: the smallest 1, 2 or 5 times a power of ten
// that cuts it into at most `steps` steps (a zoomed range of 16.67..83.33 is labelled 20, 30, ...
// 80, not at its fifths).
double NiceTickStep(AxisRange range, int steps = 8);
// The range that shows these values: from 0 (or the smallest value when it is negative) to the
// largest, with a small margin above; never empty.
AxisRange AutoRange(std::span<const double> values, bool fromZero);

// X labels: "0.#" in Hz.
std::string AxisLabelText(double x);
// The bottom-axis title: "t" for time signals, "f" otherwise.
std::string BottomAxisTitle(int kind);

struct ChartPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct RecordChart {
    int kind = 0;
    int mainSeries = -1;   // -1: nothing to draw
    bool logX = false;     // octave steps: a logarithmic frequency axis (no point at x <= 0)
    bool dB = false;       // the values are levels in dB (a time signal never is)
    std::array<std::vector<ChartPoint>, kChartSeriesCount> series;
    AxisRange x;           // the ranges that show every point
    AxisRange y;
    std::string leftTitle;    // "dB" or the quantity's unit
    std::string bottomTitle;  // "t" or "f"
    std::string title;        // the record's path
    bool Empty() const { return mainSeries < 0; }
};

// The chart of `rec` with its values in `quantity` (time signals keep their own), in dB when
// asked; FFT lines take the root of the sum of squares with their neighbours when
// `threeLineValues`. Empty for templates, kinds without a chart and records without points.
RecordChart BuildRecordChart(const TNodeData& rec, int quantity, bool dB, bool threeLineValues);

}  // namespace vmx::records
