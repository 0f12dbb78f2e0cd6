/*
 * Shows one measurement record as a chart with a cursor, markers, masks, a middle line and side
 * panels. SetRecord loads the record into the SpectrumView model, fills the panels and draws;
 * after that, input changes the view, and Sync passes its change flags to Repaint, which picks how
 * much to redraw. The drawing steps are nested: Redraw runs ApplyAxes and DrawOverlays, and
 * DrawOverlays ends in DrawCursor, which also refreshes read-outs and enabled states. The window
 * itself keeps what the view does not: the visible and home axis ranges, the linear mask lines and
 * the middle line. Overlays and the cursor are skipped until a curve has been drawn.
 */
#include "spectrum_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QStatusBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "render/qt_text.h"
#include "app/interaction.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/error.h"
#include "base/number_format.h"
#include "chart_saving.h"
#include "graphs/overlays.h"
#include "graphs/prn_export.h"
#include "gui_prompter.h"
#include "linear_mask_dialogs.h"
#include "mask_choice_dialog.h"
#include "middle_line_dialog.h"
#include "render/charts/chart_picture.h"
#include "render/charts/overlay_plot.h"
#include "reports/mask_series.h"
#include "storage/mask_rows.h"
#include "diagnostics/masks.h"
#include "record_table_model.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"
#include "render/charts/record_plot.h"
#include "storage/plant_rows.h"

