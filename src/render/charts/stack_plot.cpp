/*
 * Draws a set of spectra as a stack in depth, doing the projection itself and using QCustomPlot as
 * a canvas whose coordinates are pixels. A full draw removes everything, paints the spectra from
 * back to front as white-filled ribbons, then adds the cursor and the scales. The cursor has a
 * layer of its own and can be redrawn alone, provided the view, the camera and the plot size are
 * those of the last full draw. Neither kind of drawing replots; that is left to the caller.
 */
#include "render/charts/stack_plot.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "records/kinds.h"
#include "render/charts/record_plot.h"

namespace vmx::charts {

namespace {

using trends::ScreenPoint;
using trends::StackPoint;

// Written as 0xRRGGBB. QColor ignores the alpha byte of a QRgb, so the zero there still gives
// opaque colours.
constexpr QRgb kStackColours[15] = {0x800000, 0x008000, 0x808000, 0x000000, 0x000080, 0x800080, 0x008080, 0xFF0000,
                                    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xFFFFFF};

// The base lies at 0 or lower: a minimum of 0.3 gives 0, one of -5 stays -5. Depth counts hidden
// spectra too, so hiding one does not make the box shallower.
trends::StackBox BoxOf(const trends::StackView& view) {
    trends::StackBox box;
    box.xMin = view.MinX();
    box.xMax = view.MaxX();
    box.yMin = std::min(0.0, view.MinY());
    box.yMax = view.MaxY();
    box.depth = static_cast<int>(view.Count());
    return box;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks over the range.
double NiceStep(double range, int count) {
    if (!(range > 0)) return 1;
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

// Many lines fall on one pixel column of a long spectrum: the lowest and highest of each
// column, in their order, draw the same outline.
QVector<QCPCurveData> Outline(const std::vector<ScreenPoint>& points) {
    QVector<QCPCurveData> out;
    // Only a first guess, as the vector grows when needed. The two extra places are for the base
    // points that DrawStack appends.
    out.reserve(static_cast<int>(std::min<std::size_t>(points.size(), 4096)) + 2);
    std::size_t i = 0;
    double t = 0;
    while (i < points.size()) {
        const double column = std::floor(points[i].x);
        std::size_t lo = i, hi = i, j = i;
        for (; j < points.size() && std::floor(points[j].x) == column; ++j) {
            if (points[j].y < points[lo].y) lo = j;
            if (points[j].y > points[hi].y) hi = j;
        }
        // Keeps the order in which the extremes occur: heights 40, 10, 25 in one column give 40
        // and then 10. A single point, or a column of equal heights, gives one point. As t counts
        // the points written, it ends equal to the size of the result, and DrawStack continues
        // from there.
        const std::size_t a = std::min(lo, hi), b = std::max(lo, hi);
        out.append(QCPCurveData(t++, points[a].x, points[a].y));
        if (b != a) out.append(QCPCurveData(t++, points[b].x, points[b].y));
        i = j;
    }
    return out;
}

// The position is in plot coordinates, which are pixels here because DrawStack sets the axis
// ranges to the plot's size. The alignment says which part of the text sits on the point. The plot
// owns the item, and the next DrawStack removes it.
QCPItemText* Label(QCustomPlot& plot, ScreenPoint at, const QString& text, Qt::Alignment alignment) {
    auto* label = new QCPItemText(&plot);
    label->setClipToAxisRect(false);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setCoords(at.x, at.y);
    label->setPositionAlignment(alignment);
    label->setText(text);
    label->setFont(QFont(plot.font().family(), 8));
    return label;
}

void Segment(QCustomPlot& plot, ScreenPoint a, ScreenPoint b, const QPen& pen) {
    auto* line = new QCPItemLine(&plot);
    line->setClipToAxisRect(false);
    line->start->setCoords(a.x, a.y);
    line->end->setCoords(b.x, b.y);
    line->setPen(pen);
}

constexpr const char* kCursorLayer = "stackCursor";
// DrawStackCursor finds the old cursor by this exact name, so no spectrum curve may carry it.
constexpr const char* kCursorName = "TrendSeriesCursor1";

}  // namespace

// Colours repeat after fifteen spectra, so index 15 has the colour of index 0.
QColor StackColour(std::size_t i) { return QColor(kStackColours[i % 15]); }

// Matches what DrawStack used as long as the plot's size, the view and the camera are unchanged;
// build it anew after a change to any of them.
trends::StackProjection StackProjectionOf(const QCustomPlot& plot, const trends::StackView& view,
                                          const trends::StackCamera& camera) {
    return trends::StackProjection(camera, BoxOf(view), plot.width(), plot.height());
}

void DrawStack(QCustomPlot& plot, const trends::StackView& view, const trends::StackCamera& camera) {
    // Takes the old cursor curve away as well, and its replacement is added further down.
    plot.clearPlottables();
    plot.clearItems();
    plot.setLocale(ChartLocale());
    // The axis rect is the whole plot, in pixels with Y down: the projection's own coordinates,
    // so that any picture size scales the whole drawing.
    const double w = std::max(plot.width(), 1), h = std::max(plot.height(), 1);
    plot.plotLayout()->setMargins(QMargins(0, 0, 0, 0));
    // Automatic margins have to be off, or the layout would work out its own at the next replot
    // and shift the drawing away from pixel coordinates.
    plot.axisRect()->setAutoMargins(QCP::msNone);
    plot.axisRect()->setMargins(QMargins(0, 0, 0, 0));
    // The built-in axes would show pixels, so they are hidden and the scales are drawn as items.
    for (QCPAxis* axis : plot.axisRect()->axes()) axis->setVisible(false);
    plot.xAxis->setRange(0, w);
    plot.yAxis->setRange(0, h);
    plot.yAxis->setRangeReversed(true);

    const trends::StackBox box = BoxOf(view);
    const trends::StackProjection projection(camera, box, w, h);

    // Back to front: a nearer ribbon covers the lines behind it.
    std::vector<std::size_t> order;
    for (std::size_t s = 0; s < view.Count(); ++s)
        if (view.Active(s) && !view.Points(s).empty()) order.push_back(s);
    // Curves on one layer are painted in the order they are created, so the farthest must come
    // first. The stable sort keeps spectra at equal distance in index order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return projection.Distance(view.Z(a)) > projection.Distance(view.Z(b));
    });
    std::vector<ScreenPoint> screen;
    for (const std::size_t s : order) {
        const auto& points = view.Points(s);
        const double z = view.Z(s);
        screen.clear();
        screen.reserve(points.size() + 2);
        for (const StackPoint& p : points) screen.push_back(projection.Project(p.x, p.y, z));
        QVector<QCPCurveData> outline = Outline(screen);
        // Closed along the spectrum's base so that the fill hides what is behind.
        const ScreenPoint last = projection.Project(points.back().x, box.yMin, z);
        const ScreenPoint first = projection.Project(points.front().x, box.yMin, z);
        // The outline ends at its last point, so the base is joined there first and then followed
        // back to the start. The other order would make the sides cross and spoil the fill.
        outline.append(QCPCurveData(outline.size(), last.x, last.y));
        outline.append(QCPCurveData(outline.size(), first.x, first.y));
        auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
        curve->setName(QString::fromStdString(view.Record(s).Name));
        curve->data()->set(outline, true);
        curve->setPen(QPen(StackColour(s), 1));
        curve->setBrush(QBrush(Qt::white));
        // Numbered from 1 by position in the view, not by drawing order, so the name stays the
        // same when the camera turns.
        curve->setObjectName(QStringLiteral("TrendSeries%1").arg(s + 1));
    }

