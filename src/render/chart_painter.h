#pragma once
// Drawing report artwork with QPainter: charts (one entry point, so the chart layer can take it
// over in one place) and the vector drawings computed by the report content.
#include <QPainter>
#include <QRectF>
#include <functional>

#include "reports/document.h"

namespace vmx::render {

// Draws `chart` into `rect` (painter units are millimetres) on a white background. A record's
// chart goes to the record chart painter when one is set and draws it.
void DrawChart(QPainter& painter, const QRectF& rect, const reports::Chart& chart);

// Draws a chart that carries its record (Chart::recordView) into a rectangle in millimetres;
// false when it cannot (then the chart is drawn from its series here). The chart layer sets one,
// so that printed charts look like the windows' charts.
using RecordChartPainter = std::function<bool(QPainter&, const QRectF&, const reports::Chart&)>;
void SetRecordChartPainter(RecordChartPainter painter);

// Draws a drawing's shapes into `rect`, scaled from its own size. A raster drawing is drawn three
// times larger into an image and reduced by averaging 3 x 3 pixel blocks, at `dpi` at most 300,
// unless it is `printing` and the drawing asks for vectors in print.
void DrawDrawing(QPainter& painter, const QRectF& rect, const reports::Drawing& drawing, double dpi,
                 bool printing = false);

// A font of `points` size for painters whose unit is a millimetre (see TextPainter).
QFont ReportFont(double points, bool bold = false);
// Text measured and drawn in millimetre units: fonts are pixel-sized in tenths of a millimetre so
// that glyph metrics do not depend on the device.
double TextWidth(const QFont& font, const QString& text);
void DrawText(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font);

}  // namespace vmx::render
