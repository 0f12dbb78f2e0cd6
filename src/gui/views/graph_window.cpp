/*
 * Builds the frame that chart windows share (tool bars, read-out boxes, status bar and panels
 * menu) and connects it to a cursor model supplied by the derived class through Model(). A command
 * or key changes the model first. Sync then takes the accumulated change flags, copies the model's
 * texts and states into the controls, and passes the flags to the derived Repaint. Model, Repaint
 * and the zoom, save and print functions are pure virtual, so the constructor must not call them;
 * it only connects lambdas that do so later. Data commands start disabled and follow the model
 * from the first Sync that finds a change.
 */
#include "graph_window.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "graphs/graph_cursor.h"
#include "report_preview.h"

namespace vmx::gui {

namespace {

// How long an arrow button must be held before it starts repeating; a shorter press moves the
// cursor one step.
constexpr int kRepeatDelayMs = 500;

// The label is created without a parent; it gets one when the constructor adds it to the pointer
// tool bar.
QLabel* ReadOut(const char* name, int minWidth) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(minWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The status tip repeats the tool tip so that the status bar shows the same hint while the mouse
// is over the control.
void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

void SetHint(QAction* a, const QString& text, const QString& hint) {
    a->setText(text);
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

// The extensions a filter names: "Pictures (*.png *.jpg)" -> {"png", "jpg"}.
QStringList FilterSuffixes(const QString& filter) {
    QStringList out;
    // Compiled once and reused. Only letters and digits count as an extension, so "*.*" yields
    // nothing, and the results are lower-cased so that "PNG" and "png" compare equal.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    for (auto it = pattern.globalMatch(filter); it.hasNext();) out << it.next().captured(1).toLower();
    return out;
}

}  // namespace

QString WithChosenSuffix(const QString& file, const QString& filters, const QString& chosenFilter) {
    if (file.isEmpty()) return file;
    // suffix() is the text after the last dot only: "curve.v2" has the suffix "v2", which a
    // "*.prn" filter does not offer, so the name becomes "curve.v2.prn".
    const QString suffix = QFileInfo(file).suffix().toLower();
    // An extension from any of the filters is accepted, not just one from the chosen filter:
    // "a.jpg" stays as typed even when a PNG filter was selected.
    if (!suffix.isEmpty() && FilterSuffixes(filters).contains(suffix)) return file;
    const QStringList chosen = FilterSuffixes(chosenFilter.isEmpty() ? filters : chosenFilter);
    // Filters that name no extension leave the file name unchanged.
    return chosen.isEmpty() ? file : file + QLatin1Char('.') + chosen.front();
}

GraphWindow::GraphWindow(const QString& windowClass, QWidget* parent) : QMainWindow(parent), windowClass_(windowClass) {
    setObjectName(windowClass);
    // Closing hides the window but does not delete it, so the object can still be used after
    // closed() until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    mainToolBar_ = AddToolBar(QStringLiteral("MainToolbar"));
    // SP_CustomBase serves here as the mark for "no icon"; such an action is shown by its text.
    auto action = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (icon != QStyle::SP_CustomBase) a->setIcon(style()->standardIcon(icon));
        return a;
    };
    zoomIn_ = action("btnZoomIn", QStyle::SP_CustomBase);
    zoomOut_ = action("btnZoomOut", QStyle::SP_CustomBase);
    undoZoom_ = action("btnUndoZoom", QStyle::SP_BrowserReload);
    left_ = action("btnLeft", QStyle::SP_ArrowLeft);
    right_ = action("btnRight", QStyle::SP_ArrowRight);
    saveToFile_ = action("btnSaveToFile", QStyle::SP_DialogSaveButton);
    print_ = action("btnPrint", QStyle::SP_CustomBase);
    printerSetup_ = action("btnPrinterSetup", QStyle::SP_FileDialogDetailedView);
    close_ = action("aClose", QStyle::SP_DialogCloseButton);
    // The zoom actions leave any Sync to the derived class, while the arrow and axis actions below
    // change the model here and so call Sync themselves.
    connect(zoomIn_, &QAction::triggered, this, [this] { ZoomIn(); });
    connect(zoomOut_, &QAction::triggered, this, [this] { ZoomOut(); });
    connect(undoZoom_, &QAction::triggered, this, [this] { ResetZoom(); });
    connect(left_, &QAction::triggered, this, [this] {
        Model().MoveCursor(-Model().CursorStep());
        Sync();
    });
    connect(right_, &QAction::triggered, this, [this] {
        Model().MoveCursor(Model().CursorStep());
        Sync();
    });
    connect(saveToFile_, &QAction::triggered, this, [this] { SaveImage(); });
    connect(print_, &QAction::triggered, this, [this] { PrintGraph(); });
    connect(printerSetup_, &QAction::triggered, this, [this] { PrinterSetup(); });
    connect(close_, &QAction::triggered, this, &QWidget::close);
    close_->setShortcut(QKeySequence(Qt::Key_Escape));

    mainToolBar_->addAction(zoomIn_);
    mainToolBar_->addAction(zoomOut_);
    mainToolBar_->addAction(undoZoom_);
    mainToolBar_->addSeparator();
    for (QAction* a : {left_, right_}) {
        // Held down, the arrows keep stepping.
        auto* button = new QToolButton;
        // Auto-repeat is a property of buttons, not of actions, hence the explicit button. As the
        // default action, the arrow action still supplies its icon, texts and enabled state.
        button->setDefaultAction(a);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(kRepeatDelayMs);
        button->setObjectName(a->objectName() + QStringLiteral("Button"));
        mainToolBar_->addWidget(button);
    }
    logButton_ = new QToolButton;
    logButton_->setObjectName(QStringLiteral("btnLog"));
    logButton_->setPopupMode(QToolButton::InstantPopup);
    auto* logMenu = new QMenu(logButton_);
    logMenu->setObjectName(QStringLiteral("LogPopupMenu"));
    logXItem_ = logMenu->addAction(QString());
    logXItem_->setObjectName(QStringLiteral("LogXItem"));
    logYItem_ = logMenu->addAction(QString());
    logYItem_->setObjectName(QStringLiteral("LogYItem"));
    for (QAction* a : {logXItem_, logYItem_}) a->setCheckable(true);
    // The new state comes from the model rather than from the item's own check mark; Sync then
    // sets the mark from the model.
    connect(logXItem_, &QAction::triggered, this, [this] {
        Model().SetLogX(!Model().LogX());
        Sync();
    });
    connect(logYItem_, &QAction::triggered, this, [this] {
        Model().SetLogY(!Model().LogY());
        Sync();
    });
    logButton_->setMenu(logMenu);
    mainToolBar_->addWidget(logButton_);
    mainToolBar_->addSeparator();
    mainToolBar_->addAction(saveToFile_);
    mainToolBar_->addAction(print_);
    mainToolBar_->addAction(printerSetup_);
    mainToolBar_->addSeparator();
    mainToolBar_->addAction(close_);

    // Puts the pointer tool bar on a row of its own below the main one.
    addToolBarBreak();
    pointerToolBar_ = AddToolBar(QStringLiteral("PointerToolbar"));
    xLabel_ = ReadOut("XLabel", 70);
    yLabel_ = ReadOut("YLabel", 70);
    startXLabel_ = ReadOut("StartXLabel", 70);
    endXLabel_ = ReadOut("EndXLabel", 70);
    averageLabel_ = ReadOut("AverageLabel", 70);
    // Each box has a caption before it: five bare numbers in a row do not say which is which.
    const std::pair<QLabel**, QLabel*> readOuts[] = {{&xCaption_, xLabel_},
                                                     {&yCaption_, yLabel_},
                                                     {&startXCaption_, startXLabel_},
                                                     {&endXCaption_, endXLabel_},
                                                     {&averageCaption_, averageLabel_}};
    // Retranslate follows the buddy link set here to copy each box's tool tip to its caption, so a
    // caption left without a buddy would make it dereference null.
    for (const auto& [caption, box] : readOuts) {
        *caption = new QLabel;
        (*caption)->setObjectName(box->objectName() + QStringLiteral("Caption"));
        (*caption)->setBuddy(box);
        (*caption)->setContentsMargins(6, 0, 2, 0);
        pointerToolBar_->addWidget(*caption);
        pointerToolBar_->addWidget(box);
    }

    // One panel: the hints of this window's controls (QMainWindow shows only the status tips of
    // its own children).
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);

