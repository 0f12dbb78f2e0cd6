/*
 * Shows dated values with their trend and two limit lines, and lets the user enter other limits.
 * The view object holds the values and the computed forecast; the window draws from it and never
 * computes the forecast itself. New limits travel from the fields through RefreshLimits into the
 * view, and Sync then brings the window up to date, with Repaint redrawing when the data changed.
 * Printing builds a separate chart description from the same view, so screen and paper show the
 * same forecast.
 */
#include "forecast_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>

#include "base/error.h"
#include "chart_saving.h"
#include "records/kinds.h"
#include "render/charts/chart_picture.h"
#include "render/charts/forecast_plot.h"
#include "render/charts/record_plot.h"
#include "render/qt_text.h"

namespace vmx::gui {

ForecastWindow::ForecastWindow(std::vector<trends::DatedValue> values, int mode, std::string footTexts,
                               QWidget* parent)
    : GraphWindow(QLatin1String(kWindowClass), parent),
      view_(std::make_unique<trends::ForecastView>(std::move(values))),
      mode_(mode),
      footTexts_(std::move(footTexts)) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chGraph"));
    plot_->setAntialiasedElements(QCP::aePlottables);
    SetChart(plot_);

    QToolBar* limits = AddToolBar(QStringLiteral("LimitsToolbar"));
    minimumLabel_ = new QLabel(limits);
    edMinimum_ = new QLineEdit(QStringLiteral("0"), limits);
    edMinimum_->setObjectName(QStringLiteral("edMinimum"));
    maximumLabel_ = new QLabel(limits);
    // Typing in the fields changes nothing by itself; the view gets their numbers only when
    // RefreshLimits runs.
    edMaximum_ = new QLineEdit(QStringLiteral("10"), limits);
    edMaximum_->setObjectName(QStringLiteral("edMaximum"));
    for (QLineEdit* e : {edMinimum_, edMaximum_}) e->setMaximumWidth(80);
    refresh_ = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this);
    refresh_->setObjectName(QStringLiteral("ToolbarButton971"));
    connect(refresh_, &QAction::triggered, this, [this] { RefreshLimits(); });
    limits->addWidget(minimumLabel_);
    limits->addWidget(edMinimum_);
    limits->addWidget(maximumLabel_);
    limits->addWidget(edMaximum_);
    limits->addAction(refresh_);

    // Zooming does nothing in this window (ZoomIn and ZoomOut are empty), so the buttons are
    // hidden.
    zoomIn_->setVisible(false);
    zoomOut_->setVisible(false);
    resize(900, 600);
    // Has to follow the creation of the labels and the action, since it writes to each of them.
    Retranslate();
    Draw();
    view_->TakeChanges();
    Sync();
}

ForecastWindow::~ForecastWindow() = default;

graphs::GraphCursor& ForecastWindow::Model() { return *view_; }

void ForecastWindow::Retranslate() {
    GraphWindow::Retranslate();
    setWindowTitle(tr("Limit crossing date forecast"));
    minimumLabel_->setText(tr("Bottom limit"));
    maximumLabel_->setText(tr("  Top limit"));
    refresh_->setText(tr("Refresh"));
    refresh_->setToolTip(tr("Draw the forecast for these limits"));
}

// Both fields are parsed before the view is touched, so one bad entry leaves the earlier limits
// and drawing as they were. The faulty field gets the focus and the result is false.
bool ForecastWindow::RefreshLimits() {
    double limits[2] = {0, 0};
    QLineEdit* fields[2] = {edMinimum_, edMaximum_};
    for (int i = 0; i < 2; ++i) {
        // The language's own decimal separator, or a point.
        const QString text = fields[i]->text().trimmed();
        bool ok = false;
        double value = charts::ChartLocale().toDouble(text, &ok);
        // The second try reads the C notation: where the chart locale has a decimal comma, "2,5"
        // passes the first try and "2.5" this one. An empty field fails both and brings the
        // warning.
        if (!ok) value = text.toDouble(&ok);
        if (!ok) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("'%1' is not a valid floating point value").arg(fields[i]->text()));
            fields[i]->setFocus();
            return false;
        }
        limits[i] = value;
    }
    view_->SetLimits(limits[0], limits[1]);
    Sync();
    return true;
}

void ForecastWindow::Draw() {
    charts::DrawForecast(*plot_, view_->Values(), view_->Result(), Q(records::QuantityName(mode_)));
    // A handful of points: drawn at once, so that what is shown (and grabbed) is never stale.
    plot_->replot();
}

void ForecastWindow::Repaint(unsigned changes) {
    // The argument is a set of bits; changes without the data bit need no new drawing here.
    if (changes & graphs::ChangedData) Draw();
}

reports::Chart ForecastWindow::PrintedChart() const {
    reports::Chart chart;
    chart.title = windowTitle().toStdString() + " " + tr("for").toStdString() + "\n" + footTexts_;
    chart.x.title = tr("Date").toStdString();
    chart.y.title = records::QuantityName(mode_);
    chart.height = 120;
    reports::ChartSeries data{"seData", reports::SeriesKind::Line, 0xFF0000, {}};
    for (const trends::DatedValue& v : view_->Values()) data.points.emplace_back(v.date, v.value);
    const trends::Forecast& f = view_->Result();
    // Each forecast line is straight, so its two end points are enough for a series.
    auto segment = [](const char* name, reports::Rgb colour, const trends::Segment& s) {
        return reports::ChartSeries{name, reports::SeriesKind::Line, colour, {{s.x1, s.y1}, {s.x2, s.y2}}};
    };
    chart.series = {data, segment("seTrend", 0x00FF00, f.trend), segment("seMinimum", 0x008000, f.lower),
                    segment("seMaximum", 0x008000, f.upper)};
    return chart;
}

void ForecastWindow::ZoomIn() {}
void ForecastWindow::ZoomOut() {}

// Drawing anew from the view is the whole reset, as no zoom state is kept here.
void ForecastWindow::ResetZoom() { Draw(); }

void ForecastWindow::SaveImage() { SaveChartAs(this, *plot_); }

void ForecastWindow::PrintGraph() {
    // Without a print callback the command does nothing.
    if (print_) print_(PrintedChart());
}

void ForecastWindow::closeEvent(QCloseEvent* event) {
    // The base class handles the event first, so listeners of closed() run after its part is done.
    GraphWindow::closeEvent(event);
    emit closed();
}

}  // namespace vmx::gui
