#include "render/charts/overlay_plot.h"

#include <qcustomplot.h>

#include "base/display_format.h"
#include "render/charts/record_plot.h"

namespace vmx::charts {

using namespace vmx::records;

namespace {

// Items remember the series they belong to, so a series' items can be replaced on their own.
const char* const kSeriesProperty = "vmxSeries";

int ItemSeries(const QCPAbstractItem* item) {
    const QVariant v = item->property(kSeriesProperty);
    return v.isValid() ? v.toInt() : -1;
}

void RemoveItems(QCustomPlot& plot, int series) {
    for (int i = plot.itemCount() - 1; i >= 0; --i) {
        QCPAbstractItem* item = plot.item(i);
        if (ItemSeries(item) == series || (series < 0 && ItemSeries(item) >= 0)) plot.removeItem(item);
    }
}

int ItemCount(QCustomPlot& plot, int series) {
    int n = 0;
    for (int i = 0; i < plot.itemCount(); ++i) n += ItemSeries(plot.item(i)) == series;
    return n;
}

bool HasPoints(QCPAbstractPlottable* plottable) {
    if (auto* graph = qobject_cast<QCPGraph*>(plottable)) return !graph->data()->isEmpty();
    if (auto* curve = qobject_cast<QCPCurve*>(plottable)) return !curve->data()->isEmpty();
    return false;
}

void Tag(QCPAbstractItem* item, int series) {
    item->setProperty(kSeriesProperty, series);
    item->setSelectable(false);
}

// x in plot coordinates, y as a share of the axis rect: the line always spans the left axis.
void AddVerticalLine(QCustomPlot& plot, int series, double x, const QColor& colour) {
    auto* line = new QCPItemLine(&plot);
    Tag(line, series);
    line->setPen(QPen(colour, 1.2));
    for (QCPItemPosition* p : {line->start, line->end}) {
        p->setTypeX(QCPItemPosition::ptPlotCoords);
        p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    line->start->setCoords(x, 0);
    line->end->setCoords(x, 1);
}

void RefreshLegend(QCustomPlot& plot) {
    if (!plot.legend->visible()) return;
    for (int s = 0; s < plot.plottableCount(); ++s) {
        QCPAbstractPlottable* series = plot.plottable(s);
        if (SeriesShown(plot, s) && !series->name().isEmpty()) series->addToLegend();
        else series->removeFromLegend();
    }
}

void Changed(QCustomPlot& plot) {
    RefreshLegend(plot);
    plot.replot(QCustomPlot::rpQueuedReplot);
}

// Ticks at round orders, labelled in orders; the axis itself stays in Hz.
class OrdersTicker final : public QCPAxisTicker {
public:
    explicit OrdersTicker(double hzPerOrder) : hzPerOrder_(hzPerOrder) {}

protected:
    double getTickStep(const QCPRange& range) override {
        return NiceTickStep({range.lower / hzPerOrder_, range.upper / hzPerOrder_}) * hzPerOrder_;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return QString::fromStdString(base::ShownPicture("0.###", tick / hzPerOrder_));
    }

private:
    double hzPerOrder_;
};

}  // namespace

QColor ToQColor(diagnostics::LineColour c) {
    return QColor(c.r, c.g, c.b);
}

void SetVerticalLines(QCustomPlot& plot, int series, std::span<const graphs::OverlayLine> lines) {
    RemoveItems(plot, series);
    for (const auto& line : lines) AddVerticalLine(plot, series, line.x, ToQColor(line.colour));
    Changed(plot);
}

void SetVerticalLines(QCustomPlot& plot, int series, std::span<const double> xs) {
    RemoveItems(plot, series);
    for (double x : xs) AddVerticalLine(plot, series, x, SeriesColor(series));
    Changed(plot);
}

void SetSeriesPoints(QCustomPlot& plot, int series, std::span<const ChartPoint> points) {
    auto* graph = qobject_cast<QCPGraph*>(Series(plot, series));
    if (!graph) return;
    QVector<double> xs, ys;
    xs.reserve(static_cast<qsizetype>(points.size()));
    ys.reserve(static_cast<qsizetype>(points.size()));
    for (const ChartPoint& p : points) {
        xs << p.x;
        ys << p.y;
    }
    graph->setData(xs, ys, true);
    Changed(plot);
}

void SetMarkers(QCustomPlot& plot, std::span<const graphs::MarkerPoint> markers) {
    RemoveItems(plot, SeriesMarkers);
    for (const graphs::MarkerPoint& m : markers) {
        const QColor colour = QColor::fromRgb(m.colour);
        auto* dot = new QCPItemTracer(&plot);
        Tag(dot, SeriesMarkers);
        dot->setGraph(nullptr);
        dot->position->setCoords(m.x, m.y);
        dot->setStyle(QCPItemTracer::tsCircle);
        dot->setSize(7);
        dot->setPen(QPen(colour.darker(150)));
        dot->setBrush(colour);
    }
    Changed(plot);
}

void SetCursorCross(QCustomPlot& plot, double x, double y, double minX, double maxX) {
    RemoveItems(plot, SeriesCursor);
    AddVerticalLine(plot, SeriesCursor, x, QColor(Qt::yellow));
    auto* across = new QCPItemLine(&plot);
    Tag(across, SeriesCursor);
    across->setPen(QPen(QColor(0, 0, 128), 1));
    across->start->setCoords(minX, y);
    across->end->setCoords(maxX, y);
    Changed(plot);
}

void ClearCursorCross(QCustomPlot& plot) {
    RemoveItems(plot, SeriesCursor);
    Changed(plot);
}

void SetUserMarks(QCustomPlot& plot, std::span<const ChartPoint> marks) {
    RemoveItems(plot, SeriesUserMarks);
    SetSeriesPoints(plot, SeriesUserMarks, marks);
    for (const ChartPoint& m : marks) {
        auto* label = new QCPItemText(&plot);
        Tag(label, SeriesUserMarks);
        label->position->setCoords(m.x, m.y);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->setPadding(QMargins(2, 0, 2, 4));
        label->setColor(SeriesColor(SeriesUserMarks));
        label->setText(QString::fromStdString(base::ShownPicture("0.#####", m.x)));
    }
    Changed(plot);
}

bool SeriesShown(QCustomPlot& plot, int series) {
    QCPAbstractPlottable* plottable = Series(plot, series);
    return plottable != nullptr && (HasPoints(plottable) || ItemCount(plot, series) > 0);
}

void ShowOrders(QCustomPlot& plot, double rpm) {
    if (plot.xAxis->scaleType() == QCPAxis::stLogarithmic) return;
    if (rpm > 0) plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new OrdersTicker(rpm / 60.0)));
    else plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    plot.replot(QCustomPlot::rpQueuedReplot);
}

void ShowLegend(QCustomPlot& plot, bool on) {
    plot.legend->setVisible(on);
    Changed(plot);
}

void ShowGrid(QCustomPlot& plot, bool on) {
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->grid()->setVisible(on);
        axis->grid()->setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    }
    plot.replot(QCustomPlot::rpQueuedReplot);
}

void ClearOverlayItems(QCustomPlot& plot) {
    RemoveItems(plot, -1);
}

}  // namespace vmx::charts
