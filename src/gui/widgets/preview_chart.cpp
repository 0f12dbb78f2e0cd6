#include "preview_chart.h"

#include <QAreaSeries>
#include <QContextMenuEvent>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QMenu>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/kinds.h"

namespace vmx::gui {

using namespace vmx::records;

namespace {

const QList<QPointF> kNoPoints;

QColor SeriesColor(int index) {
    switch (index) {
        case SeriesOctave: return QColor(Qt::red);
        case SeriesFft: return QColor(0, 128, 0);
        case SeriesSignal: return QColor(Qt::blue);
        case SeriesApfcAmplitude: return QColor(Qt::red);
        case SeriesApfcPhase: return QColor(0, 0, 128);
        default: return QColor(Qt::gray);
    }
}

}  // namespace

PreviewChart::PreviewChart(QWidget* parent) : QChartView(parent) {
    setObjectName("chPreview");
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(4, 4, 4, 4));
    QFont title = chart()->titleFont();
    title.setPointSizeF(title.pointSizeF() * 0.9);
    chart()->setTitleFont(title);
    // Axis labels write numbers as the interface language does (the default locale follows it).
    chart()->setLocalizeNumbers(true);
    menu_ = new QMenu(this);
    zoomIn_ = menu_->addAction(QString(), this, &PreviewChart::ZoomIn);
    zoomOut_ = menu_->addAction(QString(), this, &PreviewChart::ZoomOut);
    zoomReset_ = menu_->addAction(QString(), this, &PreviewChart::ZoomReset);
    Retranslate();
}

void PreviewChart::Retranslate() {
    chart()->setLocale(QLocale());
    zoomIn_->setText(tr("Zoom in"));
    zoomOut_->setText(tr("Zoom out"));
    zoomReset_->setText(tr("Zoom 100%"));
}

void PreviewChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QChartView::changeEvent(event);
}

const QList<QPointF>& PreviewChart::SeriesPoints(int index) const {
    if (index < 0 || index >= kChartSeriesCount) return kNoPoints;
    return points_[static_cast<std::size_t>(index)];
}

void PreviewChart::Clear() {
    chart()->removeAllSeries();
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
    axisX_ = axisY_ = nullptr;
    for (auto& p : points_) p.clear();
    mainSeries_ = -1;
    kind_ = 0;
    logX_ = false;
    chart()->setTitle(QString());
    leftTitle_.clear();
    bottomTitle_.clear();
}

bool PreviewChart::DrawRecord(const TNodeData& rec, int quantity, bool dB, bool threeLineValues) {
    Clear();
    const RecordChart model = BuildRecordChart(rec, quantity, dB, threeLineValues);
    if (model.Empty()) return false;
    for (std::size_t i = 0; i < model.series.size(); ++i) {
        for (const ChartPoint& p : model.series[i]) points_[i].append(QPointF(p.x, p.y));
    }
    mainSeries_ = model.mainSeries;
    kind_ = model.kind;
    logX_ = model.logX;
    homeX_ = model.x;
    homeY_ = model.y;
    leftTitle_ = QString::fromStdString(model.leftTitle);
    bottomTitle_ = QString::fromStdString(model.bottomTitle);
    chart()->setTitle(QString::fromStdString(model.title));

    if (logX_) {
        auto* axis = new QLogValueAxis;
        axis->setBase(10);
        axis->setLabelFormat("%g");
        axis->setMinorTickCount(-1);
        axisX_ = axis;
    } else {
        auto* axis = new QValueAxis;
        axis->setLabelFormat("%g");
        axisX_ = axis;
    }
    auto* yAxis = new QValueAxis;
    yAxis->setLabelFormat("%g");
    axisY_ = yAxis;
    axisX_->setTitleText(bottomTitle_);
    axisY_->setTitleText(leftTitle_);
    chart()->addAxis(axisX_, Qt::AlignBottom);
    chart()->addAxis(axisY_, Qt::AlignLeft);

    for (int s = 0; s < kChartSeriesCount; ++s) {
        const auto& pts = points_[static_cast<std::size_t>(s)];
        if (pts.isEmpty()) continue;
        QAbstractSeries* series = nullptr;
        if (s == SeriesOctave) {
            // Bars one third of an octave wide around each centre frequency.
            auto* upper = new QLineSeries;
            const double half = std::pow(2.0, 1.0 / 6.0) * 0.97;
            for (const QPointF& p : pts) {
                const double lo = p.x() / half, hi = p.x() * half;
                upper->append(lo, 0);
                upper->append(lo, p.y());
                upper->append(hi, p.y());
                upper->append(hi, 0);
            }
            auto* area = new QAreaSeries(upper);
            QColor fill = SeriesColor(s);
            area->setPen(QPen(fill.darker(130), 1));
            fill.setAlpha(200);
            area->setBrush(fill);
            series = area;
        } else {
            auto* line = new QLineSeries;
            line->append(pts);
            line->setPen(QPen(SeriesColor(s), 1.2));
            series = line;
        }
        series->setName(QString::fromStdString(SeriesCaption(s)));
        series->setObjectName(QStringLiteral("series%1").arg(s));
        chart()->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    // Round tick values at the home view; zooming then works on these ranges.
    x_ = homeX_;
    y_ = homeY_;
    ApplyRanges();
    if (auto* axis = qobject_cast<QValueAxis*>(axisX_)) {
        axis->applyNiceNumbers();
        homeX_ = {axis->min(), axis->max()};
    }
    yAxis->applyNiceNumbers();
    homeY_ = {yAxis->min(), yAxis->max()};
    x_ = homeX_;
    y_ = homeY_;
    ApplyRanges();
    return true;
}

void PreviewChart::ApplyRanges() {
    // Labels at round values of whatever range a zoom gives, anchored at 0.
    auto apply = [](QAbstractAxis* axis, const AxisRange& range) {
        if (axis == nullptr) return;
        axis->setRange(range.min, range.max);
        if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(0);
            values->setTickInterval(NiceTickStep(range));
        }
    };
    apply(axisX_, x_);
    apply(axisY_, y_);
}

void PreviewChart::Zoom(double percent) {
    if (!HasRecord()) return;
    x_ = AfterZoom(ZoomedRange(x_, percent, logX_), false);
    if (logX_ && x_.min <= 0) x_.min = homeX_.min;
    // A time signal swings both ways: its left axis keeps the zoomed range.
    y_ = AfterZoom(ZoomedRange(y_, percent, false), kind_ == DataKindSignal);
    ApplyRanges();
    emit zoomChanged();
}

void PreviewChart::ZoomIn() { Zoom(120); }
void PreviewChart::ZoomOut() { Zoom(80); }

void PreviewChart::ZoomReset() {
    if (!HasRecord()) return;
    x_ = homeX_;
    y_ = homeY_;
    ApplyRanges();
    emit zoomChanged();
}

void PreviewChart::contextMenuEvent(QContextMenuEvent* event) {
    const bool on = HasRecord();
    zoomIn_->setEnabled(on);
    zoomOut_->setEnabled(on);
    zoomReset_->setEnabled(on);
    menu_->popup(event->globalPos());
    event->accept();
}

}  // namespace vmx::gui
