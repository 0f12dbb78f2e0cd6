/*
 * Shows one record at a time on a plot that carries a fixed set of plottables, where the position
 * in the plot is the series number. The plottables are created once and then only refilled, so
 * colours, pens and captions survive from record to record. Drawing starts by emptying everything,
 * takes the values from the chart model, gives each series its points in the layout its shape
 * needs, and sets scales and titles before the ranges. No state is kept outside the plot: a
 * matching plottable count is what marks it as set up.
 */
#include "render/charts/record_plot.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

#include "base/number_format.h"
#include "records/node_data.h"
#include "render/charts/overlay_plot.h"

namespace vmx::charts {

using namespace vmx::records;

namespace {

// Tells the title row inserted here from any other text element that may stand in the top row.
const char* const kTitleName = "recordTitle";

// Decides both the plottable class and the point layout. Arrows need a QCPCurve, which orders its
// points by a running parameter; the rest use a QCPGraph, which orders them by X.
enum class Shape { Line, Bars, Arrows, Points };

Shape ShapeOf(int index) {
    switch (index) {
        case SeriesOctave: return Shape::Bars;
        case SeriesCursor:
        case SeriesPhases:
        case SeriesLinearMask:
        case SeriesLinearMaskPreview: return Shape::Arrows;
        case SeriesMarkers:
        case SeriesUserMarks: return Shape::Points;
        default: return Shape::Line;
    }
}

// A plot that has only its axis rect has one row, so fewer than two rows means that no title was
// added yet. Callers must accept nullptr.
QCPTextElement* Title(QCustomPlot& plot) {
    if (plot.plotLayout()->rowCount() < 2) return nullptr;
    auto* title = qobject_cast<QCPTextElement*>(plot.plotLayout()->element(0, 0));
    return title && title->objectName() == kTitleName ? title : nullptr;
}

// The ticker is replaced along with the scale type, because changing the type alone would leave
// the logarithmic or the 10 dB ticker of the previous record on the axis.
void SetLinear(QCPAxis* axis) {
    axis->setScaleType(QCPAxis::stLinear);
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
}

// Bars one third of an octave wide around each centre frequency, as an outline filled down to 0.
void SetBars(QCPGraph* graph, const std::vector<ChartPoint>& points) {
    // Half a band as a factor, since bands have equal width only on a logarithmic axis. The 0.97
    // leaves a gap between neighbours: the factor is about 1.089, so a centre of 1000 gives a bar
    // from about 918 to 1089.
    const double half = std::pow(2.0, 1.0 / 6.0) * 0.97;
    QVector<double> xs, ys;
    for (const ChartPoint& p : points) {
        const double lo = p.x / half, hi = p.x * half;
        xs << lo << lo << hi << hi;
        ys << 0 << p.y << p.y << 0;
    }
    // The last argument promises ascending keys, so the centre frequencies must arrive in rising
    // order.
    graph->setData(xs, ys, true);
}

// Arrow series hold (start, end) pairs; a gap separates one arrow from the next.
void SetArrows(QCPCurve* curve, const std::vector<ChartPoint>& points) {
    const double gap = std::numeric_limits<double>::quiet_NaN();
    QVector<double> ts, xs, ys;
    // Two points make three samples, the third being the NaN that breaks the line: four points
    // give t = 0 to 5 with gaps at 2 and 5. An odd last point has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        for (const ChartPoint& p : {points[i], points[i + 1]}) {
            ts << ts.size();
            xs << p.x;
            ys << p.y;
        }
        ts << ts.size();
        xs << gap;
        ys << gap;
    }
    curve->setData(ts, xs, ys, true);
}

// An empty vector empties the series, which is how ClearChart uses it. Line and point series are
// passed on as sorted, so their X must not decrease.
void SetPoints(QCPAbstractPlottable* plottable, int index, const std::vector<ChartPoint>& points) {
    if (auto* curve = qobject_cast<QCPCurve*>(plottable)) {
        SetArrows(curve, points);
        return;
    }
    auto* graph = qobject_cast<QCPGraph*>(plottable);
    if (!graph) return;
    if (ShapeOf(index) == Shape::Bars) {
        SetBars(graph, points);
        return;
    }
    QVector<double> xs, ys;
    xs.reserve(static_cast<qsizetype>(points.size()));
    ys.reserve(static_cast<qsizetype>(points.size()));
    for (const ChartPoint& p : points) {
        xs << p.x;
        ys << p.y;
    }
    graph->setData(xs, ys, true);
}

}  // namespace

QColor SeriesColor(int index) {
    switch (index) {
        case SeriesOctave: return QColor(Qt::red);
        case SeriesFft: return QColor(0, 128, 0);
        case SeriesSignal: return QColor(Qt::blue);
        case SeriesApfcAmplitude: return QColor(Qt::red);
        case SeriesApfcPhase: return QColor(0, 0, 128);
        case SeriesCursor: return QColor(255, 255, 224);
        case SeriesPhases: return QColor(0, 255, 0);
        case SeriesMask:
        case SeriesMaskPreview: return QColor(0, 0, 128);
        case SeriesLinearMask:
        case SeriesLinearMaskPreview: return QColor(128, 128, 128);
        case SeriesMiddleLine: return QColor(Qt::yellow);
        case SeriesUserMarks: return QColor(255, 0, 255);
        default: return QColor(Qt::red);  // markers
    }
}

