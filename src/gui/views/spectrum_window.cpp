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
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/interaction.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/error.h"
#include "base/number_format.h"
#include "graphs/overlays.h"
#include "record_table_model.h"
#include "records/kinds.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"
#include "render/charts/record_plot.h"
#include "storage/plant_rows.h"

namespace vmx::gui {

using namespace vmx::records;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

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

// The record as the cursor sees it: the points of the main series as drawn.
class RecordView final : public graphs::GraphCursor {
public:
    const std::vector<ChartPoint>* points = nullptr;
    int mode = 255;
    bool decibels = false;
    bool maskSaved = true;

    void Reread() { RereadCursor(); }

protected:
    double XAt(int i) const override { return Point(i).x; }
    double YAt(int i) const override { return Point(i).y; }

private:
    ChartPoint Point(int i) const {
        if (points == nullptr || i < 0 || static_cast<std::size_t>(i) >= points->size()) return {};
        return (*points)[static_cast<std::size_t>(i)];
    }
};

SpectrumWindow::SpectrumWindow(QWidget* parent)
    : GraphWindow(QLatin1String(kWindowClass), parent), view_(std::make_unique<RecordView>()) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chGraph"));
    plot_->setAntialiasedElements(QCP::aePlottables);
    plot_->setNoAntialiasingOnDrag(true);
    plot_->plotLayout()->setMargins(QMargins(4, 4, 4, 4));
    charts::SetUpChart(*plot_);
    plot_->setMouseTracking(true);
    plot_->installEventFilter(this);
    SetChart(plot_);
    BuildToolBars();
    resize(900, 600);
    Retranslate();
}

SpectrumWindow::~SpectrumWindow() = default;

graphs::GraphCursor& SpectrumWindow::Model() { return *view_; }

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
    connect(phases_, &QAction::triggered, this, [this] { DrawOverlays(); });
    legend_ = Toggle(this, "btnLegend");
    connect(legend_, &QAction::toggled, this, [this](bool on) {
        plot_->legend->setVisible(on);
        plot_->replot();
    });
    grid_ = Toggle(this, "btnShowAxis");
    connect(grid_, &QAction::toggled, this, [this] { ApplyAxes(); });
    xInOrders_ = Toggle(this, "btnXLabel");
    xInOrders_->setEnabled(false);
    export_ = Button(this, "btnExport");
    export_->setEnabled(false);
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
    connect(printMeasurements_, &QAction::triggered, this, [this] {
        if (sources_.printChart) sources_.printChart(rec_, sources_.remark);
    });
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
        w->setEnabled(false);  // the marker rules come with the core's spectrum view
    }
    harmonicsBar_->addAction(refreshHarmonics_);
    refreshHarmonics_->setEnabled(false);

    // "Mask"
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

    // "Linear mask"
    linearBar_ = AddToolBar(QStringLiteral("LinearMaskToolbar"));
    selectLinear_ = Button(this, "btnSelectLinearMask");
    unselectLinear_ = Button(this, "btnUnSelectLinearMask");
    enableLines_ = Button(this, "btnEnableLines");
    for (QAction* a : {selectLinear_, unselectLinear_, enableLines_}) {
        linearBar_->addAction(a);
        a->setEnabled(false);  // the linear-mask dialogs are not wired yet
    }
    tacho_ = new QLineEdit;
    tacho_->setObjectName(QStringLiteral("dbeTacho"));
    tacho_->setMaximumWidth(80);
    linearBar_->addWidget(tacho_);
    connect(tacho_, &QLineEdit::editingFinished, this, [this] { RefreshTacho(); });
    tachoButton_ = Button(this, "btnTacho");
    tachoButton_->setEnabled(false);
    linearBar_->addAction(tachoButton_);
    refinedControls_ << linearBar_->addSeparator();
    refreshFreq_ = Button(this, "btnRefreshFreq");
    refreshFreq_->setEnabled(false);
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
    for (QCheckBox* box : {apfcAmplitude_, apfcPhase_})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (auto* s = charts::Series(*plot_, SeriesApfcAmplitude)) s->setVisible(apfcAmplitude_->isChecked());
            if (auto* s = charts::Series(*plot_, SeriesApfcPhase)) s->setVisible(apfcPhase_->isChecked());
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
    middleLineButton_->setEnabled(false);  // the middle-line dialog is not wired yet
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

