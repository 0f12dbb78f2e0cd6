#include "spectrum_window.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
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
#include "graphs/overlays.h"
#include "graphs/prn_export.h"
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


QAction* Toggle(QObject* owner, const char* name) {
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    return a;
}

QAction* Button(QObject* owner, const char* name) {
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

void Hint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

void Hint(QAction* a, const QString& text, const QString& hint) {
    a->setText(text);
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

}  // namespace

SpectrumWindow::SpectrumWindow(GraphSources sources, QWidget* parent)
    : GraphWindow(QLatin1String(kWindowClass), parent),
      sources_(std::move(sources)),
      view_(std::make_unique<graphs::SpectrumView>(*sources_.data, *sources_.prompter)) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chGraph"));
    plot_->setAntialiasedElements(QCP::aePlottables);
    plot_->setNoAntialiasingOnDrag(true);
    // Long curves: polylines drawn in one go, not stroked segment by segment.
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    plot_->plotLayout()->setMargins(QMargins(4, 4, 4, 4));
    charts::SetUpChart(*plot_);
    plot_->setMouseTracking(true);
    plot_->installEventFilter(this);
    SetChart(plot_);
    BuildToolBars();
    resize(1100, 700);
    Retranslate();
}

SpectrumWindow::~SpectrumWindow() = default;