// Only the separator is taken from the display locale: a comma selects the Russian number format,
// anything else the US one.
QLocale ChartLocale() {
    QLocale locale = base::DisplayLocale().decimalSeparator == ','
                         ? QLocale(QLocale::Russian, QLocale::Russia)
                         : QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

void SetUpChart(QCustomPlot& plot) {
    // With any other count the plottables are all dropped and rebuilt, so a plottable added by a
    // caller lasts only until the next ClearChart or DrawRecord.
    if (plot.plottableCount() == kChartSeriesCount) return;
    plot.clearPlottables();
    for (int s = 0; s < kChartSeriesCount; ++s) {
        QCPAbstractPlottable* plottable = nullptr;
        const QColor colour = SeriesColor(s);
        switch (ShapeOf(s)) {
            // Both the QCPCurve constructor and addGraph append to the plot's list, and the plot
            // owns the result. One plottable per pass, in order, is what makes plottable(s) series
            // s.
            case Shape::Arrows: plottable = new QCPCurve(plot.xAxis, plot.yAxis); break;
            case Shape::Bars: {
                auto* graph = plot.addGraph();
                QColor fill = colour;
                fill.setAlpha(200);
                graph->setBrush(fill);
                plottable = graph;
                break;
            }
            case Shape::Points: {
                auto* graph = plot.addGraph();
                graph->setLineStyle(QCPGraph::lsNone);
                graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, colour, colour, 5));
                plottable = graph;
                break;
            }
            case Shape::Line: plottable = plot.addGraph(); break;
        }
        // Bars get a darker outline so that their edges stand out from the fill of the same
        // colour.
        plottable->setPen(QPen(ShapeOf(s) == Shape::Bars ? colour.darker(130) : colour, 1.2));
        plottable->setObjectName(QStringLiteral("series%1").arg(s));
        plottable->setName(QString::fromStdString(SeriesCaption(s)));
    }
    // Checked apart from the plottables, because clearing those leaves the layout alone and a
    // rebuild would otherwise add a second title. The new row 0 pushes the axis rect down to row
    // 1.
    if (!Title(plot)) {
        plot.plotLayout()->insertRow(0);
        QFont font = plot.font();
        font.setBold(true);
        auto* title = new QCPTextElement(&plot, QString(), font);
        title->setObjectName(kTitleName);
        plot.plotLayout()->addElement(0, 0, title);
    }
    plot.legend->setVisible(false);
}

QCPAbstractPlottable* Series(QCustomPlot& plot, int index) {
    if (index < 0 || index >= kChartSeriesCount || plot.plottableCount() != kChartSeriesCount) return nullptr;
    return plot.plottable(index);
}

void ClearChart(QCustomPlot& plot) {
    SetUpChart(plot);
    ClearOverlayItems(plot);
    for (int s = 0; s < kChartSeriesCount; ++s) {
        QCPAbstractPlottable* series = plot.plottable(s);
        SetPoints(series, s, {});
        // Puts the default caption back in case a caller has renamed the series.
        series->setName(QString::fromStdString(SeriesCaption(s)));
    }
    SetLinear(plot.xAxis);
    SetLinear(plot.yAxis);
    plot.xAxis->setLabel(QString());
    plot.yAxis->setLabel(QString());
    if (QCPTextElement* title = Title(plot)) title->setText(QString());
    // Queued replots are merged, so clearing and then drawing in the same pass of the event loop
    // paints once.
    plot.replot(QCustomPlot::rpQueuedReplot);
}

RecordChart DrawRecord(const TNodeData& rec, QCustomPlot& plot, int mode, bool dB, bool threeLineValues) {
    // Must come before the early return below, so that a record without a chart leaves an empty
    // plot and not the previous record.
    ClearChart(plot);
    plot.setLocale(ChartLocale());
    RecordChart chart = BuildRecordChart(rec, mode, dB, threeLineValues);
    if (chart.Empty()) return chart;
    for (int s = 0; s < kChartSeriesCount; ++s)
        SetPoints(plot.plottable(s), s, chart.series[static_cast<std::size_t>(s)]);
    if (chart.logX) {
        plot.xAxis->setScaleType(QCPAxis::stLogarithmic);
        plot.xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    }
    if (chart.dB) {
        // Levels in dB read against round steps from 0; a time signal stays on its linear axis.
        auto ticker = QSharedPointer<QCPAxisTickerFixed>(new QCPAxisTickerFixed);
        ticker->setTickStep(10);
        // Without this strategy the ticker could change the step to suit the range; ssNone holds
        // it at 10.
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        plot.yAxis->setTicker(ticker);
        // The range is changed in the returned chart too, so the caller gets what is shown. A top
        // of -12 dB would leave nothing upward from 0, so the axis becomes 0 to 10.
        chart.y.min = 0;
        if (chart.y.max <= 0) chart.y.max = 10;
    }
    plot.xAxis->setLabel(QString::fromStdString(chart.bottomTitle));
    plot.yAxis->setLabel(QString::fromStdString(chart.leftTitle));
    if (QCPTextElement* title = Title(plot)) title->setText(QString::fromStdString(chart.title));
    // Comes after the scale types, because an axis adjusts a new range to the type it has at that
    // moment.
    ShowRanges(plot, chart.x, chart.y);
    return chart;
}

void ShowRanges(QCustomPlot& plot, AxisRange x, AxisRange y) {
    plot.xAxis->setRange(x.min, x.max);
    plot.yAxis->setRange(y.min, y.max);
    plot.replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace vmx::charts
