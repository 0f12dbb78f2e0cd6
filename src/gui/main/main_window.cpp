/*
 * Builds the main window and runs its commands over three trees (main, additional and device
 * memory) next to the pages that show one node. The constructor makes the parts in a fixed order;
 * Initialize then opens the databases, loads the trees and starts the idle timer that keeps the
 * actions up to date. One slot is current, and the commands, caption, count label and pages follow
 * it. Commands that change nodes go through RunTreeCommand, which brackets the models, reports
 * errors and then brings views and pages back in line with the trees. Page edits are saved and
 * flushed before the shown node or tree changes.
 */
#include "main/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

#include "about_dialog.h"
#include "app/home.h"
#include "app/language.h"
#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "device/device_kinds.h"
#include "gui_prompter.h"
#include "main/device_commands.h"
#include "main/panel_arrangement.h"
#include "main/plant_tree_model.h"
#include "main/plant_tree_view.h"
#include "main/tree_icons.h"
#include "main/tree_panel.h"
#include "node_pages.h"
#include "page_rules.h"
#include "records/kinds.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "tip_dialog.h"
#include "tree/checking.h"
#include "tree/tree_loader.h"
#include "wait_window.h"
#include "base/plant_levels.h"

namespace vmx::gui {

using tree::TreeNode;

// One tree with its model, view and panel. The slot owns the tree; the three plain pointers are Qt
// objects that it does not delete.
struct MainWindow::TreeSlot {
    std::unique_ptr<tree::PlantTree> tree;
    PlantTreeModel* model = nullptr;
    PlantTreeView* view = nullptr;
    TreePanel* panel = nullptr;
};

namespace {

// Indexed by Slot. The order main, additional, device memory must match the contexts in BuildTrees
// and the sizes given to the splitter in ArrangePanels.
constexpr int kTreeIndexOfSlot[] = {tree::kMainTree, tree::kAdditionalTree, tree::kDeviceMemoryTree};
// Besides naming the window, this is the key under which geometry and tool-bar state are stored;
// with another value the saved layout would not be found.
constexpr const char* kWindowClass = "TfrmMain";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Shows the wait window only once a long operation reports progress, so that the questions
// asked before it do not sit on top of an empty wait window.
class LazyWait final : public app::ProgressSink {
public:
    // The pointer may be null. Then every call does nothing and Cancelled reports false.
    explicit LazyWait(WaitWindow* wait) : wait_(wait) {}
    // Hides the window only if this object showed it. As a destructor it also runs when the
    // operation throws, so the wait window is gone before a handler shows its message.
    ~LazyWait() override {
        if (shown_) wait_->HideWait();
    }
    void SetCaption(const std::string& caption) override {
        Ensure();
        if (wait_ != nullptr) wait_->SetCaption(caption);
    }
    void SetMaximum(std::int64_t maximum) override {
        Ensure();
        if (wait_ != nullptr) wait_->SetMaximum(maximum);
    }
    // Position and steps do not open the window; a caption or a maximum has to come first.
    void SetPosition(std::int64_t position) override {
        if (wait_ != nullptr) wait_->SetPosition(position);
    }
    void Step(std::int64_t n) override {
        if (wait_ != nullptr) wait_->Step(n);
    }
    bool Cancelled() override { return wait_ != nullptr && wait_->Cancelled(); }

private:
    // Shows the window once. Later calls return at the first test.
    void Ensure() {
        if (shown_ || wait_ == nullptr) return;
        wait_->ShowWait(QString(), 0, WaitWindow::ProgressBar);
        shown_ = true;
    }
    WaitWindow* wait_;
    bool shown_ = false;
};

// Passes every question on and remembers the folder the user chose last.
class FolderCapture final : public app::Prompter {
public:
    explicit FolderCapture(app::Prompter& inner) : inner_(inner) {}
    app::Button Ask(app::MessageKind kind, const std::string& text, const std::vector<app::Button>& buttons) override {
        return inner_.Ask(kind, text, buttons);
    }
    std::optional<std::filesystem::path> ChooseFolder(const std::string& caption, const std::filesystem::path& start,
                                                      bool allowCreate) override {
        // Overwritten by each folder question, a cancelled one included, so it holds the last
        // answer and not the last folder that was accepted.
        chosen = inner_.ChooseFolder(caption, start, allowCreate);
        return chosen;
    }
    std::optional<std::filesystem::path> ChooseFile(const std::string& caption, const std::filesystem::path& start,
                                                    const std::string& filter, bool forSave) override {
        return inner_.ChooseFile(caption, start, filter, forSave);
    }
    std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override {
        return inner_.InputText(caption, prompt, initial);
    }
    app::CollisionChoice ChooseAction(const std::string& message) override { return inner_.ChooseAction(message); }
    std::optional<std::filesystem::path> chosen;

private:
    app::Prompter& inner_;
};

}  // namespace

// The order of the building steps matters. BuildLayout puts the panels made by BuildTrees into its
// splitter, DeviceCommands needs the status bar, BuildMenus and BuildToolBar look up the actions
// by name, device actions included, and Retranslate sets texts on all of them.
MainWindow::MainWindow(storage::DatabaseSession& session, LanguageSwitcher& language,
                       std::unique_ptr<app::Prompter> prompter, QWidget* parent)
    : QMainWindow(parent), session_(session), language_(language), prompter_(std::move(prompter)) {
    setObjectName(QString::fromLatin1(kWindowClass));
    if (!prompter_) prompter_ = std::make_unique<GuiPrompter>(this);
    // Must exist before BuildLayout, which hands the raw pointer to the pages.
    wait_ = std::make_unique<WaitWindow>(this);
    setWindowIcon(TreeIcons::Command(QStringLiteral("app")));

    BuildTrees();
    BuildLayout();
    devices_ = new DeviceCommands(*this);
    BuildActions();
    BuildMenus();
    BuildToolBar();
    Retranslate();

    idle_ = new QTimer(this);
    // Five passes a second once started. Initialize starts it, when the trees have been loaded;
    // closeEvent stops it.
    idle_->setInterval(200);
    connect(idle_, &QTimer::timeout, this, [this] {
        // The pass is repeated at the next tick when anything in it fails.
        try {
            UpdateCommands();
        } catch (...) {
        }
    });
    // Installed on the application, since the Insert key has to be noticed whichever widget has
    // the focus.
    qApp->installEventFilter(this);
}

// The filter is taken off before the members go, so no event reaches a half-destroyed window.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    SaveLayout();
}

// ---------------------------------------------------------------------------------------------
// Building