void SpectrumWindow::BuildToolBars() {
    // Main tool bar: the view's own switches before the base's save/print/close group.
    QAction* before = saveToFile_;
    modeButton_ = new QToolButton;
    modeButton_->setObjectName(QStringLiteral("btnMode"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    auto* modeMenu = new QMenu(modeButton_);
    const char* modeNames[] = {"ModeAItem", "ModeVItem", "ModeSItem"};
    const char* modeLetters[] = {"A", "V", "S"};
    for (int m = 0; m < 3; ++m) {
        modeItems_[m] = modeMenu->addAction(QLatin1String(modeLetters[m]));
        modeItems_[m]->setObjectName(QLatin1String(modeNames[m]));
        modeItems_[m]->setCheckable(true);
        connect(modeItems_[m], &QAction::triggered, this, [this, m] { SetMode(m); });
    }
    modeButton_->setMenu(modeMenu);
    mainToolBar_->insertWidget(before, modeButton_);
    decibels_ = Toggle(this, "btnDecibels");
    connect(decibels_, &QAction::triggered, this, [this](bool on) { SetDecibels(on); });
    phases_ = Toggle(this, "btnShowFazes");
    connect(phases_, &QAction::triggered, this, [this](bool on) {
        view_->SetShowPhases(on);
        Sync();
        DrawCursor();
    });
    legend_ = Toggle(this, "btnLegend");
    connect(legend_, &QAction::toggled, this, [this](bool on) {
        charts::ShowLegend(*plot_, on);
        plot_->replot();
    });
    grid_ = Toggle(this, "btnShowAxis");
    connect(grid_, &QAction::toggled, this, [this] { ApplyAxes(); });
    xInOrders_ = Toggle(this, "btnXLabel");
    xInOrders_->setEnabled(false);
    connect(xInOrders_, &QAction::triggered, this, [this] {
        if (const auto message = view_->ToggleOrders()) ShowTachoZero(*message);
        xInOrders_->setChecked(view_->InOrders());
        Hint(xInOrders_, tr("Frequency"), Q(view_->OrdersHint()));
        Sync();
        DrawOverlays();
    });
    export_ = Button(this, "btnExport");
    export_->setEnabled(false);
    connect(export_, &QAction::triggered, this, &SpectrumWindow::ExportCurve);
    showHint_ = Toggle(this, "btnShowHint");
    connect(showHint_, &QAction::toggled, this, [this] { DrawCursor(); });
    threeLines_ = Toggle(this, "btnYValueMode");
    connect(threeLines_, &QAction::triggered, this, [this](bool on) { SetThreeLineValues(on); });
    for (QAction* a : {decibels_, phases_, legend_, grid_, xInOrders_, export_, showHint_, threeLines_})
        mainToolBar_->insertAction(before, a);
    mainToolBar_->insertSeparator(before);

    // Printing an FFT spectrum offers its reports; other kinds print the chart at once.
    reportMenu_ = new QMenu(this);
    reportMenu_->setObjectName(QStringLiteral("ReportPopupMenu"));
    printMeasurements_ = reportMenu_->addAction(QString());
    printMeasurements_->setObjectName(QStringLiteral("MeasurementsItem"));
    connect(printMeasurements_, &QAction::triggered, this, &SpectrumWindow::PrintChart);
    printFrequencies_ = reportMenu_->addAction(QString());
    printFrequencies_->setObjectName(QStringLiteral("FrequenciesItem"));
    printFrequenciesBrief_ = reportMenu_->addAction(QString());
    printFrequenciesBrief_->setObjectName(QStringLiteral("FrequenciesBriefItem"));
    // The characteristic-frequency reports are not printable from here yet.
    printFrequencies_->setEnabled(false);
    printFrequenciesBrief_->setEnabled(false);

    activateSpectrum_ = new QAction(this);
    activateSpectrum_->setObjectName(QStringLiteral("SwitchToSpectrumPopupItem"));
    activateSpectrum_->setShortcut(QKeySequence(Qt::Key_F12));
    connect(activateSpectrum_, &QAction::triggered, this, [this] { plot_->setFocus(); });
    addAction(activateSpectrum_);

    // "Harmonicts"
    harmonicsBar_ = AddToolBar(QStringLiteral("HarmonicsToolbar"));
    chkHarmonics_ = new QCheckBox(QStringLiteral("H"));
    chkHarmonics_->setObjectName(QStringLiteral("chkHarmoniq"));
    edHarmonics_ = new QSpinBox;
    edHarmonics_->setObjectName(QStringLiteral("edHarmoniq"));
    edHarmonics_->setRange(0, 1000);
    edHarmonics_->setValue(10);
    chkSubharmonics_ = new QCheckBox(QStringLiteral("S"));
    chkSubharmonics_->setObjectName(QStringLiteral("chkSubHarmoniq"));
    edSubharmonics_ = new QSpinBox;
    edSubharmonics_->setObjectName(QStringLiteral("edSubHarmoniq"));
    edSubharmonics_->setRange(0, 1000);
    edSubharmonics_->setValue(3);
    chkSidebands_ = new QCheckBox(QStringLiteral("M"));
    chkSidebands_->setObjectName(QStringLiteral("chkModulation"));
    edModulation_ = new QLineEdit;
    edModulation_->setObjectName(QStringLiteral("edModulation"));
    edModulation_->setMaximumWidth(70);
    edMultiplier_ = new QSpinBox;
    edMultiplier_->setObjectName(QStringLiteral("edMultiplier"));
    edMultiplier_->setRange(1, 1000);
    edMultiplier_->setValue(3);
    refreshHarmonics_ = Button(this, "btnRefreshHarmoniqs");
    for (QWidget* w : std::initializer_list<QWidget*>{chkHarmonics_, edHarmonics_, chkSubharmonics_, edSubharmonics_,
                                                      chkSidebands_, edModulation_, edMultiplier_}) {
        harmonicsBar_->addWidget(w);
        w->setEnabled(false);
    }
    harmonicsBar_->addAction(refreshHarmonics_);
    refreshHarmonics_->setEnabled(false);
    connect(chkHarmonics_, &QCheckBox::toggled, this, [this](bool on) {
        view_->SetShowHarmonics(on);
        Sync();
    });
    connect(chkSubharmonics_, &QCheckBox::toggled, this, [this](bool on) {
        view_->SetShowSubharmonics(on);
        Sync();
    });
    connect(chkSidebands_, &QCheckBox::toggled, this, [this](bool on) {
        view_->SetShowSidebands(on);
        Sync();
    });
    connect(edHarmonics_, &QSpinBox::valueChanged, this, [this](int n) {
        view_->SetHarmonicCount(n);
        Sync();
    });
    connect(edSubharmonics_, &QSpinBox::valueChanged, this, [this](int n) {
        view_->SetSubharmonicCount(n);
        Sync();
    });
    connect(edMultiplier_, &QSpinBox::valueChanged, this, [this](int n) {
        view_->SetSidebandCount(n);
        Sync();
    });
    connect(edModulation_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Not a number: ignored.
        bool ok = false;
        const double hz = QLocale().toDouble(text, &ok);
        if (ok) view_->SetSidebandSpacingHz(hz);
        Sync();
    });
    connect(refreshHarmonics_, &QAction::triggered, this, [this] { DrawCursor(); });

    // "Mask"
    addToolBarBreak();
    maskBar_ = AddToolBar(QStringLiteral("MaskToolbar"));
    selectMask_ = Button(this, "btnSelectMask");
    unselectMask_ = Button(this, "btnUnselectMask");
    createMask_ = Button(this, "btnCreateMask");
    saveMask_ = Button(this, "btnSaveMask");
    editMask_ = Toggle(this, "btnEditMask");
    for (QAction* a : {selectMask_, unselectMask_, createMask_, saveMask_, editMask_}) {
        maskBar_->addAction(a);
        a->setEnabled(false);
    }
    connect(selectMask_, &QAction::triggered, this, &SpectrumWindow::SelectMask);
    connect(unselectMask_, &QAction::triggered, this, [this] {
        view_->UnlinkMask(diagnostics::kSpectrumMask);
        Sync();
        DrawOverlays();
    });
    connect(createMask_, &QAction::triggered, this, [this] {
        view_->CreateMask();
        Sync();
    });
    connect(saveMask_, &QAction::triggered, this, [this] {
        view_->SaveMask();
        Sync();
        UpdateEnabling();
    });
    connect(editMask_, &QAction::triggered, this, [this](bool on) {
        view_->SetEditMask(on);
        Sync();
        plot_->setFocus();
    });
    edMaskDx_ = new QSpinBox;
    edMaskDx_->setObjectName(QStringLiteral("edMaskdX"));
    edMaskDx_->setRange(0, 1000);
    edMaskDx_->setValue(1);
    edMaskDy_ = new QDoubleSpinBox;
    edMaskDy_->setObjectName(QStringLiteral("edMaskdY"));
    edMaskDy_->setRange(-1000, 1000);
    edMaskDy_->setDecimals(1);
    edMaskDy_->setValue(5);
    maskBar_->addWidget(edMaskDx_);
    maskBar_->addWidget(edMaskDy_);
    connect(edMaskDx_, &QSpinBox::valueChanged, this, [this](int n) { view_->SetMaskDX(n); });
    connect(edMaskDy_, &QDoubleSpinBox::valueChanged, this, [this](double v) { view_->SetMaskDY(v); });

    // "Linear mask"
    linearBar_ = AddToolBar(QStringLiteral("LinearMaskToolbar"));
    selectLinear_ = Button(this, "btnSelectLinearMask");
    unselectLinear_ = Button(this, "btnUnSelectLinearMask");
    enableLines_ = Button(this, "btnEnableLines");
    for (QAction* a : {selectLinear_, unselectLinear_, enableLines_}) {
        linearBar_->addAction(a);
        a->setEnabled(false);
    }
    connect(selectLinear_, &QAction::triggered, this, &SpectrumWindow::SelectLinearMask);
    connect(unselectLinear_, &QAction::triggered, this, [this] {
        view_->UnlinkMask(diagnostics::kLinearMask);
        Sync();
        DrawOverlays();
    });
    connect(enableLines_, &QAction::triggered, this, &SpectrumWindow::EnableLines);
    tacho_ = new QLineEdit;
    tacho_->setObjectName(QStringLiteral("dbeTacho"));
    tacho_->setMaximumWidth(80);
    linearBar_->addWidget(tacho_);
    connect(tacho_, &QLineEdit::editingFinished, this, [this] { RefreshTacho(); });
    tachoButton_ = Button(this, "btnTacho");
    tachoButton_->setEnabled(false);
    connect(tachoButton_, &QAction::triggered, this, [this] {
        if (!view_->TakeTachoReading()) return;
        tacho_->setText(Q(base::FormatPicture("0.###", view_->ActiveRpm(), base::DisplayLocale())));
        DrawOverlays();
        Sync();
    });
    linearBar_->addAction(tachoButton_);
    refinedControls_ << linearBar_->addSeparator();
    refreshFreq_ = Button(this, "btnRefreshFreq");
    refreshFreq_->setEnabled(false);
    connect(refreshFreq_, &QAction::triggered, this, &SpectrumWindow::RefineFrequency);
    refinedControls_ << refreshFreq_;
    linearBar_->addAction(refreshFreq_);
    edPmFreq_ = new QSpinBox;
    edPmFreq_->setObjectName(QStringLiteral("edPMFreq"));
    edPmFreq_->setRange(0, 100);
    edPmFreq_->setValue(3);
    refinedControls_ << linearBar_->addWidget(new QLabel(QStringLiteral("±")));
    refinedControls_ << linearBar_->addWidget(edPmFreq_);
    refinedControls_ << linearBar_->addWidget(new QLabel(QStringLiteral("%")));
    stricterFreq_ = new QLabel;
    stricterFreq_->setObjectName(QStringLiteral("lbStricterFreq"));
    stricterFreq_->setMinimumWidth(90);
    refinedControls_ << linearBar_->addWidget(stricterFreq_);

    // "APFC"
    apfcBar_ = AddToolBar(QStringLiteral("AFCH"));
    apfcAmplitude_ = new QCheckBox;
    apfcAmplitude_->setObjectName(QStringLiteral("cbAFCHAmpl"));
    apfcAmplitude_->setChecked(true);
    apfcPhase_ = new QCheckBox;
    apfcPhase_->setObjectName(QStringLiteral("cbAFCHPhase"));
    apfcPhase_->setChecked(true);
    // The amplitude check decides which curve the cursor reads; the phase check only shows or hides.
    connect(apfcAmplitude_, &QCheckBox::toggled, this, [this](bool on) {
        view_->SetApfcAmplitude(on);
        Sync();
        Redraw();
    });
    connect(apfcPhase_, &QCheckBox::toggled, this, [this](bool on) {
        if (auto* s = charts::Series(*plot_, SeriesApfcPhase)) s->setVisible(on);
        plot_->replot();
    });
    apfcAmplLabel_ = new QLabel;
    apfcAmplLabel_->setObjectName(QStringLiteral("lbAFCHAmpl"));
    apfcFreqLabel_ = new QLabel;
    apfcFreqLabel_->setObjectName(QStringLiteral("lbAFCHFreq"));
    apfcPhaseLabel_ = new QLabel;
    apfcPhaseLabel_->setObjectName(QStringLiteral("lbAFCHPhase"));
    apfcBar_->addWidget(apfcAmplitude_);
    apfcBar_->addWidget(apfcAmplLabel_);
    apfcBar_->addWidget(apfcFreqLabel_);
    apfcBar_->addWidget(apfcPhase_);
    apfcBar_->addWidget(apfcPhaseLabel_);
    for (QLabel* l : {apfcAmplLabel_, apfcFreqLabel_, apfcPhaseLabel_}) {
        l->setMinimumWidth(60);
        l->setFrameShape(QFrame::StyledPanel);
    }

    // "Middle line"
    middleBar_ = AddToolBar(QStringLiteral("ApproximatedAToolBar"));
    middleLineButton_ = Button(this, "sbtnMidLine");
    middleLineButton_->setEnabled(false);
    connect(middleLineButton_, &QAction::triggered, this, &SpectrumWindow::ShowMiddleLineDialog);
    middleBar_->addAction(middleLineButton_);
    approximated_ = new QLabel;
    approximated_->setObjectName(QStringLiteral("ApproximatedA"));
    delta_ = new QLabel;
    delta_->setObjectName(QStringLiteral("lblDelta"));
    modulation_ = new QLabel;
    modulation_->setObjectName(QStringLiteral("lblModulation"));
    approximatedAction_ = middleBar_->addWidget(approximated_);
    deltaAction_ = middleBar_->addWidget(delta_);
    modulationAction_ = middleBar_->addWidget(modulation_);

    // "Defect type"
    defectBar_ = AddToolBar(QStringLiteral("DefectToolbar"));
    defects_ = new QComboBox;
    defects_->setObjectName(QStringLiteral("cbDefects"));
    defects_->addItem(QString());
    for (int i = 1; i <= 11; ++i) defects_->addItem(QStringLiteral("Defect%1").arg(i));
    connect(defects_, &QComboBox::currentIndexChanged, this, [this](int index) {
        Hint(defects_, defects_->itemText(index));
        DrawOverlays();
    });
    defectBar_->addWidget(defects_);

    // Tool windows.
    parametersGrid_ = new QTableView;
    parametersGrid_->setObjectName(QStringLiteral("ParametersGrid"));
    parameters_ = new RecordTableModel(this);
    parametersGrid_->setModel(parameters_);
    parametersGrid_->verticalHeader()->hide();
    parametersGrid_->horizontalHeader()->setStretchLastSection(true);
    parametersWindow_ = AddToolWindow(QStringLiteral("ParametersWindow"), parametersGrid_, Qt::RightDockWidgetArea);
    comments_ = new QPlainTextEdit;
    comments_->setObjectName(QStringLiteral("SpectrMemo"));
    comments_->setReadOnly(true);
    commentsWindow_ = AddToolWindow(QStringLiteral("CommentsWindow"), comments_, Qt::BottomDockWidgetArea);
    parametersWindow_->hide();
    commentsWindow_->hide();
}

bool SpectrumWindow::SetRecord(const TNodeData& rec) {
    if (MainSeriesIndex(rec.DataKind) < 0 || rec.IsTemplate) return false;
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
    setWindowTitle(Q(r.Path.empty() ? r.Name : r.Path));

    auto show = [](QToolBar* bar, bool on) {
        bar->setVisible(on);
        bar->toggleViewAction()->setEnabled(on);
    };
    const bool masks = view_->MasksAvailable();
    show(harmonicsBar_, view_->HarmonicsAvailable());
    show(maskBar_, masks);
    show(linearBar_, masks);
    show(defectBar_, masks);
    show(apfcBar_, r.DataKind == DataKindApfc);
    show(middleBar_, view_->EnvelopeSpectrum());
    for (QAction* a : refinedControls_) a->setVisible(view_->EnvelopeSpectrum());
    xInOrders_->setEnabled(view_->OrdersAvailable());
    phases_->setEnabled(view_->PhasesAvailable());
    phases_->setChecked(view_->ShowPhases());
    modeButton_->setEnabled(view_->ModeEnabled());
    export_->setEnabled(true);
    const bool reportMenu = r.DataKind == DataKindFft;
    print_->setMenu(reportMenu ? reportMenu_ : nullptr);
    if (auto* button = qobject_cast<QToolButton*>(mainToolBar_->widgetForAction(print_)))
        button->setPopupMode(reportMenu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    threeLines_->setChecked(view_->ThreeLineValues());

    // The parameters and the comment of the measurement.
    RecordTable table;
    table.AddColumn("REM", tr("Parameter").toStdString());
    table.AddColumn("Data", tr("Value").toStdString());
    for (const auto& [name, value] : BuildParameterRows(&r, nullptr)) {
        const std::size_t row = table.AddRow();
        table.Set(row, "REM", name);
        table.Set(row, "Data", value);
    }
    parameters_->SetTable(std::move(table));
    parametersGrid_->resizeColumnToContents(0);
    comments_->setPlainText(Q(sources_.remark));
    if (view_->EnvelopeSpectrum()) {
        middleLine_ = graphs::WindowMiddleLine(r, view_->Decibels());
        RefineFrequency();
    }
    RefreshTacho();
    Redraw();
    view_->TakeChanges();
    Sync();
    UpdateEnabling();
    return true;
}

graphs::GraphCursor& SpectrumWindow::Model() { return *view_; }

void SpectrumWindow::SetThreeLineValues(bool on) {
    // The preview follows the window's button from now on.
    if (sources_.settings) sources_.settings->ThreePointAverage = on;
    view_->SetThreeLineValues(on);
    threeLines_->setChecked(on);
    Redraw();
    Sync();
}

void SpectrumWindow::SetMode(int mode) {
    view_->SetMode(mode);
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == view_->Mode());
    Sync();
}

void SpectrumWindow::SetDecibels(bool on) {
    view_->SetDecibels(on);
    decibels_->setChecked(view_->Decibels());
    if (view_->EnvelopeSpectrum()) middleLine_ = graphs::WindowMiddleLine(view_->Record(), view_->Decibels());
    Sync();
}

void SpectrumWindow::Redraw() {
    drawn_ = charts::DrawRecord(view_->Record(), *plot_, view_->Mode(), view_->Decibels(), view_->ThreeLineValues());
    const int mode = view_->Mode();
    modeButton_->setText(QLatin1String(mode == 1 ? "V" : mode == 2 ? "S" : "A"));
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == mode);
    decibels_->setChecked(view_->Decibels());
    homeX_ = x_ = drawn_.x;
    homeY_ = y_ = graphs::HomeYRange(drawn_.y, *view_);
    if (auto* s = charts::Series(*plot_, SeriesApfcAmplitude)) s->setVisible(apfcAmplitude_->isChecked());
    if (auto* s = charts::Series(*plot_, SeriesApfcPhase)) s->setVisible(apfcPhase_->isChecked());
    ApplyAxes();
    DrawOverlays();
}