namespace vmx::gui {

using namespace vmx::records;

namespace {


void Hint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

void Hint(QAction* a, const QString& text, const QString& hint) {
    a->setText(text);
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

// Message boxes centred on the main window would come up over it and hide the chart: a prompter
// that shows dialogs is replaced by one that shows them over `window`.
std::unique_ptr<app::Prompter> DialogsOver(app::Prompter* given, QWidget* window) {
    // A prompter that is not a GuiPrompter is kept: null is returned here, and WithPrompter then
    // leaves the sources as they came.
    if (dynamic_cast<GuiPrompter*>(given) == nullptr) return nullptr;
    return std::make_unique<GuiPrompter>(window);
}

// Takes the sources by value, so replacing the prompter does not affect the caller's copy.
GraphSources WithPrompter(GraphSources sources, app::Prompter* own) {
    if (own != nullptr) sources.prompter = own;
    return sources;
}

}  // namespace

// The initialisers build on each other: the prompter is read before sources is moved from,
// sources_ then refers to ownPrompter_, and the view is built from sources_. Members are
// initialised in declaration order, so the class must declare them in this order. Both the data
// and the prompter are dereferenced here and must not be null.
SpectrumWindow::SpectrumWindow(GraphSources sources, QWidget* parent)
    : GraphWindow(QLatin1String(kWindowClass), parent),
      ownPrompter_(DialogsOver(sources.prompter, this)),
      sources_(WithPrompter(std::move(sources), ownPrompter_.get())),
      view_(std::make_unique<graphs::SpectrumView>(*sources_.data, *sources_.prompter)) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chGraph"));
    // Only the curves are antialiased, and not even those during a drag, which keeps dragging
    // responsive.
    plot_->setAntialiasedElements(QCP::aePlottables);
    plot_->setNoAntialiasingOnDrag(true);
    // Long curves: polylines drawn in one go, not stroked segment by segment.
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    plot_->plotLayout()->setMargins(QMargins(4, 4, 4, 4));
    charts::SetUpChart(*plot_);
    // Makes Qt report mouse moves with no button pressed; eventFilter needs them to set the start
    // of the band.
    plot_->setMouseTracking(true);
    // SetChart installs the same filter again; Qt then just moves it to the front, so each event
    // is still filtered once.
    plot_->installEventFilter(this);
    SetChart(plot_);
    // The tool bars have to exist before this class's Retranslate, which sets texts on their
    // controls. The base constructor could run only its own version.
    BuildToolBars();
    resize(1100, 700);
    Retranslate();
}

SpectrumWindow::~SpectrumWindow() = default;


// The combo box index is also the selector that DrawOverlays passes to DefectItemLines, so
// redrawing the overlays is enough to show the new choice.
void SpectrumWindow::DefectChosen(int index) {
    Hint(defects_, defects_->itemText(index));
    DrawOverlays();
}

void SpectrumWindow::ToggleOrders() {
    // The view may answer with a message, which is shown to the user. The button is then set from
    // the view, so it shows the state actually in force rather than the click.
    if (const auto message = view_->ToggleOrders()) ShowTachoZero(*message);
    xInOrders_->setChecked(view_->InOrders());
    Hint(xInOrders_, tr("Frequency"), Q(view_->OrdersHint()));
    Sync();
    // Sync may end in DrawCursor alone, which does not touch the axis labelling; ShowOrders is
    // called from DrawOverlays.
    DrawOverlays();
}

bool SpectrumWindow::SetRecord(const TNodeData& rec) {
    // Templates and kinds without a main series are refused before the view is touched, so the
    // record shown earlier stays.
    if (MainSeriesIndex(rec.DataKind) < 0 || rec.IsTemplate) return false;
    // Without a settings object the three-line average is off.
    view_->SetThreeLineValues(sources_.settings && sources_.settings->ThreePointAverage);
    view_->SetRecord(rec);
    if (!view_->HasRecord()) return false;
    // The marker and mask fields keep their values from one record to the next.
    view_->SetHarmonicCount(edHarmonics_->value());
    view_->SetSubharmonicCount(edSubharmonics_->value());
    view_->SetSidebandCount(edMultiplier_->value());
    view_->SetMaskDX(edMaskDx_->value());
    view_->SetMaskDY(edMaskDy_->value());
    const TNodeData& r = view_->Record();
    // A record without a path is titled by its name.
    setWindowTitle(Q(r.Path.empty() ? r.Name : r.Path));

    // Runs after the view has accepted the record, because without one ApplyKindLayout returns at
    // once.
    ApplyKindLayout();
    xInOrders_->setEnabled(view_->OrdersAvailable());
    phases_->setEnabled(view_->PhasesAvailable());
    phases_->setChecked(view_->ShowPhases());
    modeButton_->setEnabled(view_->ModeEnabled());
    export_->setEnabled(true);
    const bool reportMenu = r.DataKind == DataKindFft;
    // Only FFT records get the report menu. For them a click on the button opens it at once; for
    // other kinds the click triggers the print action.
    print_->setMenu(reportMenu ? reportMenu_ : nullptr);
    if (auto* button = qobject_cast<QToolButton*>(mainToolBar_->widgetForAction(print_)))
        button->setPopupMode(reportMenu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    threeLines_->setChecked(view_->ThreeLineValues());

    // The parameters and the comment of the measurement.
    RecordTable table;
    table.AddColumn("REM", tr("Parameter").toStdString());
    table.AddColumn("Data", tr("Value").toStdString());
    diagnostics::DatabaseMaskNames masks(*sources_.data);
    for (const auto& [name, value] : BuildParameterRows(&r, &masks)) {
        const std::size_t row = table.AddRow();
        table.Set(row, "REM", name);
        table.Set(row, "Data", value);
    }
    parameters_->SetTable(std::move(table));
    parametersGrid_->resizeColumnToContents(0);
    comments_->setPlainText(Q(sources_.remark));
    if (view_->EnvelopeSpectrum()) {
        // The line is calculated in the units being displayed, so SetDecibels has to calculate it
        // again.
        middleLine_ = graphs::WindowMiddleLine(r, view_->Decibels());
        RefineFrequency();
    }
    RefreshTacho();
    Redraw();
    view_->TakeChanges();
    Sync();
    // Called explicitly because DrawCursor returns before its own call when the record has no
    // points, and the buttons would keep their previous state.
    UpdateEnabling();
    return true;
}

void SpectrumWindow::ApplyKindLayout() {
    // Before the first record there is no kind to decide by, so a restored layout is left as it
    // is.
    if (!view_->HasRecord()) return;
    auto show = [](QToolBar* bar, bool on) {
        bar->setVisible(on);
        // Disabling the toggle action also drops the bar from the panels menu, so the user cannot
        // bring back a bar that does not fit the record.
        bar->toggleViewAction()->setEnabled(on);
    };
    const bool masks = view_->MasksAvailable();
    show(harmonicsBar_, view_->HarmonicsAvailable());
    show(maskBar_, masks);
    show(linearBar_, masks);
    show(defectBar_, masks);
    show(apfcBar_, view_->Kind() == DataKindApfc);
    show(middleBar_, view_->EnvelopeSpectrum());
    // These controls are shown or hidden one by one through their actions, since a widget in a
    // tool bar is governed by the action that holds it.
    for (QAction* a : refinedControls_) a->setVisible(view_->EnvelopeSpectrum());
}

graphs::GraphCursor& SpectrumWindow::Model() { return *view_; }

void SpectrumWindow::SetThreeLineValues(bool on) {
    // The preview follows the window's button from now on.
    if (sources_.settings) sources_.settings->ThreePointAverage = on;
    view_->SetThreeLineValues(on);
    threeLines_->setChecked(on);
    // The three-line flag is an argument of DrawRecord, so the curve has to be drawn again for it
    // to take effect.
    Redraw();
    Sync();
}

void SpectrumWindow::SetMode(int mode) {
    view_->SetMode(mode);
    // Mode 1 is V, 2 is S and 0 is A. The checks follow the view's mode rather than the argument,
    // and are set here because Sync reaches Redraw only when the view reports a change.
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == view_->Mode());
    Sync();
}

void SpectrumWindow::SetDecibels(bool on) {
    view_->SetDecibels(on);
    decibels_->setChecked(view_->Decibels());
    // Recalculated before Sync, so that a redraw it starts already has the line in the new units.
    if (view_->EnvelopeSpectrum()) middleLine_ = graphs::WindowMiddleLine(view_->Record(), view_->Decibels());
    Sync();
}

void SpectrumWindow::Redraw() {
    // Draws the curve from the view's current units and keeps the returned axis ranges for zooming
    // and for the overlays.
    drawn_ = charts::DrawRecord(view_->Record(), *plot_, view_->Mode(), view_->Decibels(), view_->ThreeLineValues());
    const int mode = view_->Mode();
    modeButton_->setText(QLatin1String(mode == 1 ? "V" : mode == 2 ? "S" : "A"));
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == mode);
    decibels_->setChecked(view_->Decibels());
    // Current and home ranges both start from the new curve, so redrawing discards any zoom.
    homeX_ = x_ = drawn_.x;
    homeY_ = y_ = graphs::HomeYRange(drawn_.y, *view_);
    // The curves have just been drawn again, so the visibility chosen with the two check boxes is
    // applied anew; a chart without the series gives null.
    if (auto* s = charts::Series(*plot_, SeriesApfcAmplitude)) s->setVisible(apfcAmplitude_->isChecked());
    if (auto* s = charts::Series(*plot_, SeriesApfcPhase)) s->setVisible(apfcPhase_->isChecked());
    ApplyAxes();
    DrawOverlays();
}