void MainWindow::BuildTrees() {
    // Same order as the slots: entry i becomes the database of slot i.
    storage::TdmData* contexts[] = {&session_.Main(), &session_.Additional(), &session_.DeviceMemory()};
    for (int i = 0; i < 3; ++i) {
        auto slot = std::make_unique<TreeSlot>();
        slot->tree = std::make_unique<tree::PlantTree>(kTreeIndexOfSlot[i], *contexts[i]);
        slot->model = new PlantTreeModel(*slot->tree, this);
        slot->view = new PlantTreeView(slot->model);
        slot->panel = new TreePanel(slot->view, i != kDeviceSlot);
        PlantTreeView* view = slot->view;
        // A copy for the lambdas below, which run long after the loop variable is gone.
        const Slot s = static_cast<Slot>(i);
        // Covers mouse, keyboard and changes made by code alike, which is why OnCurrentNodeChanged
        // has to filter out those made during commands.
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, view] { OnCurrentNodeChanged(view); });
        // Needed besides currentChanged: pressing the node that is already current in another tree
        // changes no current node but must still make that tree the current one.
        connect(view, &PlantTreeView::pressed, this, [this, s] { SelectTree(s); });
        connect(slot->panel, &TreePanel::titlePressed, this, [this, s] { SelectTree(s); });
        connect(view, &PlantTreeView::nodeActivated, this, [this](TreeNode* n) { ShowNode(n); });
        connect(view, &PlantTreeView::checkToggled, this, [this] {
            UpdateNodesSelected();
            UpdateCommands();
        });
        connect(view, &PlantTreeView::modifierPressed, this, [this] {
            // Each of the three trees takes its own selected node as anchor, not just the tree in
            // which the key was pressed.
            for (auto& t : slots_) t->tree->anchor = t->tree->Selected();
        });
        connect(view, &PlantTreeView::expandAllWanted, this, [this](bool expand) { CmdExpandAll(expand); });
        connect(view, &PlantTreeView::contextMenuWanted, this, [this](const QPoint& pos) {
            // The actions may be up to one timer tick behind, so they are brought up to date
            // before the menu opens.
            UpdateCommands();
            treeMenu_->popup(pos);
        });
        connect(view, &PlantTreeView::nodeDropped, this,
                [this, view](PlantTreeView* source, TreeNode* dragged, TreeNode* onto, bool ctrl) {
                    // The signal brings the source view; the target is the view that sent the
                    // signal, bound here.
                    DropNode(source, dragged, view, onto, ctrl);
                });
        slots_[static_cast<std::size_t>(i)] = std::move(slot);
    }
}

// Returns null for an unknown name. Many callers use the result without a test, so a name changed
// where the action is made must be changed in the menu lists, the tool bar and UpdateCommands too.
QAction* MainWindow::Action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

void MainWindow::BuildActions() {
    auto make = [this](const char* name, const QKeySequence& key, auto handler, const char* icon = nullptr) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        if (icon != nullptr) a->setIcon(TreeIcons::Command(QString::fromLatin1(icon)));
        connect(a, &QAction::triggered, this, handler);
        // Adding the action to the window itself lets its shortcut work even when no menu or tool
        // bar shows it.
        addAction(a);
        return a;
    };
    make("actRefresh", QKeySequence(), [this] { CmdRefresh(); });
    make("actRemoveDeletedAll", QKeySequence(), [this] { CmdRemoveDeleted(true); });
    make("actRemoveDeletedSelected", QKeySequence(), [this] { CmdRemoveDeleted(false); });
    make("actExit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); }, "exit");
    make("actAdd", QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { CmdAdd(); });
    make("actAddTemplate", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { CmdAddTemplate(); });
    make("actRename", QKeySequence(Qt::Key_F2), [this] { CmdRename(); });
    make("actDelete", QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { CmdDelete(); });
    make("actRestore", QKeySequence(), [this] { CmdRestore(); });
    make("actCut", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CmdCut(); });
    make("actCopy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CmdCopy(); });
    make("actPaste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { CmdPaste(); });
    make("actToggleCheck", QKeySequence(Qt::Key_Insert), [this] { CmdToggleCheck(); });
    make("actSelectLevels", QKeySequence(), [this] { CmdSelectLevels(); });
    make("actUnselectAll", QKeySequence(), [this] { CmdUnselectAll(); });
    make("actExpand", QKeySequence(), [this] { CmdExpand(true); });
    make("actCollapse", QKeySequence(), [this] { CmdExpand(false); });
    make("actExpandAll", QKeySequence(), [this] { CmdExpandAll(true); });
    make("actCollapseAll", QKeySequence(), [this] { CmdExpandAll(false); });
    make("actOpen", QKeySequence(), [this] { CmdOpen(); });
    QAction* properties = make("actProperties", QKeySequence(), [this] { CmdProperties(); }, "properties");
    // Return is the key of the main block and Enter that of the number pad; Qt treats them as two
    // keys.
    properties->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    make("actTip", QKeySequence(), [this] { CmdTip(); });
    make("actAbout", QKeySequence(), [this] { CmdAbout(); });
    make("actHelp", QKeySequence(), [this] { CmdAbout(); }, "help");

    auto toggle = [this](const char* name, const char* icon, auto handler) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setIcon(TreeIcons::Command(QString::fromLatin1(icon)));
        // Connected to toggled, so setChecked from code runs the handler as well. Qt sends the
        // signal only on a real change, which is what ends the mutual calls with SetPanelShown and
        // SetSideBySide.
        connect(a, &QAction::toggled, this, handler);
        addAction(a);
        return a;
    };
    toggle("actShowTree", "tree_panel", [this](bool on) {
        treeArea_->setVisible(on);
        // Tree area and data area are not both left hidden: hiding the second one checks the
        // action of the other, which shows it again. The setChecked(true) below passes on = true,
        // so actShowData, made after it, is not looked up too early.
        if (!on && !dataArea_->isVisible()) Action("actShowData")->setChecked(true);
    })->setChecked(true);
    toggle("actShowData", "data_panel", [this](bool on) {
        dataArea_->setVisible(on);
        if (!on && !treeArea_->isVisible()) Action("actShowTree")->setChecked(true);
    })->setChecked(true);
    toggle("actShowAdditional", "additional_panel", [this](bool on) { SetPanelShown(kAdditionalSlot, on); });
    toggle("actShowDevice", "device_panel", [this](bool on) { SetPanelShown(kDeviceSlot, on); });
    toggle("actArrangement", "arrangement", [this](bool on) { SetSideBySide(on); });

    languageGroup_ = new QActionGroup(this);
    for (auto [name, lang] : {std::pair{"actRussian", kLanguageRussian}, std::pair{"actEnglish", kLanguageEnglish}}) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        languageGroup_->addAction(a);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const int l = lang;
        // Uses triggered, not toggled: the setChecked calls in Initialize and SetLanguage must
        // move the mark without switching the language again.
        connect(a, &QAction::triggered, this, [this, l] { SetLanguage(l); });
    }
    // A third language exists only when translation data brings one; ours has two.
    auto* other = new QAction(this);
    other->setObjectName(QStringLiteral("actOtherLanguage"));
    other->setVisible(false);
    languageGroup_->addAction(other);
}