    DrawStackCursor(plot, view, camera);

    // Scales along the front spectrum.
    const QPen axisPen(Qt::darkGray, 1);
    const ScreenPoint origin = projection.Project(box.xMin, box.yMin, 0);
    Segment(plot, origin, projection.Project(box.xMax, box.yMin, 0), axisPen);
    Segment(plot, origin, projection.Project(box.xMin, box.yMax, 0), axisPen);
    // Ends at depth - 1 because positions count from 0; with a single spectrum this line has no
    // length.
    Segment(plot, origin, projection.Project(box.xMin, box.yMin, box.depth - 1), axisPen);
    const QLocale locale = ChartLocale();
    const double xStep = NiceStep(box.xMax - box.xMin, 6);
    // Starts at the first multiple of the step inside the range: 10 to 1000 has a step of 200 and
    // ticks from 200 to 1000. The small tolerance keeps the last tick when repeated adding
    // overshoots the end by a rounding error.
    for (double f = std::ceil(box.xMin / xStep) * xStep; f <= box.xMax + 1e-9 * xStep; f += xStep) {
        const ScreenPoint at = projection.Project(f, box.yMin, 0);
        Segment(plot, at, {at.x, at.y + 4}, axisPen);
        Label(plot, {at.x, at.y + 5}, locale.toString(f, 'g', 6), Qt::AlignHCenter | Qt::AlignTop);
    }
    const double yStep = NiceStep(box.yMax - box.yMin, 5);
    for (double y = std::ceil(box.yMin / yStep) * yStep; y <= box.yMax + 1e-9 * yStep; y += yStep) {
        const ScreenPoint at = projection.Project(box.xMin, y, 0);
        Segment(plot, at, {at.x - 4, at.y}, axisPen);
        Label(plot, {at.x - 5, at.y}, locale.toString(y, 'g', 4), Qt::AlignRight | Qt::AlignVCenter);
    }
    const ScreenPoint xEnd = projection.Project(box.xMax, box.yMin, 0);
    Label(plot, {xEnd.x + 8, xEnd.y}, QStringLiteral("f"), Qt::AlignLeft | Qt::AlignVCenter);
    const ScreenPoint yEnd = projection.Project(box.xMin, box.yMax, 0);
    Label(plot, {yEnd.x, yEnd.y - 6}, QString::fromStdString(records::QuantityName(view.Mode())),
          Qt::AlignHCenter | Qt::AlignBottom);