    statusLine_ = new QAction(this);
    statusLine_->setObjectName(QStringLiteral("StatusBarItem"));
    statusLine_->setCheckable(true);
    statusLine_->setChecked(true);
    // Connected to toggled rather than triggered, so that a check set from code shows or hides the
    // bar as well.
    connect(statusLine_, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    statusBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(statusBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // popup() returns while the menu is still open, so the menu has to live on the
                // heap and delete itself when it closes.
                QMenu* menu = NewPanelsMenu();
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(statusBar()->mapToGlobal(at));
            });

    // Everything that needs data waits for Sync to enable it. Printer setup and Close are not in
    // the list and work from the start.
    for (QAction* a : {print_, saveToFile_, right_, left_, undoZoom_, zoomIn_, zoomOut_}) a->setEnabled(false);
    logButton_->setEnabled(false);
    // During construction this virtual call reaches only the base version. A derived window must
    // call its own Retranslate once its controls exist.
    Retranslate();
}

GraphWindow::~GraphWindow() = default;

QToolBar* GraphWindow::AddToolBar(const QString& objectName) {
    auto* bar = addToolBar(QString());
    // saveState and restoreState recognise a bar by its object name, so the name must be unique
    // within the window and must not change between runs.
    bar->setObjectName(objectName);
    bar->toggleViewAction()->setObjectName(objectName + QStringLiteral("Item"));
    return bar;
}

// The dock's object name has the same role in saved layouts as a tool bar's, and its toggle action
// gets the "Item" name in the same way.
QDockWidget* GraphWindow::AddToolWindow(const QString& objectName, QWidget* content, Qt::DockWidgetArea area) {
    auto* dock = new QDockWidget(this);
    dock->setObjectName(objectName);
    dock->toggleViewAction()->setObjectName(objectName + QStringLiteral("Item"));
    dock->setWidget(content);
    addDockWidget(area, dock);
    return dock;
}

void GraphWindow::SetChart(QWidget* chart) {
    chart_ = chart;
    setCentralWidget(chart);
    // Without a focus policy the chart would not get the keyboard by click or Tab, and the event
    // filter installed below would see no cursor keys.
    chart->setFocusPolicy(Qt::StrongFocus);
    chart->installEventFilter(this);
}

QByteArray GraphWindow::SaveLayout() const { return saveState(); }

void GraphWindow::RestoreLayout(const QByteArray& state) {
    // An empty state means there is no layout to restore. The kind's rules run after restoreState
    // because it may show bars that the current data does not use.
    if (!state.isEmpty()) restoreState(state);
    ApplyKindLayout();
}

bool GraphWindow::StatusLineShown() const { return statusLine_->isChecked(); }
void GraphWindow::SetStatusLineShown(bool on) {
    statusLine_->setChecked(on);
    // setChecked emits toggled only when the value changes, so the visibility is also set directly
    // for the case where the check already matched.
    statusBar()->setVisible(on);
}

// QMainWindow asks for this menu on a right click over its tool bars and docks; the status bar
// opens the same one through its own handler.
QMenu* GraphWindow::createPopupMenu() { return NewPanelsMenu(); }

QMenu* GraphWindow::NewPanelsMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PanelsPopupMenu"));
    // The menu only refers to the actions and does not own them, so deleting it after use leaves
    // them intact for the next menu.
    menu->addAction(statusLine_);
    // The tool bars and tool windows in their creation order; each item's check is its visibility.
    for (QObject* child : children()) {
        if (auto* bar = qobject_cast<QToolBar*>(child)) {
            // A bar whose toggle action is disabled is left out. Derived windows use this to
            // withhold bars that do not suit the shown data.
            if (bar->toggleViewAction()->isEnabled()) menu->addAction(bar->toggleViewAction());
        } else if (auto* dock = qobject_cast<QDockWidget*>(child)) {
            menu->addAction(dock->toggleViewAction());
        }
    }
    return menu;
}