std::int64_t SpectrumWindow::LinkedLinearMask() const {
    // A record without a point has no linked mask; 0 is returned without a search.
    if (view_->PointId() == 0) return 0;
    return diagnostics::FindMask(*sources_.data, view_->PointId(), diagnostics::kLinearMask, view_->Record(),
                                 diagnostics::kAnyMode);
}

void SpectrumWindow::DrawOverlays() {
    if (drawn_.Empty()) return;
    charts::SetSeriesPoints(*plot_, SeriesMask, view_->MaskPoints());
    // The lines are kept in a member because PrintChart hands the same ones to the printed chart.
    std::vector<graphs::OverlayLine>& lines = lines_;
    lines.clear();
    if (view_->MasksAvailable() && view_->PointId() != 0) {
        try {
            lines = graphs::DefectItemLines(*sources_.data, view_->PointId(), view_->Record(), defects_->currentIndex(),
                                            view_->ActiveRpm(), view_->MinX(), view_->MaxX());
        } catch (const Error& e) {
            // A failure while reading the lines is shown as information only. The list was cleared
            // beforehand, so the remaining overlays are drawn without linear mask lines.
            Report(e.what(), false);
        }
    }
    charts::SetVerticalLines(*plot_, SeriesLinearMask, lines);
    charts::SetSeriesPoints(*plot_, SeriesMiddleLine, middleLine_);
    charts::SetUserMarks(*plot_, view_->UserMarks());
    // Passes the active speed when the axis is in orders and 0 when it is in frequency.
    charts::ShowOrders(*plot_, view_->InOrders() ? view_->ActiveRpm() : 0);
    // Must come last: the enabled states it updates depend on the mask lines set above.
    DrawCursor();
}