void MainWindow::BuildMenus() {
    fileMenu_ = menuBar()->addMenu(QString());
    recentMenu_ = fileMenu_->addMenu(QString());
    recentMenu_->setObjectName(QStringLiteral("mnuSelectDb"));
    // Filled each time it opens, so it shows the folders and the current tree of that moment.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
    fileMenu_->addAction(Action("actRefresh"));
    removeDeletedMenu_ = fileMenu_->addMenu(QString());
    removeDeletedMenu_->addAction(Action("actRemoveDeletedAll"));
    removeDeletedMenu_->addAction(Action("actRemoveDeletedSelected"));
    fileMenu_->addSeparator();
    fileMenu_->addAction(Action("actExit"));

    editMenu_ = menuBar()->addMenu(QString());
    // A dash stands for a separator; the other entries are looked up by name and have to exist by
    // now.
    for (const char* name : {"actAdd", "actAddTemplate", "actRename", "actDelete", "actRestore", "-", "actCut",
                             "actCopy", "actPaste", "-", "actToggleCheck", "actSelectLevels", "actUnselectAll", "-",
                             "actProperties"}) {
        if (name[0] == '-') {
            editMenu_->addSeparator();
        } else {
            editMenu_->addAction(Action(name));
        }
    }

    viewMenu_ = menuBar()->addMenu(QString());
    for (const char* name : {"actShowTree", "actShowData", "actShowAdditional", "actShowDevice", "actArrangement", "-",
                             "actExpand", "actCollapse", "actExpandAll", "actCollapseAll"}) {
        if (name[0] == '-') {
            viewMenu_->addSeparator();
        } else {
            viewMenu_->addAction(Action(name));
        }
    }

    menuBar()->addMenu(devices_->Menu());

    languageMenu_ = menuBar()->addMenu(QString());
    languageMenu_->addActions(languageGroup_->actions());

    helpMenu_ = menuBar()->addMenu(QString());
    helpMenu_->addAction(Action("actTip"));
    helpMenu_->addAction(Action("actAbout"));

    // Shares its QAction objects with the menu bar and tool bar, so one enabling pass serves them
    // all.
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("mnuTree"));
    for (const char* name : {"actOpen", "-", "actAdd", "actAddTemplate", "actRename", "actDelete", "actRestore", "-",
                             "actCut", "actCopy", "actPaste", "actPlaceData", "-", "actToggleCheck", "actSelectLevels",
                             "actUnselectAll", "-", "actExpand", "actCollapse", "-", "actRefresh", "actProperties"}) {
        if (name[0] == '-') {
            treeMenu_->addSeparator();
        } else {
            treeMenu_->addAction(Action(name));
        }
    }
}

void MainWindow::BuildToolBar() {
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName(QStringLiteral("tbMain"));
    toolBar_->setIconSize(QSize(24, 24));
    // In the order of the full tool bar; buttons of commands still to come join here.
    for (const char* name : {"actInformation", "actPlaceData", "actReadData", "actHelp", "actShowTree", "actShowData",
                             "actExit", "actProperties", "actArrangement", "actShowDevice", "actShowAdditional",
                             "actReadRoutes"}) {
        toolBar_->addAction(Action(name));
    }
    toolBar_->toggleViewAction()->setObjectName(QStringLiteral("actToolBar"));
    // Put in front of the first entry of the View menu, so BuildMenus must have run. For an empty
    // menu value(0) would be null, and Qt would then append the action.
    viewMenu_->insertAction(viewMenu_->actions().value(0), toolBar_->toggleViewAction());
}

void MainWindow::BuildLayout() {
    split_ = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle cannot close either area; hiding is left to the two show actions, which
    // keep one of them visible.
    split_->setChildrenCollapsible(false);

    treeArea_ = new QWidget(split_);
    auto* treeLayout = new QVBoxLayout(treeArea_);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    treeLayout->setSpacing(2);
    activePath_ = new QLabel(treeArea_);
    activePath_->setObjectName(QStringLiteral("lblActivePath"));
    activePath_->setFrameShape(QFrame::StyledPanel);
    activePath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An explicit minimum replaces the label's own, which grows with its text, so a long path does
    // not force the tree area wider.
    activePath_->setMinimumWidth(40);
    treeLayout->addWidget(activePath_);
    treeSplit_ = new QSplitter(Qt::Vertical, treeArea_);
    treeSplit_->setChildrenCollapsible(false);
    treeSplit_->setHandleWidth(3);
    // Adds the panels in slot order, the order in which ArrangePanels passes their sizes.
    for (auto& s : slots_) treeSplit_->addWidget(s->panel);
    treeLayout->addWidget(treeSplit_, 1);
    nodesSelected_ = new QLabel(treeArea_);
    nodesSelected_->setObjectName(QStringLiteral("lblNodesSelected"));
    treeLayout->addWidget(nodesSelected_);

    dataArea_ = new QWidget(split_);
    auto* dataLayout = new QVBoxLayout(dataArea_);
    dataLayout->setContentsMargins(2, 2, 2, 2);
    dataLayout->setSpacing(2);
    pathBar_ = new QLabel(dataArea_);
    pathBar_->setObjectName(QStringLiteral("lblPath"));
    pathBar_->setFrameShape(QFrame::StyledPanel);
    pathBar_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataLayout->addWidget(pathBar_);
    pages_ = new NodePages(dataArea_);
    // The pages borrow the wait window, prompter and settings as plain pointers, so these must
    // live as long as the pages use them.
    pages_->SetWaitWindow(wait_.get());
    pages_->SetPrompter(prompter_.get());
    pages_->SetSettings(&session_.Settings());
    dataLayout->addWidget(pages_, 1);
    connect(pages_, &NodePages::statusText, this, [this](const QString& t) { SetStatus(t); });
    connect(pages_, &NodePages::viewsChanged, this, [this] { UpdateCommands(); });
    connect(pages_, &NodePages::measurementAlarm, this, [this](qint64 id, int alarm) {
        try {
            // The alarm goes to the current tree, the one whose node the pages show. The looks are
            // refreshed only when the call reports a change.
            if (tree::SetMeasurementAlarm(*Current().tree, id, alarm)) Current().model->RefreshLooks();
        } catch (const std::exception& e) {
            // The state picture is a convenience; a failed write must not stop the showing.
            app::Log("Alarm not stored: " + std::string(e.what()));
        }
    });

    split_->addWidget(treeArea_);
    split_->addWidget(dataArea_);
    // When the window grows, the extra width goes to the data area and the trees keep theirs.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    setCentralWidget(split_);

    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("lblStatus"));
    gauge_ = new QProgressBar(this);
    gauge_->setMaximumWidth(200);
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(gauge_);

    // SelectTree marks the active panel only when the slot changes, so the first mark is set by
    // hand.
    slots_[kMainSlot]->panel->SetActive(true);
    resize(1100, 720);
}

// ---------------------------------------------------------------------------------------------
// Texts

