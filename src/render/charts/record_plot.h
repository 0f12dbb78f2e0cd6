#pragma once
// Drawing a record's chart on a QCustomPlot: the fourteen series of the record chart with their
// captions and colours, the axes (linear or logarithmic, the dB rule) and the title. The values
// come from the core's chart model; this layer only decides how they look.
#include <QColor>
#include <QLocale>

#include "records/chart_model.h"

class QCustomPlot;
class QCPAbstractPlottable;

namespace vmx::records {
struct TNodeData;
}

namespace vmx::charts {

// The colour a series is drawn in.
QColor SeriesColor(int index);

// How tick labels write numbers: the decimal separator of the language the window shows or the
// report prints (base::DisplayLocale), never digit grouping ("5,000" would read as five in one
// language and five thousand in the other). The same in the window and the command line.
QLocale ChartLocale();

// Gives `plot` the fourteen series (by index, see records::ChartSeries), the axes and the title
// line once; later calls change nothing.
void SetUpChart(QCustomPlot& plot);
// The plottable of series `index`, nullptr when out of range or the chart is not set up.
QCPAbstractPlottable* Series(QCustomPlot& plot, int index);

// Empties every series (with the window's items over them) and the titles; axes back to linear.
void ClearChart(QCustomPlot& plot);

// Draws `rec` on `plot` with its values in quantity `mode`, in dB when asked (the left axis then
// starts at 0 with a tick every 10 dB); FFT lines take the root of the sum of squares with their
// neighbours when `threeLineValues`. Returns the drawn chart; an empty one (and an empty plot) for
// kinds without a chart and records without points.
records::RecordChart DrawRecord(const records::TNodeData& rec, QCustomPlot& plot, int mode, bool dB,
                                bool threeLineValues);

// Shows these ranges without redrawing the series.
void ShowRanges(QCustomPlot& plot, records::AxisRange x, records::AxisRange y);

}  // namespace vmx::charts