std::int64_t SpectrumWindow::LinkedLinearMask() const {
    if (view_->PointId() == 0) return 0;
    return diagnostics::FindMask(*sources_.data, view_->PointId(), diagnostics::kLinearMask, view_->Record(),
                                 diagnostics::kAnyMode);
}

void SpectrumWindow::DrawOverlays() {
    if (drawn_.Empty()) return;
    charts::SetSeriesPoints(*plot_, SeriesMask, view_->MaskPoints());
    std::vector<graphs::OverlayLine>& lines = lines_;
    lines.clear();
    if (view_->MasksAvailable() && view_->PointId() != 0) {
        try {
            lines = graphs::DefectItemLines(*sources_.data, view_->PointId(), view_->Record(), defects_->currentIndex(),
                                            view_->ActiveRpm(), view_->MinX(), view_->MaxX());
        } catch (const Error& e) {
            Report(e.what(), false);
        }
    }
    charts::SetVerticalLines(*plot_, SeriesLinearMask, lines);
    charts::SetSeriesPoints(*plot_, SeriesMiddleLine, middleLine_);
    charts::SetUserMarks(*plot_, view_->UserMarks());
    charts::ShowOrders(*plot_, view_->InOrders() ? view_->ActiveRpm() : 0);
    DrawCursor();
}