void MainWindow::Retranslate() {
    // An empty tip is made from the text without its ampersand, which would otherwise show up in
    // the tool tip. Missing actions are skipped.
    auto set = [this](const char* name, const QString& text, const QString& tip = QString()) {
        if (QAction* a = Action(name)) {
            a->setText(text);
            a->setToolTip(tip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : tip);
        }
    };
    fileMenu_->setTitle(tr("&File"));
    recentMenu_->setTitle(tr("Select DB..."));
    removeDeletedMenu_->setTitle(tr("Remove deleted"));
    editMenu_->setTitle(tr("&Edit"));
    viewMenu_->setTitle(tr("&View"));
    languageMenu_->setTitle(tr("&Language"));
    helpMenu_->setTitle(tr("&Help"));
    toolBar_->setWindowTitle(tr("Tool bar"));

    set("actRefresh", tr("Refresh data"));
    set("actRemoveDeletedAll", tr("Remove deleted in whole database"));
    set("actRemoveDeletedSelected", tr("Remove deleted in selected nodes"));
    set("actExit", tr("Exit"));
    set("actAdd", tr("Add"));
    set("actAddTemplate", tr("Add template"));
    set("actRename", tr("Rename"));
    set("actDelete", tr("Delete"));
    set("actRestore", tr("Restore"));
    set("actCut", tr("Cut"));
    set("actCopy", tr("Copy"));
    set("actPaste", tr("Paste"));
    set("actToggleCheck", tr("Select/Unselect"));
    set("actSelectLevels", tr("Select levels"));
    set("actUnselectAll", tr("Unselect all"));
    set("actExpand", tr("Expand"));
    set("actCollapse", tr("Collapse"));
    set("actExpandAll", tr("Expand all"));
    set("actCollapseAll", tr("Collapse all"));
    set("actOpen", tr("Open"));
    set("actProperties", tr("Properties"));
    set("actTip", tr("Tip"));
    set("actAbout", tr("About..."));
    set("actHelp", tr("Reference"));
    set("actShowTree", tr("Tree panel"), tr("Show/Hide list panel"));
    set("actShowData", tr("Data panel"), tr("Show/Hide data panel"));
    set("actShowAdditional", tr("Additional tree"), tr("Show/Hide additional panel"));
    set("actShowDevice", tr("Data in device tree"), tr("Show/Hide data in device panel"));
    set("actArrangement", tr("Side by side"), tr("Vertical/horisontal panels arangement"));
    set("actRussian", tr("Russian"));
    set("actEnglish", tr("English"));
    set("actOtherLanguage", tr("Other"));

    slots_[kMainSlot]->panel->SetTitle(tr("Measurements"));
    slots_[kAdditionalSlot]->panel->SetTitle(tr("Another measurements"));
    devices_->Retranslate();  // the device panel's title too
    UpdateNodesSelected();
    UpdateCaption();
}

void MainWindow::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed, so a language switch reaches
    // the texts without a direct call.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QMainWindow::changeEvent(event);
}

// The language is read back from the switcher after Apply, so the stored setting and the menu mark
// show the one in effect and not merely the one asked for.
void MainWindow::SetLanguage(int language) {
    language_.Apply(language);
    session_.Settings().ActiveLanguage = language_.Active();
    session_.Settings().Save();
    Action(language_.Active() == kLanguageRussian ? "actRussian" : "actEnglish")->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Start

void MainWindow::Initialize() {
    // A prompter of another type, passed in by the caller, is left as it is.
    if (auto* gp = dynamic_cast<GuiPrompter*>(prompter_.get())) gp->SetParent(this);
    storage::DatabaseSettingsResult result = session_.Start(*prompter_);
    language_.Apply(session_.Settings().ActiveLanguage);
    Action(language_.Active() == kLanguageRussian ? "actRussian" : "actEnglish")->setChecked(true);
    // Decides between two ways to the trees. An unusable main database leads to the folder
    // question, and the result of Start is then dropped; otherwise that result says which trees to
    // load.
    if (!session_.Main().AllTablesOpen()) {
        OfferDatabaseFolder();
    } else {
        LoadTreesAfterApply(result);
    }
    // Loaded separately, because LoadTreesAfterApply covers just the main and additional trees.
    LoadTree(kDeviceSlot);
    RestoreLayout();
    pages_->ActivateTab(QString::fromLatin1(kTabPicture));
    SelectTree(kMainSlot);
    // Started last, so no idle pass runs while the databases are being opened and the trees loaded
    // for the first time.
    idle_->start();
    UpdateCommands();
}

void MainWindow::OfferDatabaseFolder() {
    // Without a usable main database the user picks another folder or creates an empty one.
    while (!session_.Main().AllTablesOpen()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        tr("The database in the folder \"%1\" cannot be used.")
                            .arg(Q(session_.Settings().DataFolder)),
                        QMessageBox::NoButton, this);
        QPushButton* pick = box.addButton(tr("Select a database folder..."), QMessageBox::AcceptRole);
        QPushButton* create = box.addButton(tr("Create an empty database..."), QMessageBox::ActionRole);
        box.addButton(tr("Continue without data"), QMessageBox::RejectRole);
        box.exec();
        std::optional<std::filesystem::path> folder;
        if (box.clickedButton() == pick) {
            folder = prompter_->ChooseFolder(tr("Select a database folder").toStdString(), app::Home::DataDir(), false);
        } else if (box.clickedButton() == create) {
            // Creating the database asks for the folder itself and is used here as a yes or no, so
            // the folder has to be picked up on the way.
            FolderCapture capture(*prompter_);
            try {
                if (storage::CreateEmptyDatabase(app::Home::DataDir(), session_.Settings().ActiveLanguage, false,
                                                 capture)) {
                    folder = capture.chosen;
                }
            } catch (const vmx::SilentCancel&) {
            } catch (const std::exception& e) {
                prompter_->ShowError(e.what());
            }
        } else {
            // Continuing without data leaves the loop and goes on with the empty result below.
            break;
        }
        // A cancelled folder choice or a failed creation brings the question back.
        if (!folder) continue;
        // Loading comes before the folder is set: the other way round, the stored folder would
        // replace the one just chosen. Saving comes before applying, so the file already holds the
        // new folder.
        session_.Settings().Load();
        session_.Settings().DataFolder = folder->string();
        session_.Settings().Save();
        ApplyDatabaseSettings();
        return;
    }
    LoadTreesAfterApply({});
}

// Does not let errors out. After a cancel or a failure the loaded flags are taken from the tables
// that are actually open, so the trees show what the session holds and not what was asked for.
void MainWindow::ApplyDatabaseSettings() {
    storage::DatabaseSettingsResult result;
    try {
        result = session_.ApplyDatabaseSettings(*prompter_);
    } catch (const vmx::SilentCancel&) {
        result.mainLoaded = session_.Main().AllTablesOpen();
        result.additionalLoaded = session_.Additional().AllTablesOpen();
    } catch (const std::exception& e) {
        prompter_->ShowError(e.what());
        result.mainLoaded = session_.Main().AllTablesOpen();
        result.additionalLoaded = session_.Additional().AllTablesOpen();
    }
    LoadTreesAfterApply(result);
}

void MainWindow::LoadTreesAfterApply(const storage::DatabaseSettingsResult& result) {
    const app::ProgramSettings& settings = session_.Settings();
    for (auto& s : slots_) {
        // Copied into the trees before they are loaded, so that loading works with the settings
        // just applied.
        s->tree->showDeleted = settings.ShowDeleted;
        s->tree->intNamesAllowed = settings.IntNamesAllowed;
    }
    if (result.addMainToRecent) guiSettings_.AddRecent(Q(session_.Main().Folder().string()));
    if (result.addAdditionalToRecent) guiSettings_.AddRecent(Q(session_.Additional().Folder().string()));
    const std::pair<Slot, bool> trees[] = {{kMainSlot, result.mainLoaded}, {kAdditionalSlot, result.additionalLoaded}};
    for (auto [slot, loaded] : trees) {
        if (loaded) {
            LoadTree(slot);
        } else {
            // Without its database a tree is emptied, inside the same model bracket as any other
            // change, so that nodes of the previous folder do not stay on show.
            TreeSlot& s = *slots_[slot];
            s.model->BeginCommand();
            s.tree->Clear();
            s.model->EndCommand();
        }
    }
    UpdateCaption();
}