void SpectrumWindow::DrawCursor() {
    if (drawn_.Empty() || view_->PointCount() == 0) return;
    const ChartPoint cross = view_->CrossPoint();
    charts::SetCursorCross(*plot_, cross.x, cross.y, view_->MinX(), view_->MaxX());
    charts::SetCursorLabel(*plot_, showHint_->isChecked(), cross.x, cross.y,
                           QString::fromStdString(view_->CursorYText()));
    charts::SetMarkers(*plot_, view_->Markers());
    // A mark set with Space shows at once, and marks the view dropped with its curve go too.
    charts::SetUserMarks(*plot_, view_->UserMarks());
    // With phase markers off an empty list is passed instead of skipping the call, as skipping
    // would leave earlier lines on the chart.
    const std::vector<double> phases = view_->ShowPhases() ? view_->PhaseMarkers() : std::vector<double>{};
    charts::SetVerticalLines(*plot_, SeriesPhases, phases);
    UpdateApfcReadOuts();
    UpdateMiddleLineReadOuts();
    UpdateEnabling();
}

void SpectrumWindow::UpdateEnabling() {
    const bool masks = view_->MasksAvailable();
    const bool maskShown = !view_->MaskPoints().empty();
    // Creating a mask needs a curve, choosing one needs a point, and saving needs both a shown
    // mask and a point. Unlinking and editing need only a shown mask.
    createMask_->setEnabled(masks && view_->PointCount() > 0);
    saveMask_->setEnabled(masks && maskShown && view_->PointId() != 0);
    unselectMask_->setEnabled(masks && maskShown);
    editMask_->setEnabled(masks && maskShown);
    editMask_->setChecked(view_->EditMask());
    selectMask_->setEnabled(masks && view_->PointId() != 0);
    selectLinear_->setEnabled(masks && view_->PointId() != 0);
    // The chart itself is asked whether linear mask lines are drawn, so this is right only after
    // DrawOverlays has set them.
    const bool linear = masks && charts::SeriesShown(*plot_, SeriesLinearMask);
    unselectLinear_->setEnabled(linear);
    enableLines_->setEnabled(linear);
    const bool harmonics = view_->HarmonicsAvailable() && !view_->LogX();
    // The view turns the markers off on a logarithmic X axis: the boxes say so.
    const std::pair<QCheckBox*, bool> checks[] = {{chkHarmonics_, view_->ShowHarmonics()},
                                                  {chkSubharmonics_, view_->ShowSubharmonics()},
                                                  {chkSidebands_, view_->ShowSidebands()}};
    for (const auto& [box, on] : checks) {
        // Without the blocker, setChecked would emit the box's signals and run the handlers of a
        // user click while the window is only reflecting the view.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    chkHarmonics_->setEnabled(harmonics);
    chkSubharmonics_->setEnabled(harmonics);
    chkSidebands_->setEnabled(harmonics);
    for (QWidget* w : std::initializer_list<QWidget*>{edHarmonics_, edSubharmonics_, edModulation_, edMultiplier_})
        w->setEnabled(harmonics);
    refreshHarmonics_->setEnabled(harmonics);
    // The stored tachometer reading can be taken only if the record belongs to a point and that
    // reading is above zero.
    tachoButton_->setEnabled(view_->PointId() != 0 && view_->PointTachoRpm() > 0);
    tachoButton_->setText(Q(view_->TachoButtonText()));
    middleLineButton_->setEnabled(view_->EnvelopeSpectrum());
    refreshFreq_->setEnabled(view_->EnvelopeSpectrum());
}

void SpectrumWindow::UpdateApfcReadOuts() {
    if (view_->Kind() != DataKindApfc) return;
    const int i = view_->CursorIndex();
    const TNodeData& r = view_->Record();
    // Covers a cursor on no point as well as one past the end of the amplitudes; the boxes then
    // keep their earlier text.
    if (i < 0 || i >= view_->PointCount() || static_cast<std::size_t>(i) >= r.A.size()) return;
    const std::size_t k = static_cast<std::size_t>(i);
    apfcAmplLabel_->setText(Q(base::FormatPicture("##0.0", r.A[k], base::DisplayLocale())));
    apfcFreqLabel_->setText(Q(base::FormatPicture("##0.000", r.X[k], base::DisplayLocale())));
    // The phase array may be shorter than the amplitudes; a missing phase is shown as 0.
    const double phase = k < r.S.size() ? r.S[k] : 0;
    apfcPhaseLabel_->setText(Q(base::FormatPicture("##0°;-##0°", phase, base::DisplayLocale())));
}

void SpectrumWindow::UpdateMiddleLineReadOuts() {
    if (!view_->EnvelopeSpectrum()) return;
    const bool have = !middleLine_.empty();
    // The boxes are hidden while there is no middle line, and the modulation box also needs the
    // decibel scale.
    approximatedAction_->setVisible(have);
    deltaAction_->setVisible(have);
    modulationAction_->setVisible(have && view_->Decibels());
    if (!have) return;
    std::vector<double> line;
    line.reserve(middleLine_.size());
    // The view's read-out takes bare levels, one per point in the order of the curve, so the
    // frequencies are dropped.
    for (const ChartPoint& p : middleLine_) line.push_back(p.y);
    const auto readouts = view_->MiddleLineReadout(line);
    if (!readouts) return;
    approximated_->setText(Q(readouts->approximated));
    delta_->setText(Q(readouts->delta));
    modulation_->setText(Q(readouts->modulation));
}

void SpectrumWindow::ApplyAxes() {
    QCPAxis* x = plot_->xAxis;
    QCPAxis* y = plot_->yAxis;
    // The X range is changed only when the scale type switches, so repeated calls keep the user's
    // zoom.
    if (view_->LogX() && x->scaleType() != QCPAxis::stLogarithmic) {
        x->setScaleType(QCPAxis::stLogarithmic);
        x->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        // A logarithmic axis cannot start at zero or below, so such a start moves to a thousandth
        // of the home maximum: 0 to 1000 becomes 1 to 1000. The floor of 1e-6 covers a home
        // maximum of zero.
        if (x_.min <= 0) x_.min = std::max(homeX_.max / 1000, 1e-6);
    } else if (!view_->LogX() && x->scaleType() != QCPAxis::stLinear) {
        x->setScaleType(QCPAxis::stLinear);
        x->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        x_ = homeX_;
    }
    if (view_->LogY()) {
        // A logarithmic left axis starts three decades below the largest value.
        y->setScaleType(QCPAxis::stLogarithmic);
        y->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        // The floor keeps the range above zero for a curve without positive values. With a largest
        // value of 20 and a current upper end of 22, the axis runs from 0.02 to 22.
        const double top = std::max(view_->MaxY(), 1e-9);
        y_ = {top / 1000, std::max(y_.max, top)};
    } else if (y->scaleType() != QCPAxis::stLinear) {
        y->setScaleType(QCPAxis::stLinear);
        y->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        // The range set for the logarithmic axis is of no use on a linear one, so the axis returns
        // to its home range.
        y_ = homeY_;
    }
    charts::ShowGrid(*plot_, grid_->isChecked());
    ShowRanges();
}

// x_ and y_ hold the ranges and the chart only receives them, so a change to either shows after
// this call.
void SpectrumWindow::ShowRanges() { charts::ShowRanges(*plot_, x_, y_); }

void SpectrumWindow::KeepMaskInView() {
    // On a logarithmic left axis ApplyAxes decides the range, so it is not widened here.
    if (view_->LogY()) return;
    bool widened = false;
    for (const ChartPoint& p : view_->MaskPoints()) {
        // A point that is not finite would stretch the range without limit.
        if (!std::isfinite(p.y)) continue;
        // The home range grows along with the visible one, so the mask stays in sight after
        // ResetZoom. With a range of 0 to 10 and a mask point at 14, both become 0 to 14; ranges
        // are never narrowed here.
        for (records::AxisRange* r : {&y_, &homeY_}) {
            if (p.y <= r->max && p.y >= r->min) continue;
            r->max = std::max(r->max, p.y);
            r->min = std::min(r->min, p.y);
            widened = true;
        }
    }
    if (widened) ShowRanges();
}

void SpectrumWindow::Repaint(unsigned changes) {
    // The flags are tested from the widest redraw to the narrowest, and each branch ends in
    // DrawCursor through the calls it makes.
    if (changes & graphs::ChangedData) {
        Redraw();
        return;
    }
    if (changes & graphs::ChangedAxes) {
        ApplyAxes();
        DrawOverlays();
        return;
    }
    if (changes & graphs::ChangedMask) {
        KeepMaskInView();
        DrawOverlays();
        return;
    }
    if (changes & (graphs::ChangedCursor | graphs::ChangedMarkers | graphs::ChangedSettings)) DrawCursor();
}

void SpectrumWindow::Report(const std::string& text, bool error) {
    // Messages go through the prompter, so they appear over this window, or wherever the supplied
    // prompter sends them.
    app::Question q;
    q.kind = error ? app::MessageKind::Error : app::MessageKind::Information;
    q.key = app::kFailureKey;
    q.text = text;
    q.buttons = {app::Button::Ok};
    sources_.prompter->Ask(q);
}

void SpectrumWindow::RefineFrequency() {
    // When the view cannot refine the frequency the box is cleared, so that no result from an
    // earlier value stays on show.
    if (const auto hz = view_->RefinedFrequency(edPmFreq_->value()))
        stricterFreq_->setText(Q(graphs::SpectrumView::RefinedFrequencyText(*hz)));
    else
        stricterFreq_->clear();
}

void SpectrumWindow::ShowMiddleLineDialog() {
    MiddleLineDialog dialog(view_->Record(), view_->Mode(), this);
    // The callback captures this window, which is sound because the dialog is a local object that
    // ends with this function.
    dialog.SetPreview([this](const std::vector<double>& line) {
        const TNodeData& r = view_->Record();
        middleLine_.clear();
        // Stops at the shorter of the line and the frequencies, and converts each level to the
        // units of the curve it is drawn over.
        for (std::size_t i = 0; i < line.size() && i < r.X.size(); ++i)
            middleLine_.push_back({r.X[i], ToDb(view_->Mode(), view_->Decibels(), line[i])});
        charts::SetSeriesPoints(*plot_, SeriesMiddleLine, middleLine_);
        UpdateMiddleLineReadOuts();
        // Replots at once, so the line on the chart follows each change in the dialog.
        plot_->replot();
    });
    // The result of exec is not used: the line last stored by the preview callback is the one that
    // stays.
    dialog.exec();
}

void SpectrumWindow::ExportCurve() {
    const QString file = ChooseSaveFile(this, tr("Structured file (*.prn)"));
    // An empty name means that the user cancelled, so nothing is written or reported.
    if (file.isEmpty()) return;
    try {
        // Writes the view's current Y values along with the record, so the file follows what is
        // displayed.
        graphs::ExportPrn(file.toStdString(), view_->Record(), view_->CurrentY());
    } catch (const Error& e) {
        Report(e.what(), true);
    }
}

// ---- Zoom, picture, print

void SpectrumWindow::ZoomIn() {
    // Zooming changes only the ranges kept by the window. The view is not involved, so ShowRanges
    // is enough and no Sync follows.
    x_ = AfterZoom(ZoomedRange(x_, 120, view_->LogX()), false);
    y_ = AfterZoom(ZoomedRange(y_, 120, false), view_->Kind() == DataKindSignal);
    ShowRanges();
}

void SpectrumWindow::ZoomOut() {
    x_ = AfterZoom(ZoomedRange(x_, 80, view_->LogX()), false);
    y_ = AfterZoom(ZoomedRange(y_, 80, false), view_->Kind() == DataKindSignal);
    ShowRanges();
}

void SpectrumWindow::ResetZoom() {
    x_ = homeX_;
    y_ = homeY_;
    // ApplyAxes is used rather than ShowRanges because a logarithmic left axis needs its lower end
    // worked out again from the restored maximum.
    ApplyAxes();
    // The selected range belongs to the view, so resetting it needs a Sync to update the
    // read-outs.
    view_->ResetRange();
    Sync();
}

void SpectrumWindow::SaveImage() {
    const QString file = ChooseSaveFile(this, ChartPictureFilters());
    if (file.isEmpty()) return;
    try {
        charts::SaveChartPicture(*plot_, file);
    } catch (const Error& e) {
        Report(e.what(), true);
    }
}

void SpectrumWindow::PrintGraph() {
    // For FFT records the print action opens the report menu at the mouse pointer; other kinds
    // print the chart directly.
    if (view_->Kind() == DataKindFft) {
        reportMenu_->popup(QCursor::pos());
        return;
    }
    PrintChart();
}

void SpectrumWindow::PrintChart() {
    // Does nothing when no print function was supplied. The overlay lines and the middle line are
    // the ones last drawn, so the print matches the screen.
    if (sources_.printChart)
        sources_.printChart(view_->Record(), reports::WindowChart(*view_, lines_, middleLine_), sources_.remark);
}

// ---- Mouse and keys

bool SpectrumWindow::eventFilter(QObject* watched, QEvent* event) {
    // Until a curve is drawn the axes have no meaningful scale for turning pixels into
    // frequencies.
    if (watched == plot_ && !drawn_.Empty()) {
        if (event->type() == QEvent::MouseMove) {
            // Moving sets the start of the band; with the left button held, its end.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const double x = plot_->xAxis->pixelToCoord(mouse->position().x());
            if (mouse->buttons() & Qt::LeftButton)
                view_->SetEndX(x);
            else
                view_->SetStartX(x);
            // A move is not consumed, so the chart still gets it for its own handling; the double
            // click below is consumed.
            Sync();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            view_->PlaceCursorAt(plot_->xAxis->pixelToCoord(mouse->position().x()));
            Sync();
            return true;
        }
    }
    // Keys on the chart are handled by the base filter, so events not taken here must be passed on
    // to it.
    return GraphWindow::eventFilter(watched, event);
}

bool SpectrumWindow::HandleOtherKey(int, Qt::KeyboardModifiers) { return false; }

void SpectrumWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in the speed field posts it and gives the chart the keys again.
    if (tacho_->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Returning without calling the base keeps Enter from being processed further once the
        // speed is posted.
        RefreshTacho();
        plot_->setFocus();
        return;
    }
    GraphWindow::keyPressEvent(event);
}

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    // An unsaved mask is offered for saving; the window always closes.
    Write([this] { view_->Close(); });
    event->accept();
    // Closing does not delete the window, so receivers of this signal can still use the object.
    emit closed();
}

