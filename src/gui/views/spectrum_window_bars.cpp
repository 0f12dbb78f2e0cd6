// The spectrum window's tool bars and tool windows. Actions come from tables: the member that
// keeps each one, its object name (what tests and the layout file find), whether it is a switch,
// and what it does.
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "app/settings.h"
#include "base/error.h"
#include "diagnostics/masks.h"
#include "report_preview.h"
#include "reports/charfreq_report.h"
#include "reports/common.h"
#include "record_table_model.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/record_plot.h"
#include "spectrum_window.h"

namespace vmx::gui {

using namespace vmx::records;

// One table row from which AddAction makes an action. `handler` is a plain function pointer, so
// the lambdas in the tables capture nothing and get the window as their first argument. A null
// handler makes an action that is connected to nothing.
struct SpectrumWindow::ActionRow {
    QAction* SpectrumWindow::*member;
    const char* name;
    bool checkable;
    bool enabled;
    // `toggled` also follows a check set by the program; `triggered` only the user's click.
    bool onToggled;
    void (*handler)(SpectrumWindow&, bool on);
};

// Makes the action and stores it in the row's member, but puts it on no bar: the caller has to
// insert the returned pointer, and the order of those calls is the order on the bar. The window is
// the action's parent and deletes it.
QAction* SpectrumWindow::AddAction(const ActionRow& row) {
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(row.name));
    a->setCheckable(row.checkable);
    a->setEnabled(row.enabled);
    if (row.handler != nullptr) {
        // Copied out because `row` often refers to a table local to the calling builder, or to a
        // temporary, which is gone by the time the action fires.
        const auto handler = row.handler;
        // Both signals have the same signature, so one connect serves either. An action that is
        // not checkable passes false through `triggered`, which is why the handlers of plain
        // buttons leave `on` unused.
        connect(a, row.onToggled ? &QAction::toggled : &QAction::triggered, this,
                [this, handler](bool on) { handler(*this, on); });
    }
    this->*row.member = a;
    return a;
}

// Each builder creates its widgets, gives them their starting values and only then connects them,
// or blocks the signal. No handler therefore runs while later bars and members are still null;
// keep to that order when adding a control.
void SpectrumWindow::BuildToolBars() {
    BuildMainBar();
    BuildHarmonicsBar();
    // Bars added after this call start on a new row, so the mask and read-out bars come below the
    // main and harmonics bars.
    addToolBarBreak();
    BuildMaskBars();
    BuildReadOutBars();
    BuildToolWindows();
}