// Fills one slot from its database again. After a failure the tree stays as the loader left it,
// but the model bracket and the busy mark are closed in any case, because the errors are caught in
// between.
void MainWindow::LoadTree(Slot slot) {
    TreeSlot& s = *slots_[slot];
    // If the pages show a record of this database they are cleared first; a node from another tree
    // stays on show.
    if (pages_->ShownContext() == &s.tree->Context()) pages_->ClearViews();
    // While the view is busy, OnCurrentNodeChanged ignores it, so rebuilding the nodes does not
    // open pages.
    s.view->SetBusy(true);
    s.model->BeginCommand();
    try {
        // Lives inside the try block, so unwinding closes the wait window before the handler below
        // shows an error.
        LazyWait wait(wait_.get());
        tree::LoadOptions options;
        options.language = session_.Settings().ActiveLanguage;
        tree::LoadTree(*s.tree, *prompter_, wait, options);
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        prompter_->ShowError(e.what());
    }
    s.model->EndCommand();
    s.view->SetBusy(false);
    // Comes after the bracket and the busy mark are closed, so the view is synchronised with the
    // finished tree.
    s.view->SyncFromTree();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window becomes visible; the first arrangement and the
    // tip belong to the first one.
    if (!firstShow_) return;
    firstShow_ = false;
    ArrangePanels();
    slots_[kMainSlot]->view->setFocus();
    // After the window is on screen, so that the tip sits on top of it.
    QTimer::singleShot(0, this, [this] {
        if (session_.Settings().ShowTipAtStartup) ShowTipOfTheDay(this, session_.Settings(), true);
    });
}

// ---------------------------------------------------------------------------------------------
// Layout

void MainWindow::RestoreLayout() {
    // Without saved geometry, as on a first run, the window keeps the 1100 by 720 set in
    // BuildLayout.
    const QByteArray geometry = guiSettings_.WindowGeometry(QString::fromLatin1(kWindowClass));
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QByteArray state = guiSettings_.ToolbarState(QString::fromLatin1(kWindowClass));
    // Qt matches tool bars by object name here, so the name given in BuildToolBar must stay the
    // same from run to run.
    if (!state.isEmpty()) restoreState(state);
    Action("actShowAdditional")->setChecked(guiSettings_.ShowAdditional());
    Action("actShowDevice")->setChecked(guiSettings_.ShowDeviceMemory());
    Action("actArrangement")->setChecked(guiSettings_.SideBySide());
    // Called directly as well, because setChecked sends no signal when the action already has the
    // wanted state, and the panel would then not be set.
    SetPanelShown(kAdditionalSlot, guiSettings_.ShowAdditional());
    SetPanelShown(kDeviceSlot, guiSettings_.ShowDeviceMemory());
    SetSideBySide(guiSettings_.SideBySide());
    const int width = guiSettings_.PathPanelWidth(320);
    // With a stored width of 320, a window 1100 wide gives 320 and 780. One 350 wide would leave
    // 30 for the data, which is raised to 100; the splitter then fits the sizes to the real width.
    split_->setSizes({width, std::max(100, this->width() - width)});
}

// Called on closing and again from the destructor, so it must be possible to run it twice.
void MainWindow::SaveLayout() {
    if (split_ == nullptr) return;
    guiSettings_.SetToolbarState(QString::fromLatin1(kWindowClass), saveState(), saveGeometry());
    guiSettings_.SetSideBySide(sideBySide_);
    guiSettings_.SetShowAdditional(slots_[kAdditionalSlot]->panel->Shown());
    guiSettings_.SetShowDeviceMemory(slots_[kDeviceSlot]->panel->Shown());
    // Written only while both areas are visible: with one hidden, the first size says nothing
    // about the usual width. The stored value then stays.
    if (treeArea_->isVisible() && dataArea_->isVisible()) guiSettings_.SetPathPanelWidth(split_->sizes().value(0));
    guiSettings_.Sync();
}

void MainWindow::SetSideBySide(bool on) {
    sideBySide_ = on;
    treeSplit_->setOrientation(on ? Qt::Horizontal : Qt::Vertical);
    QAction* a = Action("actArrangement");
    // Setting the check state calls this method again through toggled. By then the action agrees
    // with the value, so the nesting stops after one round.
    if (a->isChecked() != on) a->setChecked(on);
    ArrangePanels();
}

void MainWindow::SetPanelShown(Slot slot, bool shown) {
    // The main panel cannot be hidden, so there is always a tree to fall back on.
    if (slot == kMainSlot) return;
    slots_[slot]->panel->SetShown(shown);
    QAction* a = Action(slot == kAdditionalSlot ? "actShowAdditional" : "actShowDevice");
    if (a->isChecked() != shown) a->setChecked(shown);
    // Hiding the panel of the current tree makes the main tree current, so that commands do not
    // act on a tree the user cannot see. SelectTree does the reverse and shows a hidden panel.
    if (!shown && current_ == slot) SelectTree(kMainSlot);
    ArrangePanels();
}

void MainWindow::ArrangePanels() {
    // The extent runs along the direction of the splitter: width when side by side, height when
    // stacked. Before the first layout it may be tiny, so at least 60 is used.
    const int extent = sideBySide_ ? treeSplit_->width() : treeSplit_->height();
    // The full name is needed, as the member function of the same name hides the free one. The
    // sizes depend on the extent and the shown panels alone, so a call replaces whatever was set
    // by dragging the handles.
    const PanelSizes sizes = vmx::gui::ArrangePanels(std::max(extent, 60), slots_[kAdditionalSlot]->panel->Shown(),
                                                     slots_[kDeviceSlot]->panel->Shown());
    treeSplit_->setSizes({sizes.main, sizes.additional, sizes.deviceMemory});
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ArrangePanels();
}

// ---------------------------------------------------------------------------------------------
// Current tree, selection and the node shown

MainWindow::TreeSlot& MainWindow::Current() const { return *slots_[current_]; }

tree::PlantTree& MainWindow::Tree(Slot slot) const { return *slots_[slot]->tree; }
PlantTreeView* MainWindow::View(Slot slot) const { return slots_[slot]->view; }
TreePanel* MainWindow::Panel(Slot slot) const { return slots_[slot]->panel; }

// A view that belongs to no slot, null included, counts as the main one.
MainWindow::Slot MainWindow::SlotOf(const PlantTreeView* view) const {
    for (int i = 0; i < 3; ++i) {
        if (slots_[static_cast<std::size_t>(i)]->view == view) return static_cast<Slot>(i);
    }
    return kMainSlot;
}

// Makes a tree current. For the tree that already is, only the count label and the caption are
// refreshed, and DeviceCommands::ShowCaption relies on that after setting a new panel title.
void MainWindow::SelectTree(Slot slot) {
    if (slot != current_) {
        // Done before current_ changes, while the pages and the current tree still belong
        // together.
        pages_->SavePendingEdits();
        storage::TdmData::FlushAll();
        current_ = slot;
        for (int i = 0; i < 3; ++i) slots_[static_cast<std::size_t>(i)]->panel->SetActive(i == slot);
        if (!slots_[slot]->panel->Shown()) SetPanelShown(slot, true);
        TreeNode* selected = slots_[slot]->tree->Selected();
        activePath_->setText(PathOf(selected));
        if (selected == nullptr) {
            pages_->ClearViews();
            pathBar_->clear();
        } else if (!IsShown(selected)) {
            ShowNode(selected);
        }
    }
    UpdateNodesSelected();
    UpdateCaption();
}