void SpectrumWindow::DrawCursor() {
    if (drawn_.Empty() || view_->PointCount() == 0) return;
    const ChartPoint cross = view_->CrossPoint();
    charts::SetCursorCross(*plot_, cross.x, cross.y, view_->MinX(), view_->MaxX());
    charts::SetCursorLabel(*plot_, showHint_->isChecked(), cross.x, cross.y,
                           QString::fromStdString(view_->CursorYText()));
    charts::SetMarkers(*plot_, view_->Markers());
    const std::vector<double> phases = view_->ShowPhases() ? view_->PhaseMarkers() : std::vector<double>{};
    charts::SetVerticalLines(*plot_, SeriesPhases, phases);
    UpdateApfcReadOuts();
    UpdateMiddleLineReadOuts();
    UpdateEnabling();
}

void SpectrumWindow::UpdateEnabling() {
    const bool masks = view_->MasksAvailable();
    const bool maskShown = !view_->MaskPoints().empty();
    createMask_->setEnabled(masks && view_->PointCount() > 0);
    saveMask_->setEnabled(masks && maskShown && view_->PointId() != 0);
    unselectMask_->setEnabled(masks && maskShown);
    editMask_->setEnabled(masks && maskShown);
    editMask_->setChecked(view_->EditMask());
    selectMask_->setEnabled(masks && view_->PointId() != 0);
    selectLinear_->setEnabled(masks && view_->PointId() != 0);
    const bool linear = masks && charts::SeriesShown(*plot_, SeriesLinearMask);
    unselectLinear_->setEnabled(linear);
    enableLines_->setEnabled(linear);
    const bool harmonics = view_->HarmonicsAvailable() && !view_->LogX();
    chkHarmonics_->setEnabled(harmonics);
    chkSubharmonics_->setEnabled(harmonics);
    chkSidebands_->setEnabled(harmonics);
    for (QWidget* w : std::initializer_list<QWidget*>{edHarmonics_, edSubharmonics_, edModulation_, edMultiplier_})
        w->setEnabled(harmonics);
    refreshHarmonics_->setEnabled(harmonics);
    tachoButton_->setEnabled(view_->PointId() != 0 && view_->PointTachoRpm() > 0);
    tachoButton_->setText(Q(view_->TachoButtonText()));
    middleLineButton_->setEnabled(view_->EnvelopeSpectrum());
    refreshFreq_->setEnabled(view_->EnvelopeSpectrum());
}