void SpectrumWindow::Retranslate() {
    // The base goes first for its own controls; the rest needs the tool bars made by
    // BuildToolBars.
    GraphWindow::Retranslate();
    Hint(modeButton_, tr("Units: acceleration, velocity, displacement"));
    Hint(decibels_, QStringLiteral("dB"), tr("Amplitudes in dB"));
    Hint(phases_, QStringLiteral("P"), tr("Phase markers"));
    Hint(legend_, tr("Legend"), tr("Show the legend"));
    Hint(grid_, tr("Grid"), tr("Show the grid"));
    // This hint depends on the state of the view, which is why ToggleOrders sets it as well.
    Hint(xInOrders_, tr("Frequency"), Q(view_->OrdersHint()));
    Hint(export_, tr("Export"), tr("Export the curve to a text file"));
    Hint(showHint_, tr("Hint"), tr("Show the value at the cursor"));
    Hint(threeLines_, tr("3 lines"), tr("FFT value by three lines"));
    printMeasurements_->setText(tr("Measurements"));
    printFrequencies_->setText(tr("Characteristic frequencies"));
    printFrequenciesBrief_->setText(tr("Characteristic frequencies (brief)"));
    activateSpectrum_->setText(tr("Activate spectrum"));
    harmonicsBar_->setWindowTitle(tr("Harmonicts"));
    maskBar_->setWindowTitle(tr("Mask"));
    linearBar_->setWindowTitle(tr("Linear mask"));
    apfcBar_->setWindowTitle(tr("APFC"));
    middleBar_->setWindowTitle(tr("Middle line"));
    defectBar_->setWindowTitle(tr("Defect type"));
    parametersWindow_->setWindowTitle(tr("Parameters"));
    commentsWindow_->setWindowTitle(tr("Comments"));
    Hint(chkHarmonics_, tr("Harmonics"));
    Hint(chkSubharmonics_, tr("Subharmonics"));
    Hint(chkSidebands_, tr("Sidebands"));
    Hint(edModulation_, tr("Sideband spacing, Hz"));
    Hint(refreshHarmonics_, tr("Refresh"), tr("Redraw the markers"));
    Hint(selectMask_, tr("Select mask"), tr("Choose the spectrum mask of the point"));
    Hint(unselectMask_, tr("Unlink mask"), tr("Unlink mask from the current point"));
    Hint(createMask_, tr("Create mask"), tr("Create a mask from the spectrum"));
    Hint(saveMask_, tr("Save mask"), tr("Save the mask"));
    Hint(editMask_, tr("Edit mask"), tr("Edit the mask with Ctrl and the arrow keys"));
    Hint(edMaskDx_, tr("Offset of mask by frequency (in lines)"));
    Hint(edMaskDy_, tr("Offset of mask by amplitude (in %)"));
    Hint(selectLinear_, tr("Select linear mask"), tr("Choose the linear mask of the point"));
    Hint(unselectLinear_, tr("Unlink linear mask"), tr("Unlink mask from the current point"));
    Hint(enableLines_, tr("Lines"), tr("Active lines of the linear mask"));
    Hint(tacho_, tr("Active value of tachometer in point, rpm"));
    Hint(tachoButton_, tr("Tacho"), tr("Take the stored tachometer reading"));
    Hint(refreshFreq_, tr("Refine"), tr("Refine the rotation frequency"));
    apfcAmplitude_->setText(tr("Amplitude"));
    apfcPhase_->setText(tr("Phase"));
    Hint(middleLineButton_, tr("Middle line"), tr("Middle line"));
    defects_->setItemText(0, tr("Linear mask"));
    // Entry 0 is the linear mask and the defect types start at 1, so i = 3 gives "Defect3". Only
    // the texts are replaced, so the chosen entry stays selected.
    for (int i = 1; i <= kDefectTypeItems; ++i) defects_->setItemText(i, tr("Defect%1").arg(i));
    // Has to follow the loop, because the hint repeats the text of the selected entry in the new
    // language.
    Hint(defects_, defects_->currentText());
}

}  // namespace vmx::gui
