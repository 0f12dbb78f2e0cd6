#include "render/charts/overlay_plot.h"

#include <qcustomplot.h>

#include <vector>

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

// Hidden items are kept for reuse (see ReusedItems) and do not count.
int ItemCount(QCustomPlot& plot, int series) {
    int n = 0;
    for (int i = 0; i < plot.itemCount(); ++i) n += ItemSeries(plot.item(i)) == series && plot.item(i)->visible();
    return n;
}

bool HasPoints(QCPAbstractPlottable* plottable) {
    if (auto* graph = qobject_cast<QCPGraph*>(plottable)) return !graph->data()->isEmpty();
    if (auto* curve = qobject_cast<QCPCurve*>(plottable)) return !curve->data()->isEmpty();
    return false;
}

// The cursor cross, the markers that follow it and the phase lines sit on a layer of their own
// with its own paint buffer: moving the cursor repaints that layer only, never the curve below
// (a million-point signal takes far longer to draw than a frame).
const char* const kCursorLayer = "vmxCursor";

bool OnCursorLayer(int series) {
    return series == SeriesCursor || series == SeriesMarkers || series == SeriesPhases;
}

QCPLayer* CursorLayer(QCustomPlot& plot) {
    if (QCPLayer* layer = plot.layer(kCursorLayer)) return layer;
    plot.addLayer(kCursorLayer, plot.layer("main"), QCustomPlot::limAbove);
    QCPLayer* layer = plot.layer(kCursorLayer);
    layer->setMode(QCPLayer::lmBuffered);
    return layer;
}

// New items join the plot's current layer, and joining a buffered layer spoils its buffer: a
// cursor item made on the main layer would force the full repaint the cursor layer avoids.
class ItemsOnLayerOf {
public:
    ItemsOnLayerOf(QCustomPlot& plot, int series) : plot_(plot), previous_(plot.currentLayer()) {
        if (OnCursorLayer(series)) plot.setCurrentLayer(CursorLayer(plot));
    }
    ~ItemsOnLayerOf() { plot_.setCurrentLayer(previous_); }
    ItemsOnLayerOf(const ItemsOnLayerOf&) = delete;
    ItemsOnLayerOf& operator=(const ItemsOnLayerOf&) = delete;

private:
    QCustomPlot& plot_;
    QCPLayer* previous_;
};

void Tag(QCPAbstractItem* item, int series) {
    item->setProperty(kSeriesProperty, series);
    item->setSelectable(false);
    if (OnCursorLayer(series)) item->setLayer(CursorLayer(*item->parentPlot()));
}

// x in plot coordinates, y as a share of the axis rect: the line always spans the left axis.
void PlaceVerticalLine(QCPItemLine* line, double x, const QColor& colour) {
    line->setPen(QPen(colour, 1.2));
    for (QCPItemPosition* p : {line->start, line->end}) {
        p->setTypeX(QCPItemPosition::ptPlotCoords);
        p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    line->start->setCoords(x, 0);
    line->end->setCoords(x, 1);
}

void AddVerticalLine(QCustomPlot& plot, int series, double x, const QColor& colour) {
    const ItemsOnLayerOf layer(plot, series);
    auto* line = new QCPItemLine(&plot);
    Tag(line, series);
    PlaceVerticalLine(line, x, colour);
}

// The items of a cursor-layer series are moved, not replaced: adding or removing an item spoils
// the layer's buffer (a full repaint), moving or hiding one does not. Items left over when the
// series needs fewer are hidden on destruction.
template <class Item>
class ReusedItems {
public:
    ReusedItems(QCustomPlot& plot, int series) : plot_(plot), series_(series) {
        for (int i = 0; i < plot.itemCount(); ++i) {
            QCPAbstractItem* item = plot.item(i);
            if (ItemSeries(item) != series) continue;
            if (auto* mine = qobject_cast<Item*>(item)) items_.push_back(mine);
        }
    }
    ~ReusedItems() {
        for (std::size_t i = used_; i < items_.size(); ++i) items_[i]->setVisible(false);
    }
    ReusedItems(const ReusedItems&) = delete;
    ReusedItems& operator=(const ReusedItems&) = delete;

    Item* Next() {
        if (used_ == items_.size()) {
            const ItemsOnLayerOf layer(plot_, series_);
            auto* item = new Item(&plot_);
            Tag(item, series_);
            items_.push_back(item);
        }
        Item* item = items_[used_++];
        item->setVisible(true);
        return item;
    }

private:
    QCustomPlot& plot_;
    int series_;
    std::vector<Item*> items_;
    std::size_t used_ = 0;
};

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

// After a change of cursor-layer items: that layer alone, unless the legend lists the series.
void CursorChanged(QCustomPlot& plot) {
    if (plot.legend->visible()) return Changed(plot);
    CursorLayer(plot)->replot();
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
    if (OnCursorLayer(series)) {
        {
            ReusedItems<QCPItemLine> items(plot, series);
            for (const auto& line : lines) PlaceVerticalLine(items.Next(), line.x, ToQColor(line.colour));
        }
        return CursorChanged(plot);
    }
    RemoveItems(plot, series);
    for (const auto& line : lines) AddVerticalLine(plot, series, line.x, ToQColor(line.colour));
    Changed(plot);
}

void SetVerticalLines(QCustomPlot& plot, int series, std::span<const double> xs) {
    if (OnCursorLayer(series)) {
        {
            ReusedItems<QCPItemLine> items(plot, series);
            for (double x : xs) PlaceVerticalLine(items.Next(), x, SeriesColor(series));
        }
        return CursorChanged(plot);
    }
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
    {
        ReusedItems<QCPItemTracer> items(plot, SeriesMarkers);
        for (const graphs::MarkerPoint& m : markers) {
            const QColor colour = QColor::fromRgb(m.colour);
            QCPItemTracer* dot = items.Next();
            dot->setGraph(nullptr);
            dot->position->setCoords(m.x, m.y);
            dot->setStyle(QCPItemTracer::tsCircle);
            dot->setSize(7);
            dot->setPen(QPen(colour.darker(150)));
            dot->setBrush(colour);
        }
    }
    CursorChanged(plot);
}

void SetCursorCross(QCustomPlot& plot, double x, double y, double minX, double maxX) {
    {
        ReusedItems<QCPItemLine> items(plot, SeriesCursor);
        PlaceVerticalLine(items.Next(), x, QColor(Qt::yellow));
        QCPItemLine* across = items.Next();
        across->setPen(QPen(QColor(0, 0, 128), 1));
        for (QCPItemPosition* p : {across->start, across->end}) p->setType(QCPItemPosition::ptPlotCoords);
        across->start->setCoords(minX, y);
        across->end->setCoords(maxX, y);
    }
    CursorChanged(plot);
}

void SetCursorLabel(QCustomPlot& plot, bool shown, double x, double y, const QString& text) {
    {
        ReusedItems<QCPItemText> items(plot, SeriesCursor);
        if (shown) {
            QCPItemText* label = items.Next();
            label->position->setType(QCPItemPosition::ptPlotCoords);
            label->position->setCoords(x, y);
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            label->setPadding(QMargins(4, 1, 4, 1));
            label->setBrush(QColor(255, 255, 224));
            label->setPen(QPen(QColor(0, 0, 128)));
            label->setText(text);
        }
    }
    CursorChanged(plot);
}

void ClearCursorCross(QCustomPlot& plot) {
    { ReusedItems<QCPItemLine> none(plot, SeriesCursor); }
    { ReusedItems<QCPItemText> none(plot, SeriesCursor); }
    CursorChanged(plot);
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