void SpectrumWindow::UpdateApfcReadOuts() {
    if (view_->Kind() != DataKindApfc) return;
    const int i = view_->CursorIndex();
    const TNodeData& r = view_->Record();
    if (i < 0 || i >= view_->PointCount() || static_cast<std::size_t>(i) >= r.A.size()) return;
    const std::size_t k = static_cast<std::size_t>(i);
    apfcAmplLabel_->setText(Q(base::FormatPicture("##0.0", r.A[k], base::DisplayLocale())));
    apfcFreqLabel_->setText(Q(base::FormatPicture("##0.000", r.X[k], base::DisplayLocale())));
    const double phase = k < r.S.size() ? r.S[k] : 0;
    apfcPhaseLabel_->setText(Q(base::FormatPicture("##0°;-##0°", phase, base::DisplayLocale())));
}

void SpectrumWindow::UpdateMiddleLineReadOuts() {
    if (!view_->EnvelopeSpectrum()) return;
    const bool have = !middleLine_.empty();
    approximatedAction_->setVisible(have);
    deltaAction_->setVisible(have);
    modulationAction_->setVisible(have && view_->Decibels());
    if (!have) return;
    // The middle line one point right of the cursor (the last point on the last one).
    const std::size_t at = std::min(static_cast<std::size_t>(view_->CursorIndex()) + 1, middleLine_.size() - 1);
    const double level = middleLine_[at].y;
    approximated_->setText(Q(base::FormatPicture("0.####", level, base::DisplayLocale())));
    delta_->setText(QString::asprintf("%8.4f", view_->MainY(view_->CursorIndex()) - level));
}