// Relies on the base class's `mainToolBar_` and `saveToFile_` being there already. Everything is
// inserted before the same action, so each new item lands to the right of the one inserted just
// before it.
void SpectrumWindow::BuildMainBar() {
    // The view's own switches before the base's save/print/close group.
    QAction* before = saveToFile_;
    modeButton_ = new QToolButton;
    modeButton_->setObjectName(QStringLiteral("btnMode"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent to
    // have it deleted along with the button.
    auto* modeMenu = new QMenu(modeButton_);
    const char* modeNames[] = {"ModeAItem", "ModeVItem", "ModeSItem"};
    const char* modeLetters[] = {"A", "V", "S"};
    // The index is also the mode number given to SetMode: 0 for A, 1 for V, 2 for S. No action
    // group joins the three items, so Qt does not uncheck the other two when one is clicked.
    // `triggered` keeps checks set by the program from calling SetMode again.
    for (int m = 0; m < 3; ++m) {
        modeItems_[m] = modeMenu->addAction(QLatin1String(modeLetters[m]));
        modeItems_[m]->setObjectName(QLatin1String(modeNames[m]));
        modeItems_[m]->setCheckable(true);
        connect(modeItems_[m], &QAction::triggered, this, [this, m] { SetMode(m); });
    }
    modeButton_->setMenu(modeMenu);
    mainToolBar_->insertWidget(before, modeButton_);
    // The three flags are checkable, enabled at the start, and onToggled. Decibels, phases, orders
    // and three-line values answer the click only, so setting their checks from code does not run
    // the handler again. Legend, grid and hint follow every change of the check, so setting them
    // from code updates the chart too.
    const ActionRow rows[] = {
        {&SpectrumWindow::decibels_, "btnDecibels", true, true, false, [](SpectrumWindow& w, bool on) { w.SetDecibels(on); }},
        {&SpectrumWindow::phases_, "btnShowFazes", true, true, false,
         [](SpectrumWindow& w, bool on) {
             w.view_->SetShowPhases(on);
             w.Sync();
             w.DrawCursor();
         }},
        {&SpectrumWindow::legend_, "btnLegend", true, true, true,
         [](SpectrumWindow& w, bool on) {
             charts::ShowLegend(*w.plot_, on);
             w.plot_->replot();
         }},
        {&SpectrumWindow::grid_, "btnShowAxis", true, true, true, [](SpectrumWindow& w, bool) { w.ApplyAxes(); }},
        {&SpectrumWindow::xInOrders_, "btnXLabel", true, false, false, [](SpectrumWindow& w, bool) { w.ToggleOrders(); }},
        {&SpectrumWindow::export_, "btnExport", false, false, false, [](SpectrumWindow& w, bool) { w.ExportCurve(); }},
        {&SpectrumWindow::showHint_, "btnShowHint", true, true, true, [](SpectrumWindow& w, bool) { w.DrawCursor(); }},
        {&SpectrumWindow::threeLines_, "btnYValueMode", true, true, false,
         [](SpectrumWindow& w, bool on) { w.SetThreeLineValues(on); }},
    };
    for (const ActionRow& row : rows) mainToolBar_->insertAction(before, AddAction(row));
    mainToolBar_->insertSeparator(before);
    // The grid is on from the start, as on printed charts; the first drawing puts it up.
    {
        // `grid_` listens to `toggled`, so without the blocker this check would call ApplyAxes in
        // the middle of building. The braces end the blocking right after the check is set.
        const QSignalBlocker quiet(grid_);
        grid_->setChecked(true);
    }

    // Printing an FFT spectrum offers its reports; other kinds print the chart at once.
    reportMenu_ = new QMenu(this);
    reportMenu_->setObjectName(QStringLiteral("ReportPopupMenu"));
    // The entries are created without text; the object names are what identifies them here.
    printMeasurements_ = reportMenu_->addAction(QString());
    printMeasurements_->setObjectName(QStringLiteral("MeasurementsItem"));
    connect(printMeasurements_, &QAction::triggered, this, &SpectrumWindow::PrintChart);
    printFrequencies_ = reportMenu_->addAction(QString());
    printFrequencies_->setObjectName(QStringLiteral("FrequenciesItem"));
    printFrequenciesBrief_ = reportMenu_->addAction(QString());
    printFrequenciesBrief_->setObjectName(QStringLiteral("FrequenciesBriefItem"));
    // The characteristic-frequency reports of the shown record, full or brief.
    auto printFrequencies = [this](bool brief) {
        reports::ReportInput in;
        // Holds a pointer to the view's own record, not a copy, so `in` is for use within this
        // call only and must not be kept.
        in.records = {&view_->Record()};
        in.data = sources_.data;
        // Settings are optional in GraphSources. Without them the report input keeps its default
        // settings and criterion.
        if (sources_.settings) {
            in.settings = reports::ReportSettingsOf(*sources_.settings);
            in.estimationCriterion = sources_.settings->EstimationCriterion;
        }
        try {
            reports::Document doc = brief ? reports::BuildCharFreqBriefReport(in) : reports::BuildCharFreqReport(in);
            // When nothing was printed and a reason was recorded, the first reason is shown as an
            // ordinary message in place of a preview. If at least one record was printed, the
            // preview opens even when others were skipped.
            if (doc.printed == 0 && !doc.skipped.empty()) return Report(doc.skipped.front().second, false);
            ShowReport(std::move(doc), this);
        } catch (const Error& e) {
            Report(e.what(), true);
        }
    };
    // The lambda is a local, so each connection holds its own copy of it; it captures only `this`.
    connect(printFrequencies_, &QAction::triggered, this, [printFrequencies] { printFrequencies(false); });
    connect(printFrequenciesBrief_, &QAction::triggered, this, [printFrequencies] { printFrequencies(true); });

    activateSpectrum_ = new QAction(this);
    activateSpectrum_->setObjectName(QStringLiteral("SwitchToSpectrumPopupItem"));
    activateSpectrum_->setShortcut(QKeySequence(Qt::Key_F12));
    connect(activateSpectrum_, &QAction::triggered, this, [this] { plot_->setFocus(); });
    // The action sits in no menu or bar, and a Qt shortcut works only for an action attached to a
    // widget. Adding it to the window is what makes F12 move the focus to the chart.
    addAction(activateSpectrum_);
}

namespace {

// The range is set before the value because QSpinBox clamps to its current range, which is 0 to 99
// by default: a starting value of 200 would otherwise end up as 99. The box has no parent yet; the
// tool bar takes it over in addWidget.
QSpinBox* SpinBox(const char* name, int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QCheckBox* CheckBox(const char* name, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

// The starting counts 10, 3 and 3 are set before the connections are made, so they show in the
// boxes but are not passed to `view_` from here. The view hears of a count only when its box
// changes.
void SpectrumWindow::BuildHarmonicsBar() {
    harmonicsBar_ = AddToolBar(QStringLiteral("HarmonicsToolbar"));
    chkHarmonics_ = CheckBox("chkHarmoniq", QStringLiteral("H"));
    edHarmonics_ = SpinBox("edHarmoniq", 0, 1000, 10);
    chkSubharmonics_ = CheckBox("chkSubHarmoniq", QStringLiteral("S"));
    edSubharmonics_ = SpinBox("edSubHarmoniq", 0, 1000, 3);
    chkSidebands_ = CheckBox("chkModulation", QStringLiteral("M"));
    edModulation_ = new QLineEdit;
    edModulation_->setObjectName(QStringLiteral("edModulation"));
    edModulation_->setMaximumWidth(70);
    edMultiplier_ = SpinBox("edMultiplier", 1, 1000, 3);
    const ActionRow refresh = {&SpectrumWindow::refreshHarmonics_, "btnRefreshHarmoniqs", false, false, false,
                               [](SpectrumWindow& w, bool) { w.DrawCursor(); }};
    // The element type is spelled out because the list mixes check boxes, spin boxes and a line
    // edit, from which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{chkHarmonics_, edHarmonics_, chkSubharmonics_, edSubharmonics_,
                                                      chkSidebands_, edModulation_, edMultiplier_}) {
        harmonicsBar_->addWidget(w);
        w->setEnabled(false);
    }
    harmonicsBar_->addAction(AddAction(refresh));
    // Pairs each check box with the view's setter for it, so one loop can connect them all. A
    // further switch needs only a row here, provided its setter takes a bool.
    const std::pair<QCheckBox*, void (graphs::SpectrumView::*)(bool)> checks[] = {
        {chkHarmonics_, &graphs::SpectrumView::SetShowHarmonics},
        {chkSubharmonics_, &graphs::SpectrumView::SetShowSubharmonics},
        {chkSidebands_, &graphs::SpectrumView::SetShowSidebands},
    };
    for (const auto& [box, set] : checks) {
        // `set = set` makes a copy under the same name, since a structured binding cannot be
        // captured directly before C++20. The copy also outlives the local table.
        connect(box, &QCheckBox::toggled, this, [this, set = set](bool on) {
            ((*view_).*set)(on);
            Sync();
        });
    }
    const std::pair<QSpinBox*, void (graphs::SpectrumView::*)(int)> counts[] = {
        {edHarmonics_, &graphs::SpectrumView::SetHarmonicCount},
        {edSubharmonics_, &graphs::SpectrumView::SetSubharmonicCount},
        {edMultiplier_, &graphs::SpectrumView::SetSidebandCount},
    };
    for (const auto& [box, set] : counts) {
        // Fires on each step and, with Qt's default keyboard tracking, while digits are typed:
        // entering 12 sets the count to 1 and then to 12.
        connect(box, &QSpinBox::valueChanged, this, [this, set = set](int n) {
            ((*view_).*set)(n);
            Sync();
        });
    }
    // `textEdited` reports the user's typing only, so text put in by setText does not come back to
    // the view as a new spacing.
    connect(edModulation_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Not a number: ignored.
        bool ok = false;
        // Reads the number by the default locale, so with a decimal comma "2,5" gives 2.5. Text
        // that does not parse leaves the last good spacing in force, and each readable stage of
        // typing counts: "25" sets 2 first and then 25.
        const double hz = QLocale().toDouble(text, &ok);
        if (ok) view_->SetSidebandSpacingHz(hz);
        Sync();
    });
}

// Builds two bars, one for each kind of mask. Both unselect buttons share UnlinkMask and differ
// only in the mask type they pass.
void SpectrumWindow::BuildMaskBars() {
    maskBar_ = AddToolBar(QStringLiteral("MaskToolbar"));
    const ActionRow maskRows[] = {
        {&SpectrumWindow::selectMask_, "btnSelectMask", false, false, false, [](SpectrumWindow& w, bool) { w.SelectMask(); }},
        {&SpectrumWindow::unselectMask_, "btnUnselectMask", false, false, false,
         [](SpectrumWindow& w, bool) { w.UnlinkMask(diagnostics::kSpectrumMask); }},
        {&SpectrumWindow::createMask_, "btnCreateMask", false, false, false,
         [](SpectrumWindow& w, bool) {
             w.view_->CreateMask();
             w.Sync();
         }},
        {&SpectrumWindow::saveMask_, "btnSaveMask", false, false, false, [](SpectrumWindow& w, bool) { w.SaveMask(); }},
        {&SpectrumWindow::editMask_, "btnEditMask", true, false, false,
         [](SpectrumWindow& w, bool on) {
             w.view_->SetEditMask(on);
             w.Sync();
             // Gives the keyboard to the chart, so that the next keys do not go to a spin box that
             // held the focus.
             w.plot_->setFocus();
         }},
    };
    for (const ActionRow& row : maskRows) maskBar_->addAction(AddAction(row));
    edMaskDx_ = SpinBox("edMaskdX", 0, 1000, 1);
    edMaskDy_ = new QDoubleSpinBox;
    edMaskDy_->setObjectName(QStringLiteral("edMaskdY"));
    // Must come before setValue and allows negative steps, which the default range of
    // QDoubleSpinBox, starting at 0, would clamp to 0.
    edMaskDy_->setRange(-1000, 1000);
    edMaskDy_->setDecimals(1);
    edMaskDy_->setValue(5);
    maskBar_->addWidget(edMaskDx_);
    maskBar_->addWidget(edMaskDy_);
    // Both steps are only stored in the view, with no Sync or redraw: changing them does not alter
    // the mask on the chart by itself.
    connect(edMaskDx_, &QSpinBox::valueChanged, this, [this](int n) { view_->SetMaskDX(n); });
    connect(edMaskDy_, &QDoubleSpinBox::valueChanged, this, [this](double v) { view_->SetMaskDY(v); });

    linearBar_ = AddToolBar(QStringLiteral("LinearMaskToolbar"));
    const ActionRow linearRows[] = {
        {&SpectrumWindow::selectLinear_, "btnSelectLinearMask", false, false, false,
         [](SpectrumWindow& w, bool) { w.SelectLinearMask(); }},
        {&SpectrumWindow::unselectLinear_, "btnUnSelectLinearMask", false, false, false,
         [](SpectrumWindow& w, bool) { w.UnlinkMask(diagnostics::kLinearMask); }},
        {&SpectrumWindow::enableLines_, "btnEnableLines", false, false, false, [](SpectrumWindow& w, bool) { w.EnableLines(); }},
    };
    for (const ActionRow& row : linearRows) linearBar_->addAction(AddAction(row));
    tacho_ = new QLineEdit;
    tacho_->setObjectName(QStringLiteral("dbeTacho"));
    tacho_->setMaximumWidth(80);
    linearBar_->addWidget(tacho_);
    // Fires on Enter and when the field loses focus, not on every key, so a half-typed value is
    // not taken. It can also come when the text has not changed, so RefreshTacho must bear being
    // repeated.
    connect(tacho_, &QLineEdit::editingFinished, this, [this] { RefreshTacho(); });
    linearBar_->addAction(AddAction({&SpectrumWindow::tachoButton_, "btnTacho", false, false, false,
                                     [](SpectrumWindow& w, bool) { w.TakeTachoReading(); }}));
    // `refinedControls_` collects actions, not widgets, because a widget on a QToolBar is shown or
    // hidden through the action that addWidget returns. A new control of this group must be added
    // to the list as well, or it will not follow the others.
    refinedControls_ << linearBar_->addSeparator();
    // AddAction only creates the button here; the next statement places it, between the separator
    // and the "±" label.
    refinedControls_ << AddAction({&SpectrumWindow::refreshFreq_, "btnRefreshFreq", false, false, false,
                                   [](SpectrumWindow& w, bool) { w.RefineFrequency(); }});
    linearBar_->addAction(refreshFreq_);
    edPmFreq_ = SpinBox("edPMFreq", 0, 100, 3);
    refinedControls_ << linearBar_->addWidget(new QLabel(QStringLiteral("±")));
    refinedControls_ << linearBar_->addWidget(edPmFreq_);
    refinedControls_ << linearBar_->addWidget(new QLabel(QStringLiteral("%")));
    stricterFreq_ = new QLabel;
    stricterFreq_->setObjectName(QStringLiteral("lbStricterFreq"));
    stricterFreq_->setMinimumWidth(90);
    refinedControls_ << linearBar_->addWidget(stricterFreq_);
}

void SpectrumWindow::BuildReadOutBars() {
    // "APFC"
    apfcBar_ = AddToolBar(QStringLiteral("AFCH"));
    apfcAmplitude_ = new QCheckBox;
    apfcAmplitude_->setObjectName(QStringLiteral("cbAFCHAmpl"));
    // Checked before the connection is made, so the handler, which redraws the chart, does not run
    // during building.
    apfcAmplitude_->setChecked(true);
    apfcPhase_ = new QCheckBox;
    apfcPhase_->setObjectName(QStringLiteral("cbAFCHPhase"));
    apfcPhase_->setChecked(true);
    // The amplitude check decides which curve the cursor reads; the phase check only shows or hides.
    connect(apfcAmplitude_, &QCheckBox::toggled, this, [this](bool on) {
        // The view has to know the chosen curve before Sync and Redraw, which work from its state.
        view_->SetApfcAmplitude(on);
        Sync();
        Redraw();
    });
    connect(apfcPhase_, &QCheckBox::toggled, this, [this](bool on) {
        // The lookup gives null when the chart holds no phase series; the switch then changes
        // nothing but still replots. The view is not told, so the cursor keeps its curve.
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
    middleBar_->addAction(AddAction({&SpectrumWindow::middleLineButton_, "sbtnMidLine", false, false, false,
                                     [](SpectrumWindow& w, bool) { w.ShowMiddleLineDialog(); }}));
    approximated_ = new QLabel;
    approximated_->setObjectName(QStringLiteral("ApproximatedA"));
    delta_ = new QLabel;
    delta_->setObjectName(QStringLiteral("lblDelta"));
    modulation_ = new QLabel;
    modulation_->setObjectName(QStringLiteral("lblModulation"));
    // The actions are kept beside the labels because visibility on a tool bar goes through them:
    // each read-out can be hidden without leaving a gap.
    approximatedAction_ = middleBar_->addWidget(approximated_);
    deltaAction_ = middleBar_->addWidget(delta_);
    modulationAction_ = middleBar_->addWidget(modulation_);

    // "Defect type"
    defectBar_ = AddToolBar(QStringLiteral("DefectToolbar"));
    defects_ = new QComboBox;
    defects_->setObjectName(QStringLiteral("cbDefects"));
    // Item 0 is the linear mask, then the defect types; Retranslate gives the texts.
    for (int i = 0; i <= kDefectTypeItems; ++i) defects_->addItem(QString());
    // Connected after filling, because the first item added to an empty combo box moves the
    // current index from -1 to 0 and would call DefectChosen during building.
    connect(defects_, &QComboBox::currentIndexChanged, this, &SpectrumWindow::DefectChosen);
    defectBar_->addWidget(defects_);
}

void SpectrumWindow::BuildToolWindows() {
    parametersGrid_ = new QTableView;
    parametersGrid_->setObjectName(QStringLiteral("ParametersGrid"));
    // The window is the model's parent because setModel does not take ownership of it.
    parameters_ = new RecordTableModel(this);
    parametersGrid_->setModel(parameters_);
    parametersGrid_->verticalHeader()->hide();
    parametersGrid_->horizontalHeader()->setStretchLastSection(true);
    parametersWindow_ = AddToolWindow(QStringLiteral("ParametersWindow"), parametersGrid_, Qt::RightDockWidgetArea);
    comments_ = new QPlainTextEdit;
    comments_->setObjectName(QStringLiteral("SpectrMemo"));
    comments_->setReadOnly(true);
    commentsWindow_ = AddToolWindow(QStringLiteral("CommentsWindow"), comments_, Qt::BottomDockWidgetArea);
    // Both tool windows start hidden but exist from here on, so the rest of the window can fill
    // the grid and the comment field whether or not they are shown.
    parametersWindow_->hide();
    commentsWindow_->hide();
}

}  // namespace vmx::gui
