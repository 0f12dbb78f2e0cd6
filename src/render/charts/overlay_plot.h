#pragma once
// The graph window's items on a record chart: vertical lines (phases, linear-mask and defect
// lines), mask and middle-line curves, coloured markers, the cursor cross and user marks, X in
// orders, the legend and the grid. Set up with SetUpChart; DrawRecord and ClearChart empty them.
#include <QColor>
#include <QString>
#include <span>
#include <vector>

#include "graphs/overlays.h"
#include "graphs/spectrum_view.h"
#include "records/chart_model.h"

class QCustomPlot;

namespace vmx::charts {

QColor ToQColor(diagnostics::LineColour c);

// Vertical lines across the left axis on series `series` (phases 7, linear mask 10, its preview
// 11), each in its own colour, replacing the lines the series had.
void SetVerticalLines(QCustomPlot& plot, int series, std::span<const graphs::OverlayLine> lines);
// The same lines in the series' own colour.
void SetVerticalLines(QCustomPlot& plot, int series, std::span<const double> xs);
// Points of a curve series (mask 8, mask preview 9, middle line 12), replacing what it had.
void SetSeriesPoints(QCustomPlot& plot, int series, std::span<const records::ChartPoint> points);

// Harmonic, subharmonic and sideband markers (series 6): a filled dot each in its colour.
void SetMarkers(QCustomPlot& plot, std::span<const graphs::MarkerPoint> markers);

// The cursor cross (series 5): a yellow vertical line at x across the left axis and a navy
// horizontal line at y from minX to maxX.
void SetCursorCross(QCustomPlot& plot, double x, double y, double minX, double maxX);
// The value label at the cursor point (the "Hint" button): `text` above (x, y) on the cursor
// layer; hidden when `shown` is false.
void SetCursorLabel(QCustomPlot& plot, bool shown, double x, double y, const QString& text);
void ClearCursorCross(QCustomPlot& plot);

// User marks (series 13): fuchsia points labelled with their X as "0.#####".
void SetUserMarks(QCustomPlot& plot, std::span<const records::ChartPoint> marks);

// Whether a series shows anything (points or items).
bool SeriesShown(QCustomPlot& plot, int series);

// Bottom-axis labels in orders of the rotation frequency (X / (rpm / 60) as "0.###", ticks at
// round orders); rpm 0 or below goes back to Hz. A logarithmic axis keeps its labels. DrawRecord
// sets Hz labels again.
void ShowOrders(QCustomPlot& plot, double rpm);
// The legend, listing the series that show something.
void ShowLegend(QCustomPlot& plot, bool on);
// A dotted grid on both axes, or none.
void ShowGrid(QCustomPlot& plot, bool on);

// Removes every item the functions above placed.
void ClearOverlayItems(QCustomPlot& plot);

}  // namespace vmx::charts
