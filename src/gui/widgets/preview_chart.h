#pragma once
// The chart that previews a measurement on the "Spectrum" tab: the record's own series
// (1/3-octave bars, FFT spectrum, time signal, APFC amplitude and phase), linear or logarithmic
// axes as the kind needs, and the zoom steps of its pop-up menu.
#include <qcustomplot.h>

#include <QList>
#include <QPointF>
#include <array>

#include "records/chart_model.h"
#include "records/node_data.h"

class QMenu;

namespace vmx::gui {

class PreviewChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit PreviewChart(QWidget* parent = nullptr);

    // Draws `rec` with its values in quantity `quantity`, in dB when asked; FFT lines take the
    // root of the sum of squares with their neighbours when `threeLineValues`. False (and an empty
    // chart) for kinds without a chart or a record without points.
    bool DrawRecord(const vmx::records::TNodeData& rec, int quantity, bool dB, bool threeLineValues);
    void Clear();
    // The point's spectrum mask over the drawn record (series 8); the left axis grows to hold it.
    void ShowMask(const std::vector<vmx::records::ChartPoint>& points);
    bool HasRecord() const { return mainSeries_ >= 0; }
    int MainSeries() const { return mainSeries_; }
    // The values given to a series (x, y), before any drawing detail such as bar outlines.
    const QList<QPointF>& SeriesPoints(int index) const;
    bool LogX() const { return logX_; }

    vmx::records::AxisRange XRange() const { return x_; }
    vmx::records::AxisRange YRange() const { return y_; }
    QString LeftAxisTitle() const { return yAxis->label(); }
    QString BottomAxisTitle() const { return xAxis->label(); }

    void ZoomIn();     // 120 %
    void ZoomOut();    // 80 %
    void ZoomReset();  // the ranges of the drawing

signals:
    void zoomChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Zoom(double percent);
    void Retranslate();

    std::array<QList<QPointF>, vmx::records::kChartSeriesCount> points_;
    int mainSeries_ = -1;
    int kind_ = 0;
    bool logX_ = false;
    vmx::records::AxisRange x_, y_, homeX_, homeY_;
    QMenu* menu_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* zoomReset_ = nullptr;
};

}  // namespace vmx::gui