// ---- The model's state on screen

void GraphWindow::Sync() {
    const graphs::GraphCursor& m = Model();
    const unsigned changes = Model().TakeChanges();
    // With no change flags nothing is touched, so Sync can be called after every key or mouse
    // event, whether or not it had an effect.
    if (changes == graphs::ChangedNothing) return;
    xLabel_->setText(QString::fromStdString(m.CursorXText()));
    yLabel_->setText(QString::fromStdString(m.CursorYText()));
    startXLabel_->setText(QString::fromStdString(m.StartXText()));
    endXLabel_->setText(QString::fromStdString(m.EndXText()));
    averageLabel_->setText(QString::fromStdString(m.GeneralLevelText()));
    const bool on = m.CommandsEnabled();
    for (QAction* a : {print_, saveToFile_, right_, left_, undoZoom_, zoomIn_, zoomOut_}) a->setEnabled(on);
    logButton_->setEnabled(on);
    // setChecked does not emit triggered, so updating the marks does not run the axis handlers
    // again.
    logXItem_->setChecked(m.LogX());
    logYItem_->setChecked(m.LogY());
    // Repaint comes last and gets the full set of flags; the base controls already show the new
    // state by then.
    Repaint(changes);
}

// These getters return what the labels show, so they follow a change in the model only after Sync.
QString GraphWindow::XText() const { return xLabel_->text(); }
QString GraphWindow::YText() const { return yLabel_->text(); }
QString GraphWindow::StartXText() const { return startXLabel_->text(); }
QString GraphWindow::EndXText() const { return endXLabel_->text(); }
QString GraphWindow::LevelText() const { return averageLabel_->text(); }