    plot.legend->setVisible(!order.empty());
    plot.legend->setFont(QFont(plot.font().family(), 8));
    // Inset element 0 of the axis rect is the plot's default legend.
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

void DrawStackCursor(QCustomPlot& plot, const trends::StackView& view, const trends::StackCamera& camera) {
    QCPLayer* layer = plot.layer(QLatin1String(kCursorLayer));
    if (layer == nullptr) {
        plot.addLayer(QLatin1String(kCursorLayer), plot.layer(QStringLiteral("main")), QCustomPlot::limAbove);
        layer = plot.layer(QLatin1String(kCursorLayer));
        // A buffered layer has its own paint buffer, so the cursor can be repainted without
        // painting the spectra again.
        layer->setMode(QCPLayer::lmBuffered);
    }
    // Runs backwards because each removal shifts the later indices down.
    for (int i = plot.plottableCount() - 1; i >= 0; --i)
        if (plot.plottable(i)->objectName() == QLatin1String(kCursorName)) plot.removePlottable(i);
    // Placed after the removal, so a view without points loses its old cursor.
    if (view.PointCount() <= 0) return;
    // Through every shown spectrum at the cursor's point.
    const trends::StackProjection projection = StackProjectionOf(plot, view, camera);
    auto* cursor = new QCPCurve(plot.xAxis, plot.yAxis);
    cursor->setObjectName(QLatin1String(kCursorName));
    cursor->setLayer(layer);
    QVector<QCPCurveData> through;
    for (std::size_t s = 0; s < view.Count(); ++s) {
        if (!view.Active(s)) continue;
        // The frequency is the same for all spectra and only height and depth differ, so the line
        // links the points that share the cursor's index.
        const ScreenPoint p =
            projection.Project(view.CursorFrequency(), view.AmplitudeAt(s, view.CursorIndex()), view.Z(s));
        through.append(QCPCurveData(through.size(), p.x, p.y));
    }
    cursor->data()->set(through, true);
    cursor->setPen(QPen(Qt::black, 2));
    cursor->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
    // New plottables join the legend by default; without this the cursor would be listed among the
    // spectra.
    cursor->removeFromLegend();
}

}  // namespace vmx::charts