void SpectrumWindow::ApplyAxes() {
    QCPAxis* x = plot_->xAxis;
    QCPAxis* y = plot_->yAxis;
    if (view_->LogX() && x->scaleType() != QCPAxis::stLogarithmic) {
        x->setScaleType(QCPAxis::stLogarithmic);
        x->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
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
        const double top = std::max(view_->MaxY(), 1e-9);
        y_ = {top / 1000, std::max(y_.max, top)};
    } else if (y->scaleType() != QCPAxis::stLinear) {
        y->setScaleType(QCPAxis::stLinear);
        y->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        y_ = homeY_;
    }
    charts::ShowGrid(*plot_, grid_->isChecked());
    ShowRanges();
}

void SpectrumWindow::ShowRanges() { charts::ShowRanges(*plot_, x_, y_); }

void SpectrumWindow::Repaint(unsigned changes) {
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
        DrawOverlays();
        return;
    }
    if (changes & (graphs::ChangedCursor | graphs::ChangedMarkers | graphs::ChangedSettings)) DrawCursor();
}

void SpectrumWindow::Report(const std::string& text, bool error) {
    app::Question q;
    q.kind = error ? app::MessageKind::Error : app::MessageKind::Information;
    q.key = app::kFailureKey;
    q.text = text;
    q.buttons = {app::Button::Ok};
    sources_.prompter->Ask(q);
}