// Does nothing for a node that the current tree's model does not know. The tree is the master of
// the selection: it is set there first and then shown in the view.
void MainWindow::SelectNode(TreeNode* node) {
    PlantTreeView* view = Current().view;
    const QModelIndex index = Current().model->IndexOf(node);
    if (!index.isValid()) return;
    view->Tree().Select(node);
    view->ShowTreeSelection();
}

// Climbs from the node to its root and puts each name in front, so plant A, workshop B and machine
// C give "A/B/C". Measurements and placeholders are left out, so a measurement gives the path of
// its parent. A null node gives an empty text.
QString MainWindow::PathOf(const TreeNode* node) const {
    QStringList names;
    for (const TreeNode* n = node; n != nullptr; n = n->parent) {
        if (n->level < tree::kLevelCount - 1 && !n->placeholder) names.prepend(Q(n->text));
    }
    return names.join(QLatin1Char('/'));
}

// Compares database, level and id, not pointers, because loading a tree makes new nodes. Since the
// database is that of the current tree, the answer is meant for nodes of that tree.
bool MainWindow::IsShown(const TreeNode* node) const {
    return node != nullptr && pages_->HasShownNode() && pages_->ShownContext() == &Current().tree->Context() &&
           pages_->ShownLevel() == node->level && pages_->ShownId() == node->id;
}

void MainWindow::OnCurrentNodeChanged(PlantTreeView* view) {
    // During a command or a load the current node may pass through states that mean nothing to the
    // user; RunTreeCommand calls this method itself when it is done.
    if (inCommand_ || view->Busy()) return;
    TreeNode* node = view->CurrentNode();
    if (node == nullptr) return;
    const Slot slot = SlotOf(view);
    // Selected before SelectTree is called, because that method reads the tree's selection to
    // decide what to show.
    view->Tree().Select(node);
    if (slot != current_) SelectTree(slot);
    pages_->SavePendingEdits();
    storage::TdmData::FlushAll();
    activePath_->setText(PathOf(node));
    const bool measurement = node->level == tree::kLevelCount - 1;
    // Measurements sit on the last level and open on a single click only if the setting allows it;
    // otherwise they wait for activation. The IsShown test also keeps a node that SelectTree has
    // just shown from being loaded twice.
    if ((!measurement || session_.Settings().OpenMeasByClick) && !IsShown(node) && !insertHeld_) ShowNode(node);
    UpdateCommands();
}

void MainWindow::ShowNode(TreeNode* node) {
    // A placeholder has no record to show, so the pages are emptied, and the path bar gives its
    // nearest real ancestors.
    if (node == nullptr || node->placeholder) {
        pages_->ClearViews();
        pathBar_->setText(PathOf(node));
        UpdateCommands();
        return;
    }
    // The database is taken from the current tree, so the node must belong to it; SelectTree has
    // to come first for a node of another tree.
    storage::TdmData& ctx = Current().tree->Context();
    pathBar_->setText(PathOf(node));
    try {
        pages_->ShowNode(ctx, node->level, node->id, ctx.ReadOnly());
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        prompter_->ShowError(e.what());
    }
    UpdateCommands();
}

// ---------------------------------------------------------------------------------------------
// Enabling

EnablingState MainWindow::CurrentEnablingState() const {
    // Gathers the facts on which the enabling rules work and changes nothing. It reads devices_
    // and pages_, so it cannot be called before the constructor has set both.
    const TreeSlot& s = Current();
    const tree::PlantTree& t = *s.tree;
    EnablingState st;
    st.tree = current_ == kMainSlot ? CurrentTree::Main
              : current_ == kAdditionalSlot ? CurrentTree::Additional
                                            : CurrentTree::DeviceMemory;
    st.readOnly = t.Context().ReadOnly();
    st.databaseUsable = t.Context().AllTablesOpen();
    // Without a selection all fields about the node keep their defaults.
    if (const TreeNode* n = t.Selected()) {
        st.hasSelection = true;
        st.selectionLevel = n->level;
        st.selectionPlaceholder = n->placeholder;
        st.selectionHasChildren = !n->children.empty();
        st.selectionExpanded = n->expanded;
        st.selectionIsTemplate = n->bold;
        // Paste is judged by the same rule as dropping the remembered node onto the selected one,
        // with copy mode taking the place of the held key. Any outcome other than None allows it.
        if (t.remembered != nullptr) {
            st.pasteAllowed =
                tree::DropActionFor(t, t.remembered, t, n, t.clipMode == tree::ClipMode::Copy) != tree::DropAction::None;
        }
    }
    st.nodeShown = pages_->HasShownNode();
    // The record may be null. The level is tested as well, so the data kind counts for
    // measurements only.
    if (const records::TNodeData* rec = pages_->ShownRecord()) {
        st.shownIsFftSpectrum = pages_->ShownLevel() == kLevelMeasurement && rec->DataKind == records::DataKindFft;
    }
    st.spectrumTabVisible = pages_->SpectrumTabVisible();
    st.dataTabVisible = pages_->DataTabVisible();
    st.showDeleted = session_.Settings().ShowDeleted;
    st.hasChecked = !t.checked.empty();
    st.dataRead = devices_->DataRead();
    return st;
}

// Brings the enabling of the actions in line with the present state. It runs from the idle timer
// and after commands, so it must stay cheap and free of questions to the user.
void MainWindow::UpdateCommands() {
    const EnablingState state = CurrentEnablingState();
    const CommandStates c = ComputeCommandStates(state);
    // The device actions are decided by their owner, which leaves them alone while one of its
    // commands runs.
    devices_->UpdateEnabled(state);
    auto en = [this](const char* name, bool on) {
        if (QAction* a = Action(name)) a->setEnabled(on);
    };
    en("actAdd", c.add);
    en("actAddTemplate", c.addTemplate);
    // Add template and restore are hidden as well as disabled where they do not apply.
    Action("actAddTemplate")->setVisible(c.addTemplateVisible);
    en("actRename", c.rename);
    en("actDelete", c.remove);
    en("actRestore", c.restore);
    Action("actRestore")->setVisible(c.restoreVisible);
    en("actCut", c.cut);
    en("actCopy", c.copy);
    en("actPaste", c.paste);
    en("actToggleCheck", c.selectToggle);
    en("actSelectLevels", c.selectLevels);
    en("actUnselectAll", c.unselectAll);
    en("actExpand", c.expand);
    en("actCollapse", c.collapse);
    en("actRefresh", c.refreshData);
    en("actRemoveDeletedAll", c.removeDeleted);
    en("actRemoveDeletedSelected", c.removeDeleted);
    removeDeletedMenu_->setEnabled(c.removeDeleted);
    const bool hasSelection = Current().tree->Selected() != nullptr;
    en("actOpen", hasSelection);
    en("actProperties", hasSelection);
    // No tree filter exists yet: both filter labels show "not active".
    slots_[kMainSlot]->panel->SetFilterActive(false);
    slots_[kAdditionalSlot]->panel->SetFilterActive(false);
    QAction* arrangement = Action("actArrangement");
    if (arrangement->isChecked() != sideBySide_) arrangement->setChecked(sideBySide_);
}