void GraphWindow::PrinterSetup() { ShowPrinterSetup(this); }

// ---- Keys

namespace {
// Maps the keys that the model understands; Other tells eventFilter to skip the model and offer
// the key to HandleOtherKey.
graphs::GraphKey KeyOf(int key) {
    switch (key) {
        case Qt::Key_Left: return graphs::GraphKey::Left;
        case Qt::Key_Right: return graphs::GraphKey::Right;
        case Qt::Key_Up: return graphs::GraphKey::Up;
        case Qt::Key_Down: return graphs::GraphKey::Down;
        case Qt::Key_Space: return graphs::GraphKey::Space;
        default: return graphs::GraphKey::Other;
    }
}
}  // namespace

bool GraphWindow::HandleOtherKey(int, Qt::KeyboardModifiers) { return false; }

bool GraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt adds the keypad modifier to keys from the numeric pad; without it those arrows are
        // treated like the main ones.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const graphs::GraphKey k = KeyOf(key->key());
        bool handled = false;
        if (k != graphs::GraphKey::Other) handled = Model().HandleKeyDown(k, mods.testFlag(Qt::ControlModifier));
        // The derived window is asked only about keys that the model did not take.
        if (!handled) handled = HandleOtherKey(key->key(), mods);
        Sync();
        // A handled key stops here; other keys go on to the chart as usual.
        if (handled) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void GraphWindow::changeEvent(QEvent* event) {
    // Qt sends LanguageChange when a translator is installed or removed, which lets an open window
    // switch language without being rebuilt.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QMainWindow::changeEvent(event);
}

void GraphWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The arrow keys step the cursor from the start, not the first box of a tool bar.
    if (chart_ != nullptr) chart_->setFocus(Qt::OtherFocusReason);
}

// Sets texts only, so it can run any number of times; the controls it names must all exist before
// the first call.
void GraphWindow::Retranslate() {
    mainToolBar_->setWindowTitle(tr("Main"));
    pointerToolBar_->setWindowTitle(tr("Pointer"));
    SetHint(zoomIn_, tr("Zoom in"), tr("Zoom in"));
    SetHint(zoomOut_, tr("Zoom out"), tr("Zoom out"));
    SetHint(undoZoom_, tr("Zoom 100%"), tr("Zoom 100%"));
    SetHint(left_, tr("Left"), tr("Move the pointer left"));
    SetHint(right_, tr("Right"), tr("Move the pointer right"));
    logButton_->setText(tr("Log"));
    SetHint(logButton_, tr("Logarithmic axes"));
    logXItem_->setText(tr("X-Axis"));
    logYItem_->setText(tr("Y-Axis"));
    SetHint(saveToFile_, tr("Save picture"), tr("Save the chart as a picture"));
    SetHint(print_, tr("Print"), tr("Print the chart"));
    SetHint(printerSetup_, tr("Printer setup"), tr("Printer setup"));
    SetHint(close_, tr("Close"), tr("Close window"));
    SetHint(xLabel_, tr("Value of frequency in the point"));
    SetHint(yLabel_, tr("Value of amplitude in the point"));
    SetHint(startXLabel_, tr("Value of frequency under the mouse pointer"));
    SetHint(endXLabel_, tr("Value of frequency in the end if the region"));
    SetHint(averageLabel_, tr("General level for the selected region"));
    xCaption_->setText(tr("X"));
    yCaption_->setText(tr("Y"));
    startXCaption_->setText(tr("From"));
    endXCaption_->setText(tr("To"));
    averageCaption_->setText(tr("Level"));
    // Must stay after the SetHint calls above, since it copies the tool tips they have just set.
    for (QLabel* caption : {xCaption_, yCaption_, startXCaption_, endXCaption_, averageCaption_})
        caption->setToolTip(caption->buddy()->toolTip());
    statusLine_->setText(tr("Status line"));
}

}  // namespace vmx::gui