bool SpectrumWindow::SetRecord(const TNodeData& rec, GraphSources sources) {
    layout_ = graphs::LayoutFor(rec);
    if (!layout_.shown) return false;
    rec_ = rec;
    sources_ = std::move(sources);
    setWindowTitle(Q(rec_.Path.empty() ? rec_.Name : rec_.Path));

    auto show = [](QToolBar* bar, bool on) {
        bar->setVisible(on);
        bar->toggleViewAction()->setEnabled(on);
    };
    show(harmonicsBar_, layout_.harmonics);
    show(maskBar_, layout_.masks);
    show(linearBar_, layout_.masks);
    show(defectBar_, layout_.masks);
    show(apfcBar_, layout_.apfc);
    show(middleBar_, layout_.middleLine);
    for (QAction* a : refinedControls_) a->setVisible(layout_.refinedFrequency);
    xInOrders_->setEnabled(false);
    phases_->setEnabled(layout_.phasesEnabled);
    phases_->setChecked(layout_.phasesEnabled);
    modeButton_->setEnabled(layout_.modeEnabled);
    print_->setMenu(layout_.printMenu ? reportMenu_ : nullptr);
    if (auto* button = qobject_cast<QToolButton*>(mainToolBar_->widgetForAction(print_)))
        button->setPopupMode(layout_.printMenu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    threeLines_->setChecked(ThreeLineValues());

    // The parameters and the comment of the measurement.
    RecordTable table;
    table.AddColumn("REM", tr("Parameter").toStdString());
    table.AddColumn("Data", tr("Value").toStdString());
    for (const auto& [name, value] : BuildParameterRows(&rec_, nullptr)) {
        const std::size_t r = table.AddRow();
        table.Set(r, "REM", name);
        table.Set(r, "Data", value);
    }
    parameters_->SetTable(std::move(table));
    parametersGrid_->resizeColumnToContents(0);
    comments_->setPlainText(Q(sources_.remark));
    RefreshTacho();

    view_->mode = 255;
    const int mode = rec_.DataKind == DataKindSignal || rec_.DataKind == DataKindApfc ? rec_.Quantity : rec_.Quantity;
    view_->maskSaved = true;
    view_->mode = std::clamp(mode, 0, 2);
    Redraw();
    view_->SetLogX(layout_.logX);
    view_->SetCursorIndex(0);
    view_->SetCursorPosition(0);
    Sync();
    return true;
}

int SpectrumWindow::Mode() const { return view_->mode; }
bool SpectrumWindow::Decibels() const { return view_->decibels; }

bool SpectrumWindow::ThreeLineValues() const { return sources_.settings && sources_.settings->ThreePointAverage; }

void SpectrumWindow::SetThreeLineValues(bool on) {
    // The preview follows the window's button from now on.
    if (sources_.settings) sources_.settings->ThreePointAverage = on;
    threeLines_->setChecked(on);
    Redraw();
    Sync();
}

bool SpectrumWindow::ConfirmLosingMask() {
    if (view_->maskSaved || sources_.prompter == nullptr) return true;
    app::Question q;
    q.kind = app::MessageKind::Confirmation;
    q.key = "strMaskNotSaved";
    q.text = app::Tr("strMaskNotSaved");
    q.buttons = {app::Button::Yes, app::Button::No};
    return sources_.prompter->Ask(q) == app::Button::Yes;
}

void SpectrumWindow::SetMode(int mode) {
    if (mode == view_->mode || !layout_.modeEnabled || mode < 0 || mode > 2) {
        for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == view_->mode);
        return;
    }
    if (!ConfirmLosingMask()) {
        for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == view_->mode);
        return;
    }
    view_->mode = mode;
    Redraw();
    Sync();
}

void SpectrumWindow::SetDecibels(bool on) {
    if (on != view_->decibels && !ConfirmLosingMask()) {
        decibels_->setChecked(view_->decibels);
        return;
    }
    view_->decibels = on;
    decibels_->setChecked(on);
    Redraw();
    Sync();
}

void SpectrumWindow::Redraw() {
    drawn_ = charts::DrawRecord(rec_, *plot_, view_->mode, view_->decibels, ThreeLineValues());
    modeButton_->setText(QLatin1String(view_->mode == 1 ? "V" : view_->mode == 2 ? "S" : "A"));
    for (int m = 0; m < 3; ++m) modeItems_[m]->setChecked(m == view_->mode);
    homeX_ = x_ = drawn_.x;
    homeY_ = y_ = drawn_.y;
    const auto& main = drawn_.Empty() ? drawn_.series[0] : drawn_.series[static_cast<std::size_t>(drawn_.mainSeries)];
    view_->points = &main;
    double minY = 0, maxY = 0;
    for (std::size_t i = 0; i < main.size(); ++i) {
        minY = i == 0 ? main[i].y : std::min(minY, main[i].y);
        maxY = i == 0 ? main[i].y : std::max(maxY, main[i].y);
    }
    view_->SetMinX(main.empty() ? 0 : main.front().x);
    view_->SetMaxX(main.empty() ? 0 : main.back().x);
    view_->SetMinY(minY);
    view_->SetMaxY(maxY);
    view_->SetPointCount(static_cast<int>(main.size()));
    view_->SetStartX(view_->MinX());
    view_->SetEndX(view_->MaxX());
    view_->Reread();
    if (auto* s = charts::Series(*plot_, SeriesApfcAmplitude)) s->setVisible(apfcAmplitude_->isChecked());
    if (auto* s = charts::Series(*plot_, SeriesApfcPhase)) s->setVisible(apfcPhase_->isChecked());
    ApplyAxes();
    DrawOverlays();
}