void MainWindow::UpdateCaption() {
    const tree::PlantTree& t = *Current().tree;
    QString folder;
    if (current_ == kMainSlot) {
        folder = Q(session_.Settings().DataFolder);
    } else if (current_ == kAdditionalSlot) {
        folder = Q(session_.Settings().AnotherFolder);
    } else {
        // The device tree has no folder, so its panel title is used. That title has to be set
        // before this is called.
        folder = slots_[kDeviceSlot]->panel->Title();
    }
    const QString readOnly = t.Context().ReadOnly() ? tr("(read only)") : QString();
    // The form of arg with two arguments fills both places in one pass, so a folder name
    // containing "%2" is not replaced in turn. Trimming removes the blank left when the database
    // is writable.
    setWindowTitle(QStringLiteral("Kalvex GUI - %1 %2").arg(folder, readOnly).trimmed());
}

void MainWindow::UpdateNodesSelected() {
    if (nodesSelected_ == nullptr) return;
    nodesSelected_->setText(Q(tree::CheckedLabel(*Current().tree)));
}

QString MainWindow::NodesSelectedText() const { return nodesSelected_->text(); }
QString MainWindow::StatusText() const { return statusText_->text(); }

void MainWindow::SetStatus(const QString& text) {
    statusText_->setText(text);
    // Drawn at once, because a long command may not get back to the event loop before the text is
    // out of date.
    statusText_->repaint();
}

void MainWindow::UpdateRecentMenu() {
    recentMenu_->clear();
    const QStringList folders = guiSettings_.RecentFolders();
    for (const QString& f : folders) {
        QAction* a = recentMenu_->addAction(QDir::toNativeSeparators(f));
        // The device tree has no folder setting to change, so the entries are shown but cannot be
        // chosen.
        a->setEnabled(current_ != kDeviceSlot);
        connect(a, &QAction::triggered, this, [this, f] { OpenRecentFolder(f); });
    }
    if (folders.isEmpty()) recentMenu_->addAction(tr("(empty)"))->setEnabled(false);
}

