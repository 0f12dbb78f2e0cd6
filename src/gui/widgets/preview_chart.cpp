/*
 * Draws one record and keeps its points and axis ranges beside the plot. DrawRecord sets both the
 * home ranges and the current ones; zooming changes only the current pair, and a reset copies the
 * home pair back. HasRecord guards the mask and the zoom steps, so they do nothing until a record
 * has been drawn.
 */
#include "preview_chart.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "records/kinds.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/record_plot.h"

namespace vmx::gui {

using namespace vmx::records;

namespace {

// SeriesPoints returns a reference, so a bad index needs a list that outlives the call.
const QList<QPointF> kNoPoints;

}  // namespace

PreviewChart::PreviewChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName("chPreview");
    setAntialiasedElements(QCP::aePlottables);
    plotLayout()->setMargins(QMargins(4, 4, 4, 4));
    vmx::charts::SetUpChart(*this);
    menu_ = new QMenu(this);
    zoomIn_ = menu_->addAction(QString(), this, &PreviewChart::ZoomIn);
    zoomOut_ = menu_->addAction(QString(), this, &PreviewChart::ZoomOut);
    zoomReset_ = menu_->addAction(QString(), this, &PreviewChart::ZoomReset);
    // The actions are created without text and get it here; Retranslate uses all three, so they
    // must exist first.
    Retranslate();
}

void PreviewChart::Retranslate() {
    zoomIn_->setText(tr("Zoom in"));
    zoomOut_->setText(tr("Zoom out"));
    zoomReset_->setText(tr("Zoom 100%"));
}

void PreviewChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QCustomPlot::changeEvent(event);
}

const QList<QPointF>& PreviewChart::SeriesPoints(int index) const {
    if (index < 0 || index >= kChartSeriesCount) return kNoPoints;
    return points_[static_cast<std::size_t>(index)];
}

void PreviewChart::Clear() {
    vmx::charts::ClearChart(*this);
    for (auto& p : points_) p.clear();
    // This is what makes HasRecord false and so switches off zooming and the mask; the old ranges
    // stay but are not used.
    mainSeries_ = -1;
    kind_ = 0;
    logX_ = false;
}

bool PreviewChart::DrawRecord(const TNodeData& rec, int quantity, bool dB, bool threeLineValues) {
    Clear();
    const RecordChart model = vmx::charts::DrawRecord(rec, *this, quantity, dB, threeLineValues);
    if (model.Empty()) return false;
    for (std::size_t i = 0; i < model.series.size(); ++i) {
        // The index is not checked: model.series may hold at most kChartSeriesCount lists.
        for (const ChartPoint& p : model.series[i]) points_[i].append(QPointF(p.x, p.y));
    }
    mainSeries_ = model.mainSeries;
    kind_ = model.kind;
    logX_ = model.logX;
    // Read after drawing, when the axes carry the ranges of this record.
    homeX_ = x_ = {xAxis->range().lower, xAxis->range().upper};
    homeY_ = y_ = {yAxis->range().lower, yAxis->range().upper};
    return true;
}

void PreviewChart::ShowMask(const std::vector<ChartPoint>& points) {
    if (!HasRecord()) return;
    vmx::charts::SetSeriesPoints(*this, SeriesMask, points);
    QList<QPointF>& kept = points_[static_cast<std::size_t>(SeriesMask)];
    kept.clear();
    for (const ChartPoint& p : points) {
        kept.append(QPointF(p.x, p.y));
        // A point without a finite value stays in the kept list but must not stretch the axis.
        if (!std::isfinite(p.y)) continue;
        // The home range grows as well, so a zoom reset still shows the whole mask.
        for (AxisRange* r : {&homeY_, &y_}) {
            r->min = std::min(r->min, p.y);
            r->max = std::max(r->max, p.y);
        }
    }
    vmx::charts::ShowRanges(*this, x_, y_);
}

void PreviewChart::Zoom(double percent) {
    if (!HasRecord()) return;
    x_ = AfterZoom(ZoomedRange(x_, percent, logX_), false);
    // A logarithmic axis cannot start at zero or below, so its lower limit falls back to the home
    // one.
    if (logX_ && x_.min <= 0) x_.min = homeX_.min;
    // A time signal swings both ways: its left axis keeps the zoomed range.
    y_ = AfterZoom(ZoomedRange(y_, percent, false), kind_ == DataKindSignal);
    vmx::charts::ShowRanges(*this, x_, y_);
    emit zoomChanged();
}

// One step in and one step out do not cancel: a linear span of 100 becomes 83.3 and then 104.2.
// Only ZoomReset restores the exact ranges.
void PreviewChart::ZoomIn() { Zoom(120); }
void PreviewChart::ZoomOut() { Zoom(80); }

void PreviewChart::ZoomReset() {
    if (!HasRecord()) return;
    x_ = homeX_;
    y_ = homeY_;
    vmx::charts::ShowRanges(*this, x_, y_);
    emit zoomChanged();
}

void PreviewChart::contextMenuEvent(QContextMenuEvent* event) {
    const bool on = HasRecord();
    zoomIn_->setEnabled(on);
    zoomOut_->setEnabled(on);
    zoomReset_->setEnabled(on);
    // popup returns at once, unlike exec; the menu belongs to the chart and outlives this call.
    menu_->popup(event->globalPos());
    event->accept();
}

}  // namespace vmx::gui
