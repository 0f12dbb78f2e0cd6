/*
 * Builds the main window around the workbench and keeps the two in step. The constructor creates
 * the workbench, the panels and pages, the window's own actions and the features, then makes the
 * menus and tool bar from what they put into a ShellBuilder. After that, signals from the
 * workbench, trees and pages lead to Refresh, which reads the state anew and passes it to the
 * features. Initialize starts the workbench and restores the layout, the first show sizes the
 * panels, and closing saves the layout.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "render/qt_text.h"
#include "node_pages.h"
#include "page_rules.h"
#include "shell/feature.h"
#include "shell/features.h"
#include "shell/pages_display.h"
#include "shell/panel_arrangement.h"
#include "shell/plant_tree_view.h"
#include "shell/tree_icons.h"
#include "shell/tree_panel.h"
#include "shell/tree_views.h"
#include "startup/language.h"
#include "app/log.h"
#include "shell/plant_tree_model.h"
#include "tip_dialog.h"
#include "tree/tree_commands.h"
#include "tree/checking.h"

namespace vmx::gui {

using tree::TreeNode;

namespace {

// Serves as the window's object name and as its key under "Toolbars/" in the settings, so a change
// here loses the stored geometry and tool-bar positions.
constexpr const char* kWindowClass = "TfrmMain";
// Assemble fills menus_ in this order and later indexes it by MenuId value, and Retranslate
// assigns its titles by position. The list must therefore follow the enum's values and the titles
// array.
constexpr MenuId kMenuBarMenus[] = {MenuId::File, MenuId::Edit, MenuId::View, MenuId::Device, MenuId::Language,
                                    MenuId::Help};


}  // namespace

// The order of the steps matters. BuildLayout uses the workbench, the display wraps the pages, the
// builder needs the gauge and tree views, and Assemble can only place what has been contributed
// before it. Retranslate comes last because it touches the menus, the tool bar, the actions and
// the features.
MainWindow::MainWindow(storage::DatabaseSession& session, LanguageSwitcher& language,
                       std::unique_ptr<app::Prompter> prompter, QWidget* parent)
    : QMainWindow(parent), session_(session), language_(language) {
    setObjectName(QString::fromLatin1(kWindowClass));
    setWindowIcon(TreeIcons::Command(QStringLiteral("app")));
    workbench_ = std::make_unique<Workbench>(session_, std::move(prompter), this);

    BuildLayout();
    display_ = std::make_unique<PagesDisplay>(*pages_);
    workbench_->SetNodeDisplay(display_.get());
    BuildShellActions();
    features_ = CreateFeatures(*workbench_, this);
    ShellBuilder shell(statusBar(), gauge_, {trees_->Views().begin(), trees_->Views().end()});
    shell.SetMaskPage(pages_->Masks());
    // The window contributes before the features, so its own items lead in any menu group they
    // share.
    Contribute(shell);
    for (Feature* f : features_) f->Contribute(shell);
    Assemble(shell);
    FollowWorkbench();
    Retranslate();
}

// The layout is saved first, while the splitter and panels it reads still exist. Clearing the node
// display then detaches the workbench from the pages before they are deleted with the central
// widget. The workbench itself goes later, as a member.
MainWindow::~MainWindow() {
    SaveLayout();
    // The views and pages go before the workbench whose models and trees they show.
    workbench_->SetNodeDisplay(nullptr);
    delete takeCentralWidget();
    delete trees_;
}

// ---------------------------------------------------------------------------------------------
// Building

void MainWindow::BuildLayout() {
    trees_ = new TreeViews(*workbench_, this);
    connect(trees_, &TreeViews::changed, this, [this] { Refresh(); });
    connect(trees_, &TreeViews::contextMenuWanted, this, [this](const QPoint& pos) {
        Refresh();
        treeMenu_->popup(pos);
    });
    split_ = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle cannot squeeze an area to nothing; hiding is left to the panel actions,
    // whose check marks would otherwise disagree with the view.
    split_->setChildrenCollapsible(false);

    treeArea_ = new QWidget(split_);
    auto* treeLayout = new QVBoxLayout(treeArea_);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    treeLayout->setSpacing(2);
    activePath_ = new QLabel(treeArea_);
    activePath_->setObjectName(QStringLiteral("lblActivePath"));
    activePath_->setFrameShape(QFrame::StyledPanel);
    activePath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An explicit minimum replaces the one a label derives from its text, so a long path does not
    // stop the user from narrowing the tree area.
    activePath_->setMinimumWidth(40);
    treeLayout->addWidget(activePath_);
    treeSplit_ = new QSplitter(Qt::Vertical, treeArea_);
    treeSplit_->setChildrenCollapsible(false);
    treeSplit_->setHandleWidth(3);
    // Panels enter the splitter in slot order, and ArrangePanels passes its sizes as main,
    // additional, device memory. Both orders have to agree.
    for (int i = 0; i < Workbench::kSlotCount; ++i) treeSplit_->addWidget(Panel(static_cast<Slot>(i)));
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
    pages_->SetWaitWindow(&workbench_->Wait());
    pages_->SetPrompter(&workbench_->Prompter());
    pages_->SetWriter(workbench_->Writer());
    pages_->SetSettings(&session_.Settings());
    dataLayout->addWidget(pages_, 1);
    connect(pages_, &NodePages::statusText, this, &MainWindow::SetStatus);
    connect(pages_, &NodePages::viewsChanged, this, [this] { Refresh(); });
    connect(pages_, &NodePages::measurementAlarm, this, [this](qint64 id, int alarm) {
        try {
            // The node pictures are refreshed only when the call returns true.
            if (tree::SetMeasurementAlarm(workbench_->CurrentTree(), id, alarm))
                workbench_->Model(workbench_->Current())->RefreshLooks();
        } catch (const std::exception& e) {
            // The state picture is a convenience; a failed write must not stop the showing.
            app::Log("Alarm not stored: " + std::string(e.what()));
        }
    });

    connect(pages_, &NodePages::pointMasksChanged, this, [this](qint64 pointId, bool hasMask) {
        if (tree::SetPointMasked(workbench_->CurrentTree(), pointId, hasMask))
            workbench_->Model(workbench_->Current())->RefreshLooks();
    });

    split_->addWidget(treeArea_);
    split_->addWidget(dataArea_);
    split_->setObjectName(QStringLiteral("splMain"));
    split_->setStretchFactor(0, kTreePanelStretch);
    split_->setStretchFactor(1, kDataPanelStretch);
    setCentralWidget(split_);

    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("lblStatus"));
    gauge_ = new QProgressBar(this);
    gauge_->setMaximumWidth(200);
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    // The stretch of 1 gives the text the free width, and the gauge, as a permanent widget, stays
    // at the right end.
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(gauge_);
    resize(1100, 720);
}

void MainWindow::BuildShellActions() {
    // Makes an action owned by the window; its text is left to Retranslate. A null icon name means
    // no icon.
    auto make = [this](const char* name, const char* icon, bool checkable) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (icon != nullptr) a->setIcon(TreeIcons::Command(QString::fromLatin1(icon)));
        a->setCheckable(checkable);
        return a;
    };
    exit_ = make("actExit", "exit", false);
    exit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit goes through close(), so it meets the same question and layout saving in closeEvent as
    // the window's close button.
    connect(exit_, &QAction::triggered, this, &QWidget::close);
    showTree_ = make("actShowTree", "tree_panel", true);
    showData_ = make("actShowData", "data_panel", true);
    // Hiding one area while the other is already hidden checks the other's action, which shows
    // that area again. One of the two thus stays on view. The handlers listen to toggled, not
    // triggered, so that setChecked from code works as well as a click.
    connect(showTree_, &QAction::toggled, this, [this](bool on) {
        treeArea_->setVisible(on);
        if (!on && !dataArea_->isVisible()) showData_->setChecked(true);
    });
    connect(showData_, &QAction::toggled, this, [this](bool on) {
        dataArea_->setVisible(on);
        if (!on && !treeArea_->isVisible()) showTree_->setChecked(true);
    });
    showTree_->setChecked(true);
    showData_->setChecked(true);
    showAdditional_ = make("actShowAdditional", "additional_panel", true);
    connect(showAdditional_, &QAction::toggled, this, [this](bool on) { SetPanelShown(kAdditionalSlot, on); });
    showDevice_ = make("actShowDevice", "device_panel", true);
    connect(showDevice_, &QAction::toggled, this, [this](bool on) { SetPanelShown(kDeviceSlot, on); });
    arrangement_ = make("actArrangement", "arrangement", true);
    connect(arrangement_, &QAction::toggled, this, [this](bool on) { SetSideBySide(on); });

    languageGroup_ = new QActionGroup(this);
    russian_ = make("actRussian", nullptr, true);
    english_ = make("actEnglish", nullptr, true);
    // The language actions use triggered, which setChecked does not emit, so CheckActiveLanguage
    // can move the check mark without applying the language again.
    connect(russian_, &QAction::triggered, this, [this] { SetLanguage(kLanguageRussian); });
    connect(english_, &QAction::triggered, this, [this] { SetLanguage(kLanguageEnglish); });
    // A third language exists only when translation data brings one; ours has two.
    otherLanguage_ = make("actOtherLanguage", nullptr, true);
    otherLanguage_->setVisible(false);
    // The group is exclusive, so checking one language unchecks the others. The order here is also
    // their order in the Language menu.
    for (QAction* a : {russian_, english_, otherLanguage_}) languageGroup_->addAction(a);
    reloadLanguage_ = make("actReloadLanguage", nullptr, false);
    connect(reloadLanguage_, &QAction::triggered, this, [this] { language_.Reload(); });

    showDataTab_ = make("actShowDataTab", nullptr, false);
    showDataTab_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(showDataTab_, &QAction::triggered, this, [this] { pages_->ActivateTab(QString::fromLatin1(kTabData)); });
    showSpectrumTab_ = make("actShowSpectrumTab", nullptr, false);
    showSpectrumTab_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(showSpectrumTab_, &QAction::triggered, this,
            [this] { pages_->ActivateTab(QString::fromLatin1(kTabSpectrum)); });
}

void MainWindow::Contribute(ShellBuilder& shell) {
    shell.Add(FileGroup::Exit, exit_);
    for (QAction* a : {showTree_, showData_, showAdditional_, showDevice_, arrangement_}) shell.Add(ViewGroup::Panels, a);
    shell.Add(ViewGroup::Data, showDataTab_);
    shell.Add(ViewGroup::Data, showSpectrumTab_);
    for (QAction* a : languageGroup_->actions()) shell.Add(LanguageGroup::Languages, a);
    shell.Add(LanguageGroup::Reload, reloadLanguage_);
    // The order of the rows has no effect, since the builder sorts the tool bar by place.
    const std::pair<ToolPlace, QAction*> tools[] = {
        {ToolPlace::TreePanel, showTree_},     {ToolPlace::DataPanel, showData_},     {ToolPlace::Exit, exit_},
        {ToolPlace::Arrangement, arrangement_}, {ToolPlace::DevicePanel, showDevice_}, {ToolPlace::AdditionalPanel, showAdditional_}};
    for (auto [place, a] : tools) shell.AddToolButton(place, a);
}

// Turns the collected items into real menus and the tool bar. Titles stay empty until Retranslate
// sets them.
void MainWindow::Assemble(const ShellBuilder& shell) {
    auto fill = [this](QMenu* menu, const std::vector<ShellBuilder::Item>& items) {
        for (const ShellBuilder::Item& item : items) {
            if (item.menu != nullptr) {
                menu->addMenu(item.menu);
            } else if (item.action != nullptr) {
                menu->addAction(item.action);
                addAction(item.action);  // its shortcut works anywhere in the window
            } else {
                menu->addSeparator();
            }
        }
    };
    for (MenuId id : kMenuBarMenus) {
        QMenu* menu = menuBar()->addMenu(QString());
        fill(menu, shell.Items(id));
        menus_.push_back(menu);
    }
    menus_[static_cast<std::size_t>(MenuId::Device)]->setObjectName(QStringLiteral("mnuDevice"));
    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("mnuTree"));
    fill(treeMenu_, shell.Items(MenuId::TreeContext));

    toolBar_ = addToolBar(QString());
    // saveState and restoreState recognise a tool bar by its object name, so it has to be set and
    // stay the same between runs.
    toolBar_->setObjectName(QStringLiteral("tbMain"));
    toolBar_->setIconSize(QSize(24, 24));
    for (const ShellBuilder::Item& item : shell.ToolBar()) toolBar_->addAction(item.action);
    toolBar_->toggleViewAction()->setObjectName(QStringLiteral("actToolBar"));
    QMenu* viewMenu = menus_[static_cast<std::size_t>(MenuId::View)];
    // The tool bar's own show/hide action goes to the top of the View menu. For an empty menu
    // value(0) yields nullptr, and insertAction then appends.
    viewMenu->insertAction(viewMenu->actions().value(0), toolBar_->toggleViewAction());
}

void MainWindow::FollowWorkbench() {
    Workbench* wb = workbench_.get();
    connect(wb, &Workbench::currentTreeChanged, this, [this](Slot s) {
        // A tree can become current while its panel is hidden; the panel is then shown, so that
        // the user sees the tree that commands act on.
        if (!Panel(s)->Shown()) SetPanelShown(s, true);
        Refresh();
    });
    connect(wb, &Workbench::shownNodeChanged, this, [this] {
        pathBar_->setText(workbench_->ShownPath());
        Refresh();
    });
    connect(wb, &Workbench::statusText, this, &MainWindow::SetStatus);
    // The braced list deduces a single pointer type, so only signals with the same parameters can
    // be added to it.
    for (auto signal : {&Workbench::selectionChanged, &Workbench::checksChanged, &Workbench::databasesChanged,
                        &Workbench::deviceDataChanged}) {
        connect(wb, signal, this, [this] { Refresh(); });
    }
    connect(wb, &Workbench::looksChanged, this, [this] { Refresh(); });
    connect(wb, &Workbench::busyChanged, this, [this] { Refresh(); });
}

// ---------------------------------------------------------------------------------------------
// Following the workbench

void MainWindow::Refresh() {
    const tree::PlantTree& current = workbench_->CurrentTree();
    activePath_->setText(Workbench::PathOf(current.Selected()));
    nodesSelected_->setText(Q(tree::CheckedLabel(current)));
    Panel(kDeviceSlot)->SetTitle(Q(workbench_->DeviceData().CaptionText()));
    QString folder;
    switch (workbench_->Current()) {
        case kMainSlot: folder = Q(session_.Settings().DataFolder); break;
        case kAdditionalSlot: folder = Q(session_.Settings().AnotherFolder); break;
        case kDeviceSlot: folder = Panel(kDeviceSlot)->Title(); break;
    }
    const QString readOnly = current.Context().ReadOnly() ? tr("(read only)") : QString();
    // Both values go in with one arg() call, so a folder name containing "%2" is not taken for a
    // placeholder. trimmed() removes the space left at the end when the tree is writable.
    setWindowTitle(QStringLiteral("Kalvex GUI - %1 %2").arg(folder, readOnly).trimmed());
    const EnablingState state = workbench_->EnablingStateNow();
    showDataTab_->setEnabled(state.dataTabVisible);
    showSpectrumTab_->setEnabled(state.spectrumTabVisible);
    for (Feature* f : features_) f->UpdateEnabling(state);
}

// ---------------------------------------------------------------------------------------------
// Texts

void MainWindow::Retranslate() {
    const QString titles[] = {tr("&File"), tr("&Edit"), tr("&View"), tr("&Device"), tr("&Language"), tr("&Help")};
    for (std::size_t i = 0; i < menus_.size(); ++i) menus_[i]->setTitle(titles[i]);
    toolBar_->setWindowTitle(tr("Tool bar"));
    auto set = [](QAction* a, const QString& text, const QString& tip = QString()) {
        a->setText(text);
        // Without a tip of its own, an action shows its text with the "&" mnemonic marks removed.
        a->setToolTip(tip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : tip);
    };
    set(exit_, tr("Exit"));
    set(showTree_, tr("Tree panel"), tr("Show/Hide list panel"));
    set(showData_, tr("Data panel"), tr("Show/Hide data panel"));
    set(showAdditional_, tr("Additional tree"), tr("Show/Hide additional panel"));
    set(showDevice_, tr("Data in device tree"), tr("Show/Hide data in device panel"));
    set(arrangement_, tr("Side by side"), tr("Vertical/horisontal panels arangement"));
    set(russian_, tr("Russian"));
    set(english_, tr("English"));
    set(otherLanguage_, tr("Other"));
    set(reloadLanguage_, tr("Reload"), tr("Reload the translation file"));
    set(showDataTab_, tr("Show data"));
    set(showSpectrumTab_, tr("Show spectrum"));
    Panel(kMainSlot)->SetTitle(tr("Measurements"));
    Panel(kAdditionalSlot)->SetTitle(tr("Another measurements"));
    for (Feature* f : features_) f->Retranslate();
    Refresh();
}

// Qt sends LanguageChange when a translator is installed or removed, so the texts follow the
// switch without a direct call from SetLanguage.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QMainWindow::changeEvent(event);
}

// Any active language other than Russian puts the check mark on English.
void MainWindow::CheckActiveLanguage() { (language_.Active() == kLanguageRussian ? russian_ : english_)->setChecked(true); }

void MainWindow::SetLanguage(int language) {
    language_.Apply(language);
    // Stores what the switcher reports as active, not the requested number, so the setting and the
    // check mark agree with the language in use.
    session_.Settings().ActiveLanguage = language_.Active();
    session_.Settings().Save();
    CheckActiveLanguage();
}

QString MainWindow::NodesSelectedText() const { return nodesSelected_->text(); }
QString MainWindow::StatusText() const { return statusText_->text(); }

void MainWindow::SetStatus(const QString& text) {
    statusText_->setText(text);
    // repaint() draws at once, so the text appears even when a long operation keeps the event loop
    // from running.
    statusText_->repaint();
}

// ---------------------------------------------------------------------------------------------
// Start and close

void MainWindow::Initialize() {
    workbench_->Start([this] {
        language_.Apply(session_.Settings().ActiveLanguage);
        CheckActiveLanguage();
    });
    RestoreLayout();
    pages_->ActivateTab(QString::fromLatin1(kTabPicture));
    workbench_->SelectTree(kMainSlot);
    Refresh();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Showing again after a hide or minimise must not repeat the steps below. They wait for the
    // first show because the splitter has its real extent only when the window is laid out.
    if (!firstShow_) return;
    firstShow_ = false;
    ArrangePanels();
    View(kMainSlot)->setFocus();
    workbench_->StartBackgroundChecks();
}

// Returns false at once when the setting turns tips off. Otherwise the window is activated again
// after the tip and the focus returns to the current tree, so that keys work there.
bool MainWindow::ShowStartupTip() {
    if (!session_.Settings().ShowTipAtStartup) return false;
    const bool shown = ShowTipOfTheDay(this, session_.Settings(), true);
    activateWindow();
    View(CurrentSlot())->setFocus();
    return shown;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Holding Shift while closing skips the question. Without it, any answer but Yes ignores the
    // event, and the window stays open with nothing saved.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (!shift && workbench_->Prompter().Ask({app::MessageKind::Confirmation,
                                              "guiExitProgram",
                                              tr("Exit the program?").toStdString(),
                                              {app::Button::Yes, app::Button::No}}) != app::Button::Yes) {
        event->ignore();
        return;
    }
    // The layout is saved while the window is still visible, since SaveLayout records the panel
    // width only then, and before the workbench closes.
    SaveLayout();
    workbench_->Close();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Layout

PlantTreeView* MainWindow::View(Slot slot) const { return trees_->View(slot); }
TreePanel* MainWindow::Panel(Slot slot) const { return trees_->Panel(slot); }

// Applies the stored layout, leaving geometry and tool bars alone when nothing is stored.
// setChecked emits toggled only on a change, so the explicit calls after it cover values that
// equal the action's present state.
void MainWindow::RestoreLayout() {
    GuiSettings& settings = workbench_->UserSettings();
    const QByteArray geometry = settings.WindowGeometry(QString::fromLatin1(kWindowClass));
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    const QByteArray state = settings.ToolbarState(QString::fromLatin1(kWindowClass));
    if (!state.isEmpty()) restoreState(state);
    showAdditional_->setChecked(settings.ShowAdditional());
    showDevice_->setChecked(settings.ShowDeviceMemory());
    arrangement_->setChecked(settings.SideBySide());
    SetPanelShown(kAdditionalSlot, settings.ShowAdditional());
    SetPanelShown(kDeviceSlot, settings.ShowDeviceMemory());
    SetSideBySide(settings.SideBySide());
    const int width = settings.PathPanelWidth(FirstTreePanelWidth(this->width()));
    // A window 1100 wide with a stored width of 300 is split 300 to 800. At 350 wide the rest
    // would be 50, so the data area is given 100 and the splitter adjusts the pair to the space it
    // has.
    split_->setSizes({width, std::max(100, this->width() - width)});
}

// Runs on closing and again in the destructor.
void MainWindow::SaveLayout() {
    if (split_ == nullptr) return;
    GuiSettings& settings = workbench_->UserSettings();
    settings.SetToolbarState(QString::fromLatin1(kWindowClass), saveState(), saveGeometry());
    settings.SetSideBySide(sideBySide_);
    settings.SetShowAdditional(Panel(kAdditionalSlot)->Shown());
    settings.SetShowDeviceMemory(Panel(kDeviceSlot)->Shown());
    // With one area hidden, the splitter's first size does not tell the width the user chose, so
    // the stored one is kept. A closed window counts as hidden too, so the destructor's call
    // leaves the width saved on closing untouched.
    if (treeArea_->isVisible() && dataArea_->isVisible()) settings.SetPathPanelWidth(split_->sizes().value(0));
    settings.Sync();
}

void MainWindow::SetSideBySide(bool on) {
    sideBySide_ = on;
    treeSplit_->setOrientation(on ? Qt::Horizontal : Qt::Vertical);
    // setChecked calls back into this method through toggled. The nested call finds the mark
    // already equal and stops there, so the two settle after one round.
    if (arrangement_->isChecked() != on) arrangement_->setChecked(on);
    ArrangePanels();
}

// The main panel cannot be hidden, so its slot is ignored. For the others the panel, the check
// mark and the splitter sizes are changed together, whether the call comes from the action, the
// stored layout or the workbench.
void MainWindow::SetPanelShown(Slot slot, bool shown) {
    if (slot == kMainSlot) return;
    Panel(slot)->SetShown(shown);
    QAction* a = slot == kAdditionalSlot ? showAdditional_ : showDevice_;
    if (a->isChecked() != shown) a->setChecked(shown);
    // The current tree must not be one the user cannot see, so hiding its panel makes the main
    // tree current.
    if (!shown && workbench_->Current() == slot) workbench_->SelectTree(kMainSlot);
    ArrangePanels();
}

// Shares out the splitter's length along its present direction, width when side by side and height
// otherwise. The lower bound of 60 covers a splitter that has no useful size yet. The full
// qualification is needed because this method hides the free function of the same name.
void MainWindow::ArrangePanels() {
    const int extent = sideBySide_ ? treeSplit_->width() : treeSplit_->height();
    const PanelSizes sizes =
        vmx::gui::ArrangePanels(std::max(extent, 60), Panel(kAdditionalSlot)->Shown(), Panel(kDeviceSlot)->Shown());
    treeSplit_->setSizes({sizes.main, sizes.additional, sizes.deviceMemory});
}

// The panels are shared out anew on each resize, which replaces sizes the user set by dragging the
// handles between them.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ArrangePanels();
}

}  // namespace vmx::gui
