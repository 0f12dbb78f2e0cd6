/*
 * Shows a stack of spectra as a rotatable 3D chart and turns bar, menu, check box and mouse input
 * into changes of the view or the camera. Handlers that change the view finish with Sync; Repaint
 * takes change flags and chooses between a full Draw and the cursor's layer alone. The camera
 * belongs to the window, not to the view, so SetCamera calls Draw directly. The projection is made
 * anew from plot, view and camera at each use, so mouse positions match what is drawn. The bars
 * and the measurement rows must exist before Retranslate, ShowCamera and Draw use them.
 */
#include "stack_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QCheckBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "chart_saving.h"
#include "forecast_window.h"
#include "records/kinds.h"
#include "render/charts/chart_picture.h"
#include "render/charts/stack_plot.h"
#include "render/qt_text.h"

namespace vmx::gui {

namespace {

// Pixels per measurement row: the fixed height of each check box and the unit of the list's height
// limit.
constexpr int kRowSpacing = 19;
// Rows that fit before the list scrolls: its height is limited to 19 * 6 + 12 = 126 pixels.
constexpr int kShownRows = 6;

}  // namespace

// The spectra are moved into the view, so from here on they are read through view_ only.
StackWindow::StackWindow(std::vector<records::TNodeData> spectra, QWidget* parent)
    : GraphWindow(QLatin1String(kWindowClass), parent),
      view_(std::make_unique<trends::StackView>(std::move(spectra))) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chGraph"));
    // Speed goes before smooth edges here, as a full Draw runs on every camera step and every
    // resize.
    plot_->setAntialiasedElements(QCP::aeNone);
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    // Without tracking, Qt reports moves only while a button is held, and the start position could
    // not follow a free pointer.
    plot_->setMouseTracking(true);
    plot_->installEventFilter(this);
    SetChart(plot_);
    BuildBars();
    // The zoom buttons and the printer set-up have no part here; the 3D view has its own zoom.
    zoomIn_->setVisible(false);
    zoomOut_->setVisible(false);
    printerSetup_->setVisible(false);
    pointerToolBar_->setVisible(false);

    view_->Build(records::QuantityA);
    BuildMeasurements();
    // The window opens in the first spectrum's own quantity; an empty stack has no Record(0) and
    // keeps QuantityA. The clamp holds the mode to the three menu items, so a Quantity of 5 would
    // open mode 2.
    const int ownMode = view_->Count() > 0 ? view_->Record(0).Quantity : records::QuantityA;
    view_->Build(std::clamp(ownMode, 0, 2));
    resize(1100, 700);
    Retranslate();
    ShowCamera();
    view_->TakeChanges();
    Draw();
    Sync();
}

StackWindow::~StackWindow() = default;

graphs::GraphCursor& StackWindow::Model() { return *view_; }

// Makes a caption, a scroll bar and an edit field on the given bar. The result holds plain
// pointers and may be copied, since the widgets belong to Qt's parent tree. The edit's signal is
// not connected here because its handler needs the address of the final member, not of this local.
StackWindow::Control StackWindow::AddControl(QToolBar* bar, const char* name, int min, int max) {
    Control c;
    c.caption = new QLabel(bar);
    c.bar = new QScrollBar(Qt::Horizontal, bar);
    c.bar->setObjectName(QStringLiteral("sb%1").arg(QLatin1String(name)));
    c.bar->setRange(min, max);
    c.bar->setMinimumWidth(110);
    c.edit = new QLineEdit(bar);
    c.edit->setObjectName(QStringLiteral("ed%1").arg(QLatin1String(name)));
    c.edit->setMaximumWidth(48);
    bar->addWidget(c.caption);
    bar->addWidget(c.bar);
    bar->addWidget(c.edit);
    // Connected after setRange: a minimum above 0 moves the value at once, and ControlMoved reads
    // all five bars, some of which do not exist yet during BuildBars.
    connect(c.bar, &QScrollBar::valueChanged, this, &StackWindow::ControlMoved);
    return c;
}