void SpectrumWindow::ShowTachoZero(const std::string& message) {
    app::Question q;
    q.kind = app::MessageKind::Information;
    q.key = "strTachoZero";
    q.text = message;
    q.buttons = {app::Button::Ok};
    sources_.prompter->Ask(q);
    tacho_->setFocus();
}

void SpectrumWindow::RefreshTacho() {
    if (view_->PointId() == 0) {
        tacho_->clear();
        tacho_->setEnabled(false);
        return;
    }
    const QString typed = tacho_->text().trimmed();
    if (tacho_->isModified() && !typed.isEmpty()) {
        bool ok = false;
        const double rpm = QLocale().toDouble(typed, &ok);
        if (ok && rpm >= 0) {
            try {
                storage::SetPointTacho(*sources_.data, view_->PointId(), rpm);
            } catch (const Error& e) {
                Report(e.what(), true);
            }
        }
        tacho_->setModified(false);
    }
    view_->ReloadActiveRpm();
    tacho_->setText(Q(base::FormatPicture("0.###", view_->ActiveRpm(), base::DisplayLocale())));
    DrawOverlays();
    Sync();
}

void SpectrumWindow::RefineFrequency() {
    if (const auto hz = view_->RefinedFrequency(edPmFreq_->value()))
        stricterFreq_->setText(Q(graphs::SpectrumView::RefinedFrequencyText(*hz)));
    else
        stricterFreq_->clear();
}

void SpectrumWindow::SelectMask() {
    if (!view_->MayDiscardMask()) return;
    const TNodeData& r = view_->Record();
    MaskChoiceFilter filter;
    filter.dataType = r.DataKind;
    filter.mode = view_->Mode();
    filter.minFrq = r.FreqMin;
    filter.maxFrq = r.FreqMax;
    filter.lmax = MaskLineRange(r.PointCount, r.DataKind).upper;
    auto preview = [this](const std::vector<diagnostics::SpectrumMaskEntry>& entries) {
        std::vector<ChartPoint> points;
        for (const auto& e : entries) points.push_back({e.frequency, e.amplitude});
        charts::SetSeriesPoints(*plot_, SeriesMaskPreview, points);
        plot_->replot();
    };
    const std::int64_t id =
        MaskChoiceDialog::Choose(*sources_.data, *sources_.prompter, filter, preview, view_->LinkedMaskId(), this);
    charts::SetSeriesPoints(*plot_, SeriesMaskPreview, {});
    if (id != 0 && id != view_->LinkedMaskId()) view_->ChooseMask(id);
    Sync();
    DrawOverlays();
}

void SpectrumWindow::SelectLinearMask() {
    auto preview = [this](const diagnostics::LinearMask& mask) {
        charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview,
                                 graphs::LinearMaskLines(mask, view_->ActiveRpm(), view_->MinX(), view_->MaxX()));
        plot_->replot();
    };
    const std::int64_t current = LinkedLinearMask();
    const std::int64_t id =
        LinearMaskCatalogue::Run(*sources_.data, *sources_.prompter, LinearMaskUse::Choose, preview, current, this);
    charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview, std::vector<double>{});
    if (id != 0 && id != current) {
        try {
            diagnostics::SetLink(*sources_.data, view_->PointId(), current, id);
        } catch (const Error& e) {
            Report(e.what(), true);
        }
    }
    DrawOverlays();
}