// Points the current tree, main or additional, to another folder. Edits are saved and the pages
// cleared first, while the old database is still open.
void MainWindow::OpenRecentFolder(const QString& folder) {
    if (current_ == kDeviceSlot) return;
    const bool main = current_ == kMainSlot;
    app::ProgramSettings& settings = session_.Settings();
    pages_->SavePendingEdits();
    pages_->ClearViews();
    storage::TdmData::FlushAll();
    settings.Load();
    // A reference into the settings, so writing to it changes the setting itself. The old value
    // therefore has to be copied before the new one is assigned.
    std::string& target = main ? settings.DataFolder : settings.AnotherFolder;
    const std::string previous = target;
    target = folder.toStdString();
    settings.Save();
    try {
        LoadTreesAfterApply(session_.ApplyDatabaseSettings(*prompter_));
    } catch (const vmx::SilentCancel&) {
        target = previous;
        settings.Save();
    } catch (const std::exception& e) {
        // The change is refused: the folder the database had stays.
        prompter_->ShowError(e.what());
        target = previous;
        settings.Save();
        // The failed attempt may have closed the old database, so it is applied again with the
        // folder put back. This call handles its own errors.
        ApplyDatabaseSettings();
    }
    UpdateCaption();
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainWindow::RunTreeCommand(const std::function<void()>& command, std::initializer_list<Slot> also) {
    // Commands do not nest: a second one that arrives while the first pumps events is dropped. The
    // same flag makes OnCurrentNodeChanged ignore changes until the end.
    if (inCommand_) return;
    // A set, so that each slot is opened and closed once. A drop from main to additional passes
    // both, and the current slot is additional again, which still gives two entries.
    std::set<Slot> involved(also);
    involved.insert(current_);
    inCommand_ = true;
    for (Slot s : involved) {
        slots_[s]->view->SetBusy(true);
        slots_[s]->model->BeginCommand();
    }
    // Errors are caught here, so the closing steps below run after a failed command too and the
    // models are not left inside a bracket.
    try {
        command();
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        prompter_->ShowError(e.what());
    }
    for (Slot s : involved) {
        slots_[s]->model->EndCommand();
        slots_[s]->view->SetBusy(false);
    }
    inCommand_ = false;
    // Views are synchronised after all brackets are closed and the flag is down, when the trees
    // are final.
    for (Slot s : involved) slots_[s]->view->SyncFromTree();
    if (Current().tree->Selected() == nullptr) {
        pages_->ClearViews();
        pathBar_->clear();
        activePath_->clear();
    } else {
        // Signals sent during the command were ignored, so the newly selected node is handled now:
        // path, page and actions.
        OnCurrentNodeChanged(Current().view);
    }
    UpdateNodesSelected();
    UpdateCommands();
    UpdateCaption();
}

std::optional<tree::TemplateRequest> MainWindow::ChooseTemplate() {
    tree::TemplateRequest request;
    QStringList models;
    // Runs parallel to the list of names, so the position of the chosen name gives the id. Two
    // models with the same name would both lead to the first.
    const std::vector<int> modelIds = tree::TemplateModels();
    for (int m : modelIds) models << Q(device::DeviceKindName(m));
    bool ok = false;
    const QString model = QInputDialog::getItem(this, tr("Add template"), tr("Instrument:"), models, 0, false, &ok);
    // Cancelling either question, or a model without kinds, gives no request, and nothing is
    // added.
    if (!ok) return std::nullopt;
    request.model = modelIds[static_cast<std::size_t>(models.indexOf(model))];
    const std::vector<int> kinds = tree::TemplateKinds(request.model);
    if (kinds.empty()) return std::nullopt;
    request.kind = kinds.front();
    // With a single kind there is nothing to ask, and it is taken as it is.
    if (kinds.size() > 1) {
        QStringList names;
        for (int k : kinds) names << Q(records::KindName(k));
        const QString kind = QInputDialog::getItem(this, tr("Add template"), tr("Measurement kind:"), names, 0, false, &ok);
        if (!ok) return std::nullopt;
        request.kind = kinds[static_cast<std::size_t>(names.indexOf(kind))];
    }
    // The header of a measurement that is on the pages goes along with the request; with any other
    // node shown the field stays unset.
    if (const records::TNodeData* rec = pages_->ShownRecord(); rec != nullptr && pages_->ShownLevel() == kLevelMeasurement) {
        request.shownHeader = rec->Header;
    }
    return request;
}

void MainWindow::CmdAdd() {
    tree::PlantTree& t = *Current().tree;
    if (t.Selected() == nullptr) return;
    RunTreeCommand([&] {
        // The template question is passed as a function, so AddNode can put it when it comes to
        // that.
        TreeNode* made = tree::AddNode(t, *prompter_, [this] { return ChooseTemplate(); });
        // Selected inside the command, so that the closing part of RunTreeCommand finds the new
        // node and shows it.
        if (made != nullptr) t.Select(made);
    });
}

void MainWindow::CmdAddTemplate() {
    tree::PlantTree& t = *Current().tree;
    TreeNode* point = t.Selected();
    // Templates go under a real point; other levels and placeholders are ignored.
    if (point == nullptr || point->placeholder || point->level != kLevelPoint) return;
    // Asked before the command starts, so no model is held in its bracket while the dialogs are
    // open, and a cancel costs nothing.
    const std::optional<tree::TemplateRequest> request = ChooseTemplate();
    if (!request) return;
    RunTreeCommand([&] {
        if (TreeNode* made = tree::AddTemplate(t, point, *request)) t.Select(made);
    });
}

void MainWindow::CmdRename() {
    tree::PlantTree& t = *Current().tree;
    RunTreeCommand([&] { tree::RenameSelected(t, *prompter_); });
}

void MainWindow::CmdDelete() {
    tree::PlantTree& t = *Current().tree;
    RunTreeCommand([&] { tree::DeleteWorkingSet(t); });
}

void MainWindow::CmdRestore() {
    tree::PlantTree& t = *Current().tree;
    RunTreeCommand([&] { tree::RestoreWorkingSet(t, *prompter_); });
}

// Cutting and copying run outside RunTreeCommand: the models are not bracketed, only the look of
// the nodes is refreshed. The actions are updated because paste may now be possible.
void MainWindow::CmdCut() {
    tree::CutSelected(*Current().tree);
    Current().model->RefreshLooks();
    UpdateCommands();
}

void MainWindow::CmdCopy() {
    tree::CopySelected(*Current().tree);
    Current().model->RefreshLooks();
    UpdateCommands();
}

void MainWindow::CmdPaste() {
    tree::PlantTree& t = *Current().tree;
    RunTreeCommand([&] {
        if (TreeNode* n = tree::Paste(t, *prompter_)) t.Select(n);
    });
}

void MainWindow::CmdToggleCheck() {
    if (current_ == kDeviceSlot) return;
    tree::PlantTree& t = *Current().tree;
    TreeNode* n = t.Selected();
    if (n == nullptr) return;
    tree::ToggleCheck(t, n);
    // The view follows whatever the tree has as selection after the toggle.
    Current().view->ShowTreeSelection();
    Current().model->RefreshLooks();
    UpdateNodesSelected();
    UpdateCommands();
}

void MainWindow::CmdSelectLevels() {
    if (current_ == kDeviceSlot) return;
    tree::PlantTree& t = *Current().tree;
    TreeNode* n = t.Selected();
    if (n == nullptr) return;
    tree::SelectLevels(t, n);
    // Opened after the selecting, so the user sees the marks set below the node. The tree's state
    // is changed first and then applied to the view.
    tree::Expand(n);
    Current().view->ApplyExpansion(n);
    Current().model->RefreshLooks();
    UpdateNodesSelected();
    UpdateCommands();
}

void MainWindow::CmdUnselectAll() {
    tree::UnselectAll(*Current().tree);
    Current().model->RefreshLooks();
    UpdateNodesSelected();
    UpdateCommands();
}

void MainWindow::CmdExpand(bool expand) {
    TreeNode* n = Current().tree->Selected();
    if (n == nullptr) return;
    if (expand) {
        tree::Expand(n);
    } else {
        tree::Collapse(n);
    }
    // Painting is held back while branches open or close, so the view is drawn once and does not
    // flicker.
    Current().view->setUpdatesEnabled(false);
    Current().view->ApplyExpansion(n);
    Current().view->setUpdatesEnabled(true);
    UpdateCommands();
}

void MainWindow::CmdExpandAll(bool expand) {
    PlantTreeView* view = Current().view;
    view->setUpdatesEnabled(false);
    // The tree's own flags and the view are changed together; if they differed, the next
    // synchronisation would undo one of them.
    if (expand) {
        tree::ExpandAll(*Current().tree);
        view->expandAll();
    } else {
        tree::CollapseAll(*Current().tree);
        view->collapseAll();
    }
    view->setUpdatesEnabled(true);
    view->ShowTreeSelection();
    UpdateCommands();
}

void MainWindow::CmdRefresh() {
    if (current_ == kDeviceSlot) return;
    // The tables are closed first, so that loading does not go on with those already open.
    Current().tree->Context().CloseAll();
    pages_->ClearViews();
    LoadTree(current_);
    UpdateNodesSelected();
    UpdateCommands();
    UpdateCaption();
}

void MainWindow::CmdRemoveDeleted(bool wholeDatabase) {
    if (current_ == kDeviceSlot) return;
    tree::PlantTree& t = *Current().tree;
    // Edits are saved and the pages emptied before the purge, so that no page stays on a record
    // that is being removed.
    pages_->SavePendingEdits();
    pages_->ClearViews();
    RunTreeCommand([&] {
        // Made inside the command, so the wait window is gone before RunTreeCommand reports an
        // error.
        LazyWait wait(wait_.get());
        tree::LoadOptions reload;
        reload.language = session_.Settings().ActiveLanguage;
        tree::PurgeDeletedNodes(t, wholeDatabase, *prompter_, wait, reload);
    });
}

void MainWindow::CmdOpen() { ShowNode(Current().tree->Selected()); }

void MainWindow::CmdProperties() {
    TreeNode* n = Current().tree->Selected();
    if (n == nullptr) return;
    // The properties page works on the node shown, so a measurement that was selected but not
    // opened is shown first.
    if (!IsShown(n)) ShowNode(n);
    pages_->ShowProperties();
}

void MainWindow::CmdTip() { ShowTipOfTheDay(this, session_.Settings(), false); }

void MainWindow::CmdAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainWindow::DropNode(PlantTreeView* source, TreeNode* dragged, PlantTreeView* target, TreeNode* onto,
                          bool ctrl) {
    if (source == nullptr || dragged == nullptr || target == nullptr) return;
    const Slot from = SlotOf(source);
    const Slot to = SlotOf(target);
    // The target becomes current before the command, so the closing part of RunTreeCommand deals
    // with the tree that received the node.
    SelectTree(to);
    const bool between = from != to;
    // Moving between two databases can take longer, so the hourglass is shown for that case.
    // RunTreeCommand catches the usual errors, so the cursor is restored below.
    if (between) QApplication::setOverrideCursor(Qt::WaitCursor);
    RunTreeCommand(
        [&] {
            if (TreeNode* n = tree::Drop(*slots_[from]->tree, dragged, *slots_[to]->tree, onto, ctrl, *prompter_)) {
                slots_[to]->tree->Select(n);
            }
        },
        {from, to});
    if (between) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Holding Insert keeps the selection from showing each node passed over.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Insert is also a shortcut, so the press may be used up before it arrives as a key press.
        // The override event that Qt sends ahead of it is therefore watched as well.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) insertHeld_ = true;
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // On some platforms a held key sends repeated releases, which are marked as auto-repeat.
        // Only the real release ends the holding.
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat()) insertHeld_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Holding Shift while closing skips the question.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (!shift && prompter_->Ask(app::MessageKind::Confirmation, tr("Exit the program?").toStdString(),
                                 {app::Button::Yes, app::Button::No}) != app::Button::Yes) {
        event->ignore();
        return;
    }
    // From here on things are taken apart in order. The timer stops first, so no idle pass looks
    // at a session that is shutting down.
    idle_->stop();
    // Edits are written while the database is still open.
    pages_->SavePendingEdits();
    pages_->ClearViews();
    // Saved while the window is still visible, since the width of the tree area is stored only
    // then.
    SaveLayout();
    session_.Shutdown(*prompter_);
    for (auto& s : slots_) {
        // The trees are emptied in their model brackets, so views that still exist do not refer to
        // deleted nodes.
        s->model->BeginCommand();
        s->tree->checked.clear();
        s->tree->Clear();
        s->model->EndCommand();
    }
    // The read data is kept for the whole run and given up here, at its end.
    devices_->Release();
    event->accept();
}

}  // namespace vmx::gui