void StackWindow::BuildBars() {
    modeButton_ = new QToolButton(mainToolBar_);
    modeButton_->setObjectName(QStringLiteral("btnMode"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    auto* modes = new QMenu(modeButton_);
    const char* names[3] = {"ModeAItem", "ModeVItem", "ModeSItem"};
    for (int m = 0; m < 3; ++m) {
        modeItems_[m] = modes->addAction(QString());
        modeItems_[m]->setObjectName(QLatin1String(names[m]));
        modeItems_[m]->setCheckable(true);
        connect(modeItems_[m], &QAction::triggered, this, [this, m] { SetMode(m); });
    }
    modeButton_->setMenu(modes);
    // Puts the mode button ahead of the first action. On an empty bar value(0) gives null and the
    // button is appended.
    mainToolBar_->insertWidget(mainToolBar_->actions().value(0), modeButton_);

    using Camera = trends::StackCamera;
    viewBar_ = AddToolBar(QStringLiteral("ViewToolbar"));
    zoom_ = AddControl(viewBar_, "Zoom", Camera::kZoomMin, Camera::kZoomMax);
    rotation_ = AddControl(viewBar_, "Rotation", Camera::kAngleMin, Camera::kAngleMax);
    elevation_ = AddControl(viewBar_, "Elevation", Camera::kAngleMin, Camera::kAngleMax);
    offsetBar_ = AddToolBar(QStringLiteral("OffsetToolbar"));
    vertical_ = AddControl(offsetBar_, "VertOffset", Camera::kOffsetMin, Camera::kOffsetMax);
    horizontal_ = AddControl(offsetBar_, "HorzOffset", Camera::kOffsetMin, Camera::kOffsetMax);
    // The loop captures pointers to members, which stay valid as long as the window that receives
    // the signal.
    for (Control* c : {&zoom_, &rotation_, &elevation_, &vertical_, &horizontal_})
        connect(c->edit, &QLineEdit::editingFinished, this, [this, c] { ControlEdited(*c); });

    forecastBar_ = AddToolBar(QStringLiteral("ForecastToolbar"));
    trendOnSample_ = forecastBar_->addAction(QString());
    trendOnSample_->setObjectName(QStringLiteral("ToolbarButton971"));
    connect(trendOnSample_, &QAction::triggered, this, &StackWindow::TrendOnSample);
    trendOnCursor_ = forecastBar_->addAction(QString());
    trendOnCursor_->setObjectName(QStringLiteral("btnTrendOnCursor"));
    connect(trendOnCursor_, &QAction::triggered, this, &StackWindow::TrendOnCursor);
}

// Makes one row per spectrum. checks_, amplitudes_ and phases_ grow together, so an index into any
// of them is the series number in the view.
void StackWindow::BuildMeasurements() {
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(0);
    for (std::size_t s = 0; s < view_->Count(); ++s) {
        const int row = static_cast<int>(s);
        const QString name = Q(view_->Record(s).Name);
        auto* check = new QCheckBox(name, panel);
        // Object names count from 1 while series count from 0: series 0 owns cbSeries1, lbData1
        // and lbFaze1.
        check->setObjectName(QStringLiteral("cbSeries%1").arg(s + 1));
        check->setToolTip(name);
        // Set before the signal is connected, so filling the panel does not call SetSeriesShown.
        check->setChecked(view_->Active(s));
        check->setFixedHeight(kRowSpacing);
        connect(check, &QCheckBox::toggled, this, [this, s](bool on) { SetSeriesShown(s, on); });
        auto* swatch = new QLabel(panel);
        swatch->setFixedSize(20, 11);
        swatch->setAutoFillBackground(true);
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                                  .arg(charts::StackColour(s).name()));
        auto* amplitude = new QLabel(panel);
        amplitude->setObjectName(QStringLiteral("lbData%1").arg(s + 1));
        auto* phase = new QLabel(panel);
        phase->setObjectName(QStringLiteral("lbFaze%1").arg(s + 1));
        for (QLabel* l : {amplitude, phase}) {
            l->setFixedWidth(42);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setFrameShape(QFrame::StyledPanel);
        }
        grid->addWidget(check, row, 0);
        grid->addWidget(swatch, row, 1);
        grid->addWidget(amplitude, row, 2);
        grid->addWidget(phase, row, 3);
        checks_.push_back(check);
        amplitudes_.push_back(amplitude);
        phases_.push_back(phase);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sideways scrolling is off, so the width must hold the whole row plus the vertical scroll
    // bar; otherwise the phase column could be cut off with no way to reach it.
    scroll->setMinimumWidth(panel->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setMaximumHeight(kRowSpacing * kShownRows + 12);
    AddToolWindow(QStringLiteral("MeasurementsWindow"), scroll, Qt::RightDockWidgetArea);
}

// Sets every visible text again, so it may run repeatedly, but only once the bars and their
// controls exist.
void StackWindow::Retranslate() {
    GraphWindow::Retranslate();
    setWindowTitle(tr("FFT stack view"));
    const char* letters[3] = {"A", "V", "S"};
    for (int m = 0; m < 3; ++m) modeItems_[m]->setText(QLatin1String(letters[m]));
    modeButton_->setToolTip(tr("Unit mode"));
    viewBar_->setWindowTitle(tr("View"));
    offsetBar_->setWindowTitle(tr("Offset"));
    forecastBar_->setWindowTitle(tr("Forecast"));
    zoom_.caption->setText(tr("Zoom"));
    rotation_.caption->setText(tr("Rotation"));
    elevation_.caption->setText(tr("Elevation"));
    vertical_.caption->setText(tr("Vert. offset"));
    horizontal_.caption->setText(tr("Horz. offset"));
    trendOnSample_->setText(tr("Trend on sample"));
    trendOnSample_->setToolTip(tr("Forecast of the level of the shown band"));
    trendOnCursor_->setText(tr("Trend on cursor"));
    trendOnCursor_->setToolTip(tr("Forecast of the amplitude at the cursor"));
    // The dock is found by the name given to AddToolWindow. If none carries that name, the title
    // is skipped.
    if (QDockWidget* dock = findChild<QDockWidget*>(QStringLiteral("MeasurementsWindow")))
        dock->setWindowTitle(tr("Measurements"));
    for (std::size_t s = 0; s < amplitudes_.size(); ++s) {
        amplitudes_[s]->setToolTip(tr("Amlitude"));
        phases_[s]->setToolTip(tr("Phase"));
    }
}

// ---- The view controls

void StackWindow::ShowCamera() {
    // Each setValue below can emit valueChanged. Without the flag, the first changed bar would
    // send ControlMoved into SetCamera with the other bars still at their old values, and the
    // camera would be overwritten halfway through.
    updatingControls_ = true;
    const std::pair<Control*, int> values[] = {{&zoom_, camera_.zoom},
                                               {&rotation_, camera_.rotation},
                                               {&elevation_, camera_.elevation},
                                               {&vertical_, camera_.verticalOffset},
                                               {&horizontal_, camera_.horizontalOffset}};
    for (const auto& [c, v] : values) {
        c->bar->setValue(v);
        // Takes the text from the bar, not from the camera, so the field shows the clamped value.
        c->edit->setText(QString::number(c->bar->value()));
    }
    updatingControls_ = false;
}

// Sends the camera through the bars and reads it back. A zoom above the bar's maximum thus ends as
// that maximum in the bar, the field and camera_ alike.
void StackWindow::SetCamera(const trends::StackCamera& camera) {
    camera_ = camera;
    ShowCamera();
    // The scroll bars clamp; the camera keeps what they show.
    camera_ = {zoom_.bar->value(), rotation_.bar->value(), elevation_.bar->value(), horizontal_.bar->value(),
               vertical_.bar->value()};
    Draw();
}

void StackWindow::ControlMoved() {
    if (updatingControls_) return;
    // The values go in by position, with the horizontal offset before the vertical one, though the
    // tool bar shows them the other way round. All are ints, so a swap would compile unnoticed.
    SetCamera({zoom_.bar->value(), rotation_.bar->value(), elevation_.bar->value(), horizontal_.bar->value(),
               vertical_.bar->value()});
}

// Applies typed text to its bar. Empty text counts as 0, text that is not a whole number falls
// back to the bar's present value, and the result is clamped: with a range of 0 to 90, "120" gives
// 90.
void StackWindow::ControlEdited(Control& control) {
    QString text = control.edit->text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("0");
    bool ok = false;
    const int value = text.toInt(&ok);
    const int clamped = std::clamp(ok ? value : control.bar->value(), control.bar->minimum(), control.bar->maximum());
    // Written here because a bar whose value does not change emits nothing, and text such as "007"
    // would stay in the field. A changed value goes on through ControlMoved to SetCamera and the
    // redraw.
    control.edit->setText(QString::number(clamped));
    control.bar->setValue(clamped);
}

// ---- Data

void StackWindow::SetMode(int mode) {
    view_->Build(std::clamp(mode, 0, 2));
    Sync();
}

void StackWindow::SetBand(const std::optional<trends::BandLimits>& band) {
    view_->SetBand(band);
    if (band) {
        // The start and end positions move to the edges of the new band. Clearing the band leaves
        // them where they are.
        view_->SetStartX(band->from);
        view_->SetEndX(band->to);
    }
    Sync();
}

void StackWindow::ResetZoom() { SetBand(std::nullopt); }

void StackWindow::SetSeriesShown(std::size_t series, bool shown) {
    view_->SetActive(series, shown);
    // Brings the check box in line when the call comes from code. setChecked then emits toggled
    // and enters this method once more, where the box already agrees and the recursion ends. A
    // click arrives with the box already changed.
    if (series < checks_.size() && checks_[series]->isChecked() != shown) checks_[series]->setChecked(shown);
    Sync();
}

void StackWindow::PlaceCursorAt(double pixelX) {
    const double f = charts::StackProjectionOf(*plot_, *view_, camera_).FrequencyAt(pixelX);
    view_->SetCursorIndex(view_->IndexAtOrBeyond(f));
    Sync();
}

QString StackWindow::AmplitudeText(std::size_t series) const { return Q(view_->AmplitudeText(series)); }

QString StackWindow::PhaseText(std::size_t series) const { return QString::number(view_->PhaseAt(series)); }

void StackWindow::Repaint(unsigned changes) {
    // Tested first because Draw also covers the cursor: changed limits together with a changed
    // cursor need only this branch.
    if (changes & (graphs::ChangedData | graphs::ChangedLimits)) {
        Draw();
    } else if (changes & graphs::ChangedCursor) {
        // The spectra stay as drawn: only the cursor's layer is painted again.
        charts::DrawStackCursor(*plot_, *view_, camera_);
        // QCustomPlot returns null for an unknown layer, so this name must match a layer present
        // in the plot.
        plot_->layer(QStringLiteral("stackCursor"))->replot();
        ShowReadOuts();
    }
}

void StackWindow::Draw() {
    const int mode = view_->Mode();
    modeButton_->setText(Q(view_->ModeLetter()));
    // The items share no exclusive group, and a click flips only the clicked one. Setting all
    // three here leaves just the view's mode marked.
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == mode);
    charts::DrawStack(*plot_, *view_, camera_);
    // A queued replot lets several Draw calls in one pass of the event loop end in a single
    // painting.
    plot_->replot(QCustomPlot::rpQueuedReplot);
    ShowReadOuts();
}

void StackWindow::ShowReadOuts() {
    for (std::size_t s = 0; s < amplitudes_.size(); ++s) {
        amplitudes_[s]->setText(AmplitudeText(s));
        phases_[s]->setText(PhaseText(s));
    }
}

// plot_ is null until the constructor body creates it, hence the test before drawing.
void StackWindow::resizeEvent(QResizeEvent* event) {
    GraphWindow::resizeEvent(event);
    // The projection fits the chart's new size.
    if (plot_ != nullptr) Draw();
}

// ---- Mouse

bool StackWindow::eventFilter(QObject* watched, QEvent* event) {
    // With no points there is nothing to measure, so mouse events go straight to the base class.
    if (watched == plot_ && view_->PointCount() > 0) {
        const auto frequency = [this](const QMouseEvent* mouse) {
            return charts::StackProjectionOf(*plot_, *view_, camera_).FrequencyAt(mouse->position().x());
        };
        switch (event->type()) {
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The start follows the free pointer and stays put once the left button is held,
                // while the end takes over. A drag thus marks its band as it goes.
                if (mouse->buttons() & Qt::LeftButton) view_->SetEndX(frequency(mouse));
                else view_->SetStartX(frequency(mouse));
                Sync();
                break;
            }
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) pressX_ = mouse->position().x();
                break;
            }
            // Ends a drag. Up to 4 pixels count as a click: a press at 200 released at 203 does
            // nothing. Released at 260, it shows the band between the two frequencies, rounded to
            // whole Hz, so 49.6 to 120.4 becomes 50 to 120. Released at 140, it shows every line
            // again.
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Dragging to the right zooms into the band, to the left undoes the zoom.
                if (mouse->button() == Qt::LeftButton && pressX_ >= 0 && std::abs(mouse->position().x() - pressX_) > 4) {
                    const auto projection = charts::StackProjectionOf(*plot_, *view_, camera_);
                    const double a = projection.FrequencyAt(pressX_), b = projection.FrequencyAt(mouse->position().x());
                    if (b > a) SetBand(trends::BandLimits{static_cast<int>(std::lround(a)), static_cast<int>(std::lround(b))});
                    else ResetZoom();
                }
                // -1 means no press is pending. The second press of a double click arrives as
                // MouseButtonDblClick and sets no pressX_, so its release cannot zoom.
                pressX_ = -1;
                break;
            }
            case QEvent::MouseButtonDblClick:
                PlaceCursorAt(static_cast<QMouseEvent*>(event)->position().x());
                // The double click is used up here; the other mouse events still pass on to the
                // base class.
                return true;
            default: break;
        }
    }
    return GraphWindow::eventFilter(watched, event);
}