void SpectrumWindow::EnableLines() {
    const std::int64_t id = LinkedLinearMask();
    if (id == 0) return;
    ActiveLinesDialog dialog(*sources_.data, id, this);
    dialog.SetPreview([this](const diagnostics::LinearMask& mask) {
        charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview,
                                 graphs::LinearMaskLines(mask, view_->ActiveRpm(), view_->MinX(), view_->MaxX()));
        plot_->replot();
    });
    const bool ok = dialog.exec() == QDialog::Accepted;
    charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview, std::vector<double>{});
    if (ok) DrawOverlays();
    plot_->replot();
}

void SpectrumWindow::ShowMiddleLineDialog() {
    MiddleLineDialog dialog(view_->Record(), view_->Mode(), this);
    dialog.SetPreview([this](const std::vector<double>& line) {
        const TNodeData& r = view_->Record();
        middleLine_.clear();
        for (std::size_t i = 0; i < line.size() && i < r.X.size(); ++i)
            middleLine_.push_back({r.X[i], ToDb(view_->Mode(), view_->Decibels(), line[i])});
        charts::SetSeriesPoints(*plot_, SeriesMiddleLine, middleLine_);
        UpdateMiddleLineReadOuts();
        plot_->replot();
    });
    dialog.exec();
}

void SpectrumWindow::ExportCurve() {
    const QString file = QFileDialog::getSaveFileName(this, tr("Save as"), QString(), tr("Structured file (*.prn)"));
    if (file.isEmpty()) return;
    try {
        graphs::ExportPrn(file.toStdString(), view_->Record(), view_->CurrentY());
    } catch (const Error& e) {
        Report(e.what(), true);
    }
}

// ---- Zoom, picture, print

void SpectrumWindow::ZoomIn() {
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
    ApplyAxes();
    view_->ResetRange();
    Sync();
}

void SpectrumWindow::SaveImage() {
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Save as"), QString(),
                                     tr("Pictures (*.png *.jpg *.bmp);;Vector pictures (*.pdf *.svg)"));
    if (file.isEmpty()) return;
    try {
        charts::SaveChartPicture(*plot_, file);
    } catch (const Error& e) {
        Report(e.what(), true);
    }
}

void SpectrumWindow::PrintGraph() {
    if (view_->Kind() == DataKindFft) {
        reportMenu_->popup(QCursor::pos());
        return;
    }
    PrintChart();
}

void SpectrumWindow::PrintChart() {
    if (sources_.printChart)
        sources_.printChart(view_->Record(), reports::WindowChart(*view_, lines_, middleLine_), sources_.remark);
}

// ---- Mouse and keys

bool SpectrumWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && !drawn_.Empty()) {
        if (event->type() == QEvent::MouseMove) {
            // Moving sets the start of the band; with the left button held, its end.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const double x = plot_->xAxis->pixelToCoord(mouse->position().x());
            if (mouse->buttons() & Qt::LeftButton)
                view_->SetEndX(x);
            else
                view_->SetStartX(x);
            Sync();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            view_->PlaceCursorAt(plot_->xAxis->pixelToCoord(mouse->position().x()));
            Sync();
            return true;
        }
    }
    return GraphWindow::eventFilter(watched, event);
}

bool SpectrumWindow::HandleOtherKey(int, Qt::KeyboardModifiers) { return false; }

void SpectrumWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in the speed field posts it and gives the chart the keys again.
    if (tacho_->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        RefreshTacho();
        plot_->setFocus();
        return;
    }
    GraphWindow::keyPressEvent(event);
}

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    // An unsaved mask is offered for saving; the window always closes.
    view_->Close();
    event->accept();
    emit closed();
}

void SpectrumWindow::Retranslate() {
    GraphWindow::Retranslate();
    Hint(modeButton_, tr("Units: acceleration, velocity, displacement"));
    Hint(decibels_, QStringLiteral("dB"), tr("Amplitudes in dB"));
    Hint(phases_, QStringLiteral("P"), tr("Phase markers"));
    Hint(legend_, tr("Legend"), tr("Show the legend"));
    Hint(grid_, tr("Grid"), tr("Show the grid"));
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
    Hint(defects_, defects_->currentText());
}

}  // namespace vmx::gui