void SpectrumWindow::DrawOverlays() {
    if (drawn_.Empty()) return;
    const double minX = view_->MinX(), maxX = view_->MaxX();
    std::vector<ChartPoint> mask, lines, middle;
    if (layout_.masks && sources_.data != nullptr) {
        try {
            mask = graphs::SpectrumMaskPoints(*sources_.data, sources_.pointId, rec_, view_->mode, view_->decibels, minX,
                                              maxX);
            const double rpm = storage::GetPointTacho(*sources_.data, sources_.pointId).value_or(0);
            for (const graphs::OverlayLine& l : graphs::DefectItemLines(*sources_.data, sources_.pointId, rec_,
                                                                        defects_->currentIndex(), rpm, minX, maxX)) {
                lines.push_back({l.x, y_.min});
                lines.push_back({l.x, y_.max});
            }
        } catch (const Error& e) {
            statusBar()->showMessage(Q(e.what()));
        }
    }
    if (layout_.middleLine) middle = graphs::WindowMiddleLine(rec_, view_->decibels);
    charts::SetSeriesPoints(*plot_, SeriesMask, mask);
    charts::SetSeriesPoints(*plot_, SeriesLinearMask, lines);
    charts::SetSeriesPoints(*plot_, SeriesMiddleLine, middle);
    unselectMask_->setEnabled(!mask.empty());
    DrawCursor();
}