// ---- Picture, print, forecast

void StackWindow::SaveImage() { SaveChartAs(this, *plot_); }

reports::Picture StackWindow::PrintedPicture() const {
    // Twice the screen's pixels: the drawing scales with the picture, so print stays sharp.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    plot_->toPixmap(plot_->width() * 2, plot_->height() * 2).save(&buffer, "PNG");
    reports::Picture picture;
    // Copies the encoded bytes out of the local array, so the picture does not depend on the
    // buffer.
    picture.bytes.assign(png.begin(), png.end());
    picture.caption = view_->FootTexts();
    return picture;
}

void StackWindow::PrintGraph() {
    if (printStack_) printStack_(PrintedPicture());
}

void StackWindow::TrendOnSample() { OpenForecast(view_->BandTrend()); }

void StackWindow::TrendOnCursor() { OpenForecast(view_->CursorTrend()); }

// Shows the forecast and returns only when it is closed. The window lives on this stack frame, so
// the local event loop has to hold the method until then.
void StackWindow::OpenForecast(std::vector<trends::DatedValue> values) {
    ForecastWindow window(std::move(values), view_->Mode(), view_->FootTexts(), this);
    // With a parent set, the widget would otherwise be placed inside this window instead of
    // standing on its own.
    window.setWindowFlag(Qt::Window);
    window.setWindowModality(Qt::ApplicationModal);
    window.SetPrinter(printForecast_);
    QEventLoop loop;
    connect(&window, &ForecastWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    emit forecastOpened(&window);
    // A receiver of forecastOpened may already have closed the window. Its closed signal would
    // then have reached a loop not yet running, and exec would wait forever.
    if (window.isVisible()) loop.exec();
}

void StackWindow::closeEvent(QCloseEvent* event) {
    GraphWindow::closeEvent(event);
    emit closed();
}

}  // namespace vmx::gui
