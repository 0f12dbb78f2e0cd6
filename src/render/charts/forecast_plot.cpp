#include "render/charts/forecast_plot.h"

#include <qcustomplot.h>

#include <QTimeZone>
#include <algorithm>

#include "render/charts/record_plot.h"

namespace vmx::charts {

namespace {

constexpr double kUnixEpochDay = 25569;  // 1970-01-01 as a day count

QCPGraph* Graph(QCustomPlot& plot, const char* name, const QColor& colour, double width = 1) {
    QCPGraph* g = plot.addGraph();
    g->setObjectName(QLatin1String(name));
    g->setName(QLatin1String(name));
    g->setPen(QPen(colour, width));
    return g;
}

void Line(QCPGraph* g, double x1, double y1, double x2, double y2) {
    g->setData({x1, x2}, {y1, y2}, x1 <= x2);
}

void Reset(QCustomPlot& plot) {
    plot.clearPlottables();
    plot.clearItems();
    plot.setLocale(ChartLocale());
    plot.legend->setVisible(false);
}

}  // namespace

double DayCountToAxisSeconds(double dayCount) { return (dayCount - kUnixEpochDay) * 86400; }

void DrawForecast(QCustomPlot& plot, std::span<const trends::DatedValue> values, const trends::Forecast& forecast,
                  const QString& unitTitle) {
    Reset(plot);
    const auto t = DayCountToAxisSeconds;
    QCPGraph* data = Graph(plot, "seData", Qt::red);
    data->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
    QVector<double> xs, ys;
    for (const trends::DatedValue& v : values) {
        xs.append(t(v.date));
        ys.append(v.value);
    }
    data->setData(xs, ys);
    if (!values.empty()) {
        Line(Graph(plot, "seTrend", QColor(0x00, 0xFF, 0x00), 2), t(forecast.trend.x1), forecast.trend.y1,
             t(forecast.trend.x2), forecast.trend.y2);
        Line(Graph(plot, "seMinimum", QColor(0x00, 0x80, 0x00)), t(forecast.lower.x1), forecast.lower.y1,
             t(forecast.lower.x2), forecast.lower.y2);
        Line(Graph(plot, "seMaximum", QColor(0x00, 0x80, 0x00)), t(forecast.upper.x1), forecast.upper.y1,
             t(forecast.upper.x2), forecast.upper.y2);
    }
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("dd.MM.yyyy\nhh:mm:ss"));
    ticker->setTimeZone(QTimeZone::utc());
    plot.xAxis->setTicker(ticker);
    plot.yAxis->setLabel(unitTitle);
    plot.rescaleAxes();
    // A single date or value still gets an axis one can read.
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        QCPRange r = axis->range();
        const double pad = r.size() > 0 ? r.size() * 0.05 : (axis == plot.xAxis ? 86400 : 1);
        axis->setRange(r.lower - pad, r.upper + pad);
    }
}

void DrawNodeResource(QCustomPlot& plot, const trends::NodeResource& resource) {
    Reset(plot);
    plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    plot.xAxis->setLabel(QStringLiteral("1000*km"));
    plot.yAxis->setLabel(QStringLiteral("dB"));
    QCPGraph* points = Graph(plot, "sePoints", QColor(0x00, 0x80, 0x00));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QColor(0x00, 0x80, 0x00),
                                            QColor(0x00, 0x80, 0x00), 7));
    QVector<double> xs, ys;
    for (const trends::ResourcePoint& p : resource.points) {
        xs.append(p.mileage);
        ys.append(p.dbm);
        auto* label = new QCPItemText(&plot);
        label->position->setCoords(p.mileage, p.dbm);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->setPadding(QMargins(0, 0, 0, 6));
        label->setText(QString::fromStdString(p.label));
        label->setFont(QFont(plot.font().family(), 8));
    }
    points->setData(xs, ys, true);
    QCPGraph* prediction = nullptr;
    if (resource.linesShown) {
        prediction = Graph(plot, "sePrediction", Qt::red, 2);
        const trends::Segment& s = resource.prediction;
        Line(prediction, s.x1, s.y1, s.x2, s.y2);
    }
    plot.rescaleAxes();
    if (resource.linesShown) {
        // The limit runs across the whole bottom axis.
        QCPRange x = plot.xAxis->range();
        if (x.size() == 0) x = QCPRange(x.lower - 1, x.upper + 1);
        plot.yAxis->setRange(std::min(plot.yAxis->range().lower, resource.limit),
                             std::max(plot.yAxis->range().upper, resource.limit));
        x = QCPRange(x.lower - x.size() * 0.05, x.upper + x.size() * 0.05);
        plot.xAxis->setRange(x);
        Line(Graph(plot, "seLimit", Qt::blue), x.lower, resource.limit, x.upper, resource.limit);
    }
    QCPRange y = plot.yAxis->range();
    const double pad = y.size() > 0 ? y.size() * 0.08 : 5;
    plot.yAxis->setRange(y.lower - pad, y.upper + pad);
    if (!resource.linesShown) {
        QCPRange x = plot.xAxis->range();
        const double xpad = x.size() > 0 ? x.size() * 0.05 : 1;
        plot.xAxis->setRange(x.lower - xpad, x.upper + xpad);
    }
}

}  // namespace vmx::charts
