#include "render/charts/printed_chart.h"

#include <QApplication>
#include <QPicture>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "records/node_data.h"
#include "render/chart_painter.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/record_plot.h"

namespace vmx::charts {

namespace {

// Screen pixels per millimetre: the plot is laid out as on a 96 dpi screen and scaled to the
// page, so its fonts and lines keep their proportions.
constexpr double kPixelsPerMm = 96 / 25.4;

void AddSeries(QCustomPlot& plot, const reports::ChartSeries& s) {
    auto* graph = plot.addGraph();
    graph->setName(QString::fromStdString(s.name));
    graph->setPen(QPen(QColor::fromRgb(s.colour), 1.2));
    if (s.kind == reports::SeriesKind::Sticks) graph->setLineStyle(QCPGraph::lsImpulse);
    if (s.kind == reports::SeriesKind::Points) {
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor::fromRgb(s.colour), 4));
    }
    QVector<double> xs, ys;
    for (const auto& [x, y] : s.points) {
        xs << x;
        ys << y;
    }
    graph->setData(xs, ys, true);
}

bool DrawRecordChart(QPainter& painter, const QRectF& rect, const reports::Chart& chart) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const reports::RecordView& view = *chart.recordView;
    QCustomPlot plot;
    const int width = std::max(100, static_cast<int>(std::lround(rect.width() * kPixelsPerMm)));
    const int height = std::max(80, static_cast<int>(std::lround(rect.height() * kPixelsPerMm)));
    plot.resize(width, height);
    SetUpChart(plot);
    if (DrawRecord(*view.record, plot, view.mode, view.dB, view.threeLineValues).Empty()) return false;
    if (!view.coloured)
        for (int s = 0; s < plot.plottableCount(); ++s) plot.plottable(s)->setPen(QPen(Qt::black, 1.2));
    // Vertical lines go where the window puts linear-mask lines, drawn the same way.
    std::vector<graphs::OverlayLine> lines;
    for (std::size_t i = view.recordSeries; i < chart.series.size(); ++i) {
        const reports::ChartSeries& s = chart.series[i];
        if (s.kind != reports::SeriesKind::VerticalLines) {
            AddSeries(plot, s);
            continue;
        }
        const diagnostics::LineColour colour{static_cast<std::uint8_t>(s.colour >> 16),
                                             static_cast<std::uint8_t>(s.colour >> 8),
                                             static_cast<std::uint8_t>(s.colour)};
        for (const auto& point : s.points) lines.push_back({point.first, colour, 0});
    }
    // A mask above (or below) the record's values would be cut off by the record's range.
    if (plot.yAxis->scaleType() == QCPAxis::stLinear) {
        QCPRange y = plot.yAxis->range();
        const double before = y.size();
        for (std::size_t i = view.recordSeries; i < chart.series.size(); ++i) {
            if (chart.series[i].kind == reports::SeriesKind::VerticalLines) continue;
            for (const auto& point : chart.series[i].points) {
                if (!std::isfinite(point.second)) continue;
                y.lower = std::min(y.lower, point.second);
                y.upper = std::max(y.upper, point.second);
            }
        }
        // A margin beyond a mask that sets the edge, so that its line is not on the frame.
        if (y.size() > before) {
            const double margin = y.size() * 0.03;
            if (y.upper > plot.yAxis->range().upper) y.upper += margin;
            if (y.lower < plot.yAxis->range().lower) y.lower -= margin;
            plot.yAxis->setRange(y);
        }
    }
    SetVerticalLines(plot, records::SeriesLinearMask, lines);
    if (view.ordersRpm > 0) ShowOrders(plot, view.ordersRpm);
    plot.setBackground(Qt::white);

    // Recorded as drawing commands, so a PDF or a printer gets vectors.
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        plot.toPainter(&recorder, width, height);
    }
    painter.save();
    painter.fillRect(rect, Qt::white);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / width, rect.height() / height);
    // A picture played on a device of another resolution is scaled to it; undo that.
    if (const QPaintDevice* device = painter.device()) {
        painter.scale(double(picture.logicalDpiX()) / device->logicalDpiX(),
                      double(picture.logicalDpiY()) / device->logicalDpiY());
    }
    painter.drawPicture(0, 0, picture);
    painter.restore();
    return true;
}

}  // namespace

void InstallPrintedCharts() {
    render::SetRecordChartPainter(DrawRecordChart);
}

}  // namespace vmx::charts
