#pragma once
// The spectrum stack drawn on a QCustomPlot as a projected waterfall: each spectrum a ribbon
// filled with the background so that it hides what lies behind it, drawn from the back to the
// front; the cursor a line through every shown spectrum; frequency and amplitude scales along
// the front spectrum; the legend of the spectra. No OpenGL: it prints and saves like any chart.
#include <QColor>

#include "trends/projection.h"
#include "trends/stack.h"

class QCustomPlot;

namespace vmx::charts {

// The colour of spectrum i: maroon, green, olive, black, navy, purple, teal, red, lime, yellow,
// blue, fuchsia, aqua, white, white, then again.
QColor StackColour(std::size_t i);

// Replaces what `plot` shows with the stack as `camera` sees it in a chart of the plot's size.
void DrawStack(QCustomPlot& plot, const trends::StackView& view, const trends::StackCamera& camera);
// Only the cursor again, on a layer of its own: a cursor step repaints that layer alone.
void DrawStackCursor(QCustomPlot& plot, const trends::StackView& view, const trends::StackCamera& camera);

// The projection DrawStack used for the plot's present size (mouse positions to frequencies).
trends::StackProjection StackProjectionOf(const QCustomPlot& plot, const trends::StackView& view,
                                          const trends::StackCamera& camera);

}  // namespace vmx::charts