void SpectrumWindow::DrawCursor() {
    if (drawn_.Empty() || view_->PointCount() == 0) return;
    // The cross: a vertical line through the point across the left axis and a horizontal one
    // across the data.
    const double x = std::max(view_->CursorX(), view_->MinX());
    const double y = view_->CursorY();
    charts::SetSeriesPoints(*plot_, SeriesCursor, {{x, y_.min}, {x, y_.max}, {view_->MinX(), y}, {view_->MaxX(), y}});
    UpdateApfcReadOuts();
    UpdateMiddleLineReadOuts();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void SpectrumWindow::UpdateApfcReadOuts() {
    if (!layout_.apfc) return;
    const int i = view_->CursorIndex();
    const auto& amp = drawn_.series[SeriesApfcAmplitude];
    if (i < 0 || static_cast<std::size_t>(i) >= amp.size()) return;
    const std::size_t k = static_cast<std::size_t>(i);
    apfcAmplLabel_->setText(Q(base::FormatPicture("##0.0", amp[k].y, base::DisplayLocale())));
    apfcFreqLabel_->setText(Q(base::FormatPicture("##0.000", amp[k].x, base::DisplayLocale())));
    const double phase = k < rec_.S.size() ? rec_.S[k] : 0;
    apfcPhaseLabel_->setText(Q(base::FormatPicture("##0°;-##0°", phase, base::DisplayLocale())));
}

void SpectrumWindow::UpdateMiddleLineReadOuts() {
    if (!layout_.middleLine) return;
    const auto& middle = drawn_.series[SeriesMiddleLine];
    (void)middle;
}

void SpectrumWindow::ApplyAxes() {
    QCPAxis* x = plot_->xAxis;
    QCPAxis* y = plot_->yAxis;
    if (view_->LogX() && x->scaleType() != QCPAxis::stLogarithmic) {
        x->setScaleType(QCPAxis::stLogarithmic);
        x->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        if (x_.min <= 0) x_.min = std::max(homeX_.max / 1000, 1e-6);
    } else if (!view_->LogX() && !drawn_.logX && x->scaleType() != QCPAxis::stLinear) {
        x->setScaleType(QCPAxis::stLinear);
        x->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    if (view_->LogY()) {
        y->setScaleType(QCPAxis::stLogarithmic);
        y->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        const double top = std::max(view_->MaxY(), 1e-9);
        y_ = {top / 1000, std::max(y_.max, top)};
    } else if (y->scaleType() != QCPAxis::stLinear) {
        y->setScaleType(QCPAxis::stLinear);
        y->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        y_ = homeY_;
    }
    const QPen gridPen(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine);
    for (QCPAxis* axis : {x, y}) {
        axis->grid()->setVisible(grid_->isChecked());
        axis->grid()->setPen(gridPen);
    }
    ShowRanges();
}

void SpectrumWindow::ShowRanges() { charts::ShowRanges(*plot_, x_, y_); }

void SpectrumWindow::Repaint(unsigned changes) {
    if (changes & graphs::ChangedAxes) ApplyAxes();
    if (changes & (graphs::ChangedCursor | graphs::ChangedMarkers | graphs::ChangedMask)) DrawCursor();
}

void SpectrumWindow::RefreshTacho() {
    if (sources_.data == nullptr || sources_.pointId == 0) {
        tacho_->clear();
        return;
    }
    const QString typed = tacho_->text().trimmed();
    if (tacho_->isModified() && !typed.isEmpty()) {
        bool ok = false;
        const double rpm = QLocale().toDouble(typed, &ok);
        if (ok) {
            storage::SetPointTacho(*sources_.data, sources_.pointId, rpm);
            DrawOverlays();
        }
        tacho_->setModified(false);
    }
    const double rpm = storage::GetPointTacho(*sources_.data, sources_.pointId).value_or(0);
    tacho_->setText(Q(base::FormatPicture("0.###", rpm, base::DisplayLocale())));
}

// ---- Zoom, picture, print

void SpectrumWindow::ZoomIn() {
    x_ = AfterZoom(ZoomedRange(x_, 120, view_->LogX()), false);
    y_ = AfterZoom(ZoomedRange(y_, 120, false), rec_.DataKind == DataKindSignal);
    ShowRanges();
}

void SpectrumWindow::ZoomOut() {
    x_ = AfterZoom(ZoomedRange(x_, 80, view_->LogX()), false);
    y_ = AfterZoom(ZoomedRange(y_, 80, false), rec_.DataKind == DataKindSignal);
    ShowRanges();
}

void SpectrumWindow::ResetZoom() {
    x_ = homeX_;
    y_ = homeY_;
    ApplyAxes();
    view_->SetStartX(view_->MinX());
    view_->SetEndX(view_->MaxX());
    Sync();
}

void SpectrumWindow::SaveImage() {
    const QString file = QFileDialog::getSaveFileName(this, tr("Save as"), QString(),
                                                      tr("Pictures (*.png *.jpg *.bmp);;Vector pictures (*.pdf *.svg)"));
    if (file.isEmpty()) return;
    const QString lower = file.toLower();
    bool ok = false;
    if (lower.endsWith(QLatin1String(".pdf")))
        ok = plot_->savePdf(file);
    else if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        ok = plot_->saveJpg(file);
    else if (lower.endsWith(QLatin1String(".bmp")))
        ok = plot_->saveBmp(file);
    else
        ok = plot_->savePng(file);
    if (!ok && sources_.prompter != nullptr) {
        app::Question q;
        q.kind = app::MessageKind::Error;
        q.key = app::kFailureKey;
        q.text = tr("The picture could not be written to %1").arg(file).toStdString();
        q.buttons = {app::Button::Ok};
        sources_.prompter->Ask(q);
    }
}

void SpectrumWindow::PrintGraph() {
    if (layout_.printMenu) {
        reportMenu_->popup(QCursor::pos());
        return;
    }
    if (sources_.printChart) sources_.printChart(rec_, sources_.remark);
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
            const double x = plot_->xAxis->pixelToCoord(mouse->position().x());
            // The nearest drawn point.
            const auto& main = drawn_.series[static_cast<std::size_t>(drawn_.mainSeries)];
            const auto it = std::lower_bound(main.begin(), main.end(), x,
                                             [](const ChartPoint& p, double v) { return p.x < v; });
            int index = static_cast<int>(it - main.begin());
            if (it != main.begin() && (it == main.end() || x - (it - 1)->x < it->x - x)) --index;
            view_->SetCursorIndex(std::clamp(index, 0, view_->PointCount() - 1));
            Sync();
            return true;
        }
    }
    return GraphWindow::eventFilter(watched, event);
}

bool SpectrumWindow::HandleOtherKey(int, Qt::KeyboardModifiers) { return false; }

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    if (!view_->maskSaved && sources_.prompter != nullptr) {
        app::Question q;
        q.kind = app::MessageKind::Confirmation;
        q.key = "strMaskNotSavedSave";
        q.text = app::Tr("strMaskNotSavedSave");
        q.buttons = {app::Button::Yes, app::Button::No};
        sources_.prompter->Ask(q);
    }
    // The window always closes.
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
    Hint(xInOrders_, tr("Frequency"), tr("Set X-Axis units - \"by order\""));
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
