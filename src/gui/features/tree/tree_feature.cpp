/*
 * Builds the actions for working on the plant trees, places them in the menus, the tool bar and
 * the tree's context menu, and carries them out. The constructor creates the actions. Contribute
 * then creates the two submenus, which Retranslate and UpdateEnabling use without a null check, so
 * it has to run before them. Commands that alter nodes pass through RunOnTrees, which hands the
 * affected slots to Workbench::Run, while checking and expanding call the tree functions directly.
 * A separate path, started by a workbench signal, lets the user replace an unusable main database.
 */
#include "features/tree/tree_feature.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "render/qt_text.h"
#include "app/home.h"
#include "app/texts.h"
#include "base/plant_levels.h"
#include "device/device_kinds.h"
#include "features/tree/tree_rules.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "shell/lazy_wait.h"
#include "shell/node_display.h"
#include "shell/plant_tree_view.h"
#include "shell/tree_icons.h"
#include "storage/upgrade.h"
#include "tree/checking.h"
#include "tree/tree_loader.h"

namespace vmx::gui {

using tree::TreeNode;

// The actions get no text here: titles and tooltips come from Retranslate, so a new action needs
// an entry there as well. Object names are set once and do not change with the language.
TreeFeature::TreeFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    refresh_ = Make("actRefresh", QKeySequence(), &TreeFeature::Refresh);
    // RemoveDeleted takes an argument, which the handler type of Make does not allow, so this
    // action and the others with a bool are connected by hand through a lambda.
    removeDeletedAll_ = new QAction(this);
    removeDeletedAll_->setObjectName(QStringLiteral("actRemoveDeletedAll"));
    connect(removeDeletedAll_, &QAction::triggered, this, [this] { RemoveDeleted(true); });
    removeDeletedSelected_ = new QAction(this);
    removeDeletedSelected_->setObjectName(QStringLiteral("actRemoveDeletedSelected"));
    connect(removeDeletedSelected_, &QAction::triggered, this, [this] { RemoveDeleted(false); });
    add_ = Make("actAdd", QKeySequence(Qt::SHIFT | Qt::Key_Insert), &TreeFeature::Add);
    addTemplate_ = Make("actAddTemplate", QKeySequence(Qt::CTRL | Qt::Key_Insert), &TreeFeature::AddTemplate);
    rename_ = Make("actRename", QKeySequence(Qt::Key_F2), &TreeFeature::Rename);
    delete_ = Make("actDelete", QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TreeFeature::Delete);
    restore_ = Make("actRestore", QKeySequence(), &TreeFeature::Restore);
    cut_ = Make("actCut", QKeySequence(Qt::CTRL | Qt::Key_X), &TreeFeature::Cut);
    copy_ = Make("actCopy", QKeySequence(Qt::CTRL | Qt::Key_C), &TreeFeature::Copy);
    paste_ = Make("actPaste", QKeySequence(Qt::CTRL | Qt::Key_V), &TreeFeature::Paste);
    toggleCheck_ = Make("actToggleCheck", QKeySequence(Qt::Key_Insert), &TreeFeature::ToggleCheck);
    selectLevels_ = Make("actSelectLevels", QKeySequence(), &TreeFeature::SelectLevels);
    unselectAll_ = Make("actUnselectAll", QKeySequence(), &TreeFeature::UnselectAll);
    expand_ = Make("actExpand", QKeySequence(), &TreeFeature::Expand);
    collapse_ = Make("actCollapse", QKeySequence(), &TreeFeature::Collapse);
    expandAll_ = new QAction(this);
    expandAll_->setObjectName(QStringLiteral("actExpandAll"));
    connect(expandAll_, &QAction::triggered, this, [this] { ExpandAll(true); });
    collapseAll_ = new QAction(this);
    collapseAll_->setObjectName(QStringLiteral("actCollapseAll"));
    connect(collapseAll_, &QAction::triggered, this, [this] { ExpandAll(false); });
    open_ = Make("actOpen", QKeySequence(), &TreeFeature::Open);
    properties_ = Make("actProperties", QKeySequence(), &TreeFeature::Properties);
    properties_->setIcon(TreeIcons::Command(QStringLiteral("properties")));
    // Qt treats Return on the main keyboard and Enter on the keypad as different keys, so both are
    // listed. Make sets only one shortcut, hence the separate call.
    properties_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});

    showDeleted_ = new QAction(this);
    showDeleted_->setObjectName(QStringLiteral("actShowDeleted"));
    showDeleted_->setCheckable(true);
    // Triggered only by the user: the enabling sets the check without storing anything.
    connect(showDeleted_, &QAction::triggered, this, &TreeFeature::SetShowDeleted);

    connect(&workbench_, &Workbench::mainDatabaseUnusable, this, [this] { OfferDatabaseFolder(); });
}

// Creates an action owned by this feature and connects it to a member function without parameters.
// An empty key leaves the action without a shortcut. The name becomes the object name, by which
// the action can be found whatever its translated text is.
QAction* TreeFeature::Make(const char* name, const QKeySequence& key, void (TreeFeature::*handler)()) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void TreeFeature::Contribute(ShellBuilder& shell) {
    recentMenu_ = new QMenu(workbench_.DialogParent());
    recentMenu_->setObjectName(QStringLiteral("mnuSelectDb"));
    // The folder list is rebuilt each time the menu is about to open, so it follows the settings
    // and the current slot without any other notification.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
    removeDeletedMenu_ = new QMenu(workbench_.DialogParent());
    removeDeletedMenu_->addAction(removeDeletedAll_);
    removeDeletedMenu_->addAction(removeDeletedSelected_);
    shell.AddSubmenu(FileGroup::Databases, recentMenu_);
    shell.Add(FileGroup::Databases, refresh_);
    shell.AddSubmenu(FileGroup::Databases, removeDeletedMenu_);

    // The same QAction object goes into the Edit menu and the tree's context menu, so one call in
    // UpdateEnabling or Retranslate changes both places.
    for (QAction* a : {add_, addTemplate_, rename_, delete_, restore_}) {
        shell.Add(EditGroup::Nodes, a);
        shell.Add(TreeMenuGroup::Nodes, a);
    }
    for (QAction* a : {cut_, copy_, paste_}) {
        shell.Add(EditGroup::Clipboard, a);
        shell.Add(TreeMenuGroup::Clipboard, a);
    }
    for (QAction* a : {toggleCheck_, selectLevels_, unselectAll_}) {
        shell.Add(EditGroup::Checks, a);
        shell.Add(TreeMenuGroup::Checks, a);
    }
    shell.Add(EditGroup::Properties, properties_);
    for (QAction* a : {expand_, collapse_, expandAll_, collapseAll_, showDeleted_}) shell.Add(ViewGroup::Tree, a);
    shell.Add(TreeMenuGroup::Open, open_);
    shell.Add(TreeMenuGroup::Expansion, expand_);
    shell.Add(TreeMenuGroup::Expansion, collapse_);
    shell.Add(TreeMenuGroup::Properties, refresh_);
    shell.Add(TreeMenuGroup::Properties, properties_);
    shell.AddToolButton(ToolPlace::Properties, properties_);
    workbench_.Commands().Register(CommandId::Refresh, refresh_);

    // Each slot has its own view. The drop handler captures the receiving view as the target,
    // because the signal itself carries only the source view, the two nodes and the Ctrl state.
    for (int i = 0; i < Workbench::kSlotCount; ++i) {
        PlantTreeView* view = shell.View(static_cast<Workbench::Slot>(i));
        connect(view, &PlantTreeView::expandAllWanted, this, [this](bool expand) { ExpandAll(expand); });
        connect(view, &PlantTreeView::nodeDropped, this,
                [this, view](PlantTreeView* source, TreeNode* dragged, TreeNode* onto, bool ctrl) {
                    Drop(source, dragged, view, onto, ctrl);
                });
    }
}

// Copies the result of ComputeTreeCommands onto the actions; the conditions belong there. The
// exceptions are the check mark and enabling of "Show deleted nodes", taken straight from the
// state, and "Expand all" and "Collapse all", which are not touched here.
void TreeFeature::UpdateEnabling(const EnablingState& state) {
    const TreeCommandStates c = ComputeTreeCommands(state);
    add_->setEnabled(c.add);
    addTemplate_->setEnabled(c.addTemplate);
    addTemplate_->setVisible(c.addTemplateVisible);
    rename_->setEnabled(c.rename);
    delete_->setEnabled(c.remove);
    restore_->setEnabled(c.restore);
    restore_->setVisible(c.restoreVisible);
    cut_->setEnabled(c.cut);
    copy_->setEnabled(c.copy);
    paste_->setEnabled(c.paste);
    toggleCheck_->setEnabled(c.selectToggle);
    selectLevels_->setEnabled(c.selectLevels);
    unselectAll_->setEnabled(c.unselectAll);
    expand_->setEnabled(c.expand);
    collapse_->setEnabled(c.collapse);
    refresh_->setEnabled(c.refreshData);
    removeDeletedAll_->setEnabled(c.removeDeleted);
    removeDeletedSelected_->setEnabled(c.removeDeleted);
    // The submenu is disabled together with its two entries, so it cannot be opened just to show
    // greyed items.
    removeDeletedMenu_->setEnabled(c.removeDeleted);
    open_->setEnabled(c.open);
    properties_->setEnabled(c.open);
    showDeleted_->setChecked(state.showDeleted);
    showDeleted_->setEnabled(!state.busy);
}

void TreeFeature::Retranslate() {
    auto set = [](QAction* a, const QString& text) {
        a->setText(text);
        // The ampersand marks the mnemonic letter in a menu text but would be printed in a
        // tooltip. A translation "Cu&t" keeps its mnemonic in the menu and gives the tooltip
        // "Cut". The removal works on a copy because QString::remove changes the string in place.
        a->setToolTip(QString(text).remove(QLatin1Char('&')));
    };
    recentMenu_->setTitle(tr("Select DB..."));
    removeDeletedMenu_->setTitle(tr("Remove deleted"));
    set(refresh_, tr("Refresh data"));
    set(removeDeletedAll_, tr("Remove deleted in whole database"));
    set(removeDeletedSelected_, tr("Remove deleted in selected nodes"));
    set(add_, tr("Add"));
    set(addTemplate_, tr("Add template"));
    set(rename_, tr("Rename"));
    set(delete_, tr("Delete"));
    set(restore_, tr("Restore"));
    set(cut_, tr("Cut"));
    set(copy_, tr("Copy"));
    set(paste_, tr("Paste"));
    set(toggleCheck_, tr("Select/Unselect"));
    set(selectLevels_, tr("Select levels"));
    set(unselectAll_, tr("Unselect all"));
    set(expand_, tr("Expand"));
    set(collapse_, tr("Collapse"));
    set(expandAll_, tr("Expand all"));
    set(collapseAll_, tr("Collapse all"));
    set(open_, tr("Open"));
    set(properties_, tr("Properties"));
    set(showDeleted_, tr("Show deleted nodes"));
}

// ---------------------------------------------------------------------------------------------
// Database folders

void TreeFeature::UpdateRecentMenu() {
    // Clearing also deletes the entries that the menu owns, and their connections with them, so
    // repeated openings do not pile up folders.
    recentMenu_->clear();
    const QStringList folders = workbench_.UserSettings().RecentFolders();
    const Workbench::Slot slot = workbench_.Current();
    for (const QString& f : folders) {
        QAction* a = recentMenu_->addAction(QDir::toNativeSeparators(f));
        a->setEnabled(slot != Workbench::kDeviceSlot);
        // The folder is captured by value because the list is local and gone by the time the entry
        // is clicked. The slot is read at the click, so the folder opens in the tree that is
        // current then.
        connect(a, &QAction::triggered, this, [this, f] { workbench_.OpenFolder(workbench_.Current(), f); });
    }
    // Without recent folders a single disabled entry is shown, so that the menu is not blank.
    if (folders.isEmpty()) recentMenu_->addAction(tr("(empty)"))->setEnabled(false);
}

// Asks again until a folder has been chosen, the tables turn out to be open, or the user goes on
// without data. Choosing a folder ends the method from inside the loop; the other two ways out
// lead to the tree loading at the end.
void TreeFeature::OfferDatabaseFolder() {
    // Without a usable main database the user picks another folder or creates an empty one.
    storage::DatabaseSession& session = workbench_.Session();
    QWidget* parent = workbench_.DialogParent();
    while (!session.Main().AllTablesOpen()) {
        QMessageBox box(QMessageBox::Warning, parent != nullptr ? parent->windowTitle() : QString(),
                        tr("The database in the folder \"%1\" cannot be used.").arg(Q(session.Settings().DataFolder)),
                        QMessageBox::NoButton, parent);
        QPushButton* pick = box.addButton(tr("Select a database folder..."), QMessageBox::AcceptRole);
        QPushButton* create = box.addButton(tr("Create an empty database..."), QMessageBox::ActionRole);
        box.addButton(tr("Continue without data"), QMessageBox::RejectRole);
        box.exec();
        std::optional<std::filesystem::path> folder;
        if (box.clickedButton() == pick) {
            folder = workbench_.Prompter().ChooseFolder("guiSelectDatabaseFolder",
                                                        tr("Select a database folder").toStdString(),
                                                        app::Home::DataDir(), false);
        } else if (box.clickedButton() == create) {
            // CreateEmptyDatabase asks for the folder itself and reports only success or failure.
            // The forwarding prompter stands between it and the real one, so the folder chosen
            // under that key can be read back afterwards.
            app::ForwardingPrompter capture(workbench_.Prompter());
            // If creation returns false or does not finish, the folder stays unset and the
            // question is asked again.
            workbench_.Guard([&] {
                if (storage::CreateEmptyDatabase(app::Home::DataDir(), session.Settings().ActiveLanguage, false,
                                                 capture)) {
                    folder = capture.ChosenFolder("strChooseEmptyDbFolder");
                }
            });
        } else {
            // Any button other than the two above, including closing the box, means going on
            // without data.
            break;
        }
        // Cancelling the folder choice leads back to the question and not out of the loop.
        if (!folder) continue;
        // The settings are loaded again before the folder is replaced, so the save writes the
        // loaded values with only DataFolder changed. They must be saved before
        // ApplyDatabaseSettings is called.
        session.Settings().Load();
        session.Settings().DataFolder = folder->string();
        session.Settings().Save();
        workbench_.ApplyDatabaseSettings();
        return;
    }
    workbench_.LoadTreesAfterApply({});
}

// ---------------------------------------------------------------------------------------------
// Commands

void TreeFeature::RunOnTrees(const std::function<void()>& body, std::vector<Workbench::Slot> also) {
    // The current slot is read here, when the command starts, and not when the body runs. The list
    // may name a slot more than once: a drop inside one tree passes the same slot twice and this
    // adds the current one.
    also.push_back(workbench_.Current());
    workbench_.Run({.trees = also, .followSelection = true}, body);
}

// Asks for the instrument and, if needed, the measurement kind. Returns nothing when the user
// cancels either question or the chosen instrument has no template kinds; callers treat both
// alike.
std::optional<tree::TemplateRequest> TreeFeature::ChooseTemplate() {
    QWidget* parent = workbench_.DialogParent();
    tree::TemplateRequest request;
    QStringList models;
    const std::vector<int> modelIds = tree::TemplateModels();
    for (int m : modelIds) models << Q(device::DeviceKindName(m));
    bool ok = false;
    const QString model = QInputDialog::getItem(parent, tr("Add template"), tr("Instrument:"), models, 0, false, &ok);
    if (!ok) return std::nullopt;
    // The dialog returns the text, which is turned back into an id by its position. The names must
    // therefore stay in the same order as the ids, and of two equal names the first would be
    // taken. The kinds below work the same way.
    request.model = modelIds[static_cast<std::size_t>(models.indexOf(model))];
    const std::vector<int> kinds = tree::TemplateKinds(request.model);
    if (kinds.empty()) return std::nullopt;
    request.kind = kinds.front();
    // An instrument with a single kind needs no second question; that kind has already been set.
    if (kinds.size() > 1) {
        QStringList names;
        for (int k : kinds) names << Q(records::KindName(k));
        const QString kind =
            QInputDialog::getItem(parent, tr("Add template"), tr("Measurement kind:"), names, 0, false, &ok);
        if (!ok) return std::nullopt;
        request.kind = kinds[static_cast<std::size_t>(names.indexOf(kind))];
    }
    // The header of the shown record goes into the request only if a measurement is on display.
    // For a shown node of another level, or with nothing shown, shownHeader keeps its default.
    if (const NodeDisplay* display = workbench_.Display()) {
        const records::TNodeData* rec = display->ShownRecord();
        if (rec != nullptr && display->ShownLevel() == kLevelMeasurement) request.shownHeader = rec->Header;
    }
    return request;
}

void TreeFeature::Add() {
    tree::PlantTree& t = workbench_.CurrentTree();
    if (t.Selected() == nullptr) return;
    RunOnTrees([&] {
        // The template dialogs are passed as a callback, so they open only if AddNode asks for a
        // template. A null result means that no node was made, and the selection stays where it
        // was.
        TreeNode* made = tree::AddNode(t, workbench_.Prompter(), [this] { return ChooseTemplate(); });
        if (made != nullptr) t.Select(made);
    });
}

void TreeFeature::AddTemplate() {
    tree::PlantTree& t = workbench_.CurrentTree();
    TreeNode* point = t.Selected();
    // Repeats the level condition of the enabling rules and also turns down placeholder nodes,
    // which those rules do not check for this command.
    if (point == nullptr || point->placeholder || point->level != kLevelPoint) return;
    // The questions come before RunOnTrees, so cancelling leaves the tree and the shown node
    // untouched.
    const std::optional<tree::TemplateRequest> request = ChooseTemplate();
    if (!request) return;
    RunOnTrees([&] {
        if (TreeNode* made = tree::AddTemplate(t, point, *request)) t.Select(made);
    });
}

void TreeFeature::Rename() {
    tree::PlantTree& t = workbench_.CurrentTree();
    RunOnTrees([&] { tree::RenameSelected(t, workbench_.Prompter()); });
}

void TreeFeature::Delete() {
    tree::PlantTree& t = workbench_.CurrentTree();
    // Declared outside the body to carry the count out of it. It stays 0 if the body does not run
    // to the end, and then no message appears.
    int marked = 0;
    RunOnTrees([&] { marked = tree::DeleteWorkingSet(t); });
    // Deleted nodes may vanish from the tree at once: the count and the way back are told.
    if (marked > 0) workbench_.SetStatus(tr("%1 nodes marked as deleted").arg(marked));
}

void TreeFeature::Restore() {
    tree::PlantTree& t = workbench_.CurrentTree();
    RunOnTrees([&] { tree::RestoreWorkingSet(t, workbench_.Prompter()); });
}

void TreeFeature::Cut() {
    tree::CutSelected(workbench_.CurrentTree());
}

void TreeFeature::Copy() {
    tree::CopySelected(workbench_.CurrentTree());
}

void TreeFeature::Paste() {
    tree::PlantTree& t = workbench_.CurrentTree();
    RunOnTrees([&] {
        if (TreeNode* n = tree::Paste(t, workbench_.Prompter())) t.Select(n);
    });
}

void TreeFeature::ToggleCheck() {
    const Workbench::Slot slot = workbench_.Current();
    // The device slot has no checking, in line with ComputeTreeCommands. The test is repeated here
    // so that the handler does not depend on the action's enabled state being up to date.
    if (slot == Workbench::kDeviceSlot) return;
    tree::PlantTree& t = workbench_.CurrentTree();
    TreeNode* n = t.Selected();
    if (n == nullptr) return;
    tree::ToggleCheck(t, n);
    // Selects the node that was selected before the toggle, through the workbench and not the
    // tree.
    workbench_.SelectNode(n);
}

void TreeFeature::SelectLevels() {
    const Workbench::Slot slot = workbench_.Current();
    if (slot == Workbench::kDeviceSlot) return;
    tree::PlantTree& t = workbench_.CurrentTree();
    TreeNode* n = t.Selected();
    if (n == nullptr) return;
    tree::SelectLevels(t, n);
}

void TreeFeature::UnselectAll() {
    tree::UnselectAll(workbench_.CurrentTree());
}

void TreeFeature::Expand() {
    TreeNode* n = workbench_.CurrentTree().Selected();
    if (n == nullptr) return;
    tree::Expand(workbench_.CurrentTree(), n);
}

void TreeFeature::Collapse() {
    TreeNode* n = workbench_.CurrentTree().Selected();
    if (n == nullptr) return;
    tree::Collapse(workbench_.CurrentTree(), n);
}

// Serves both the menu actions and the expandAllWanted signal of the views. It works on the
// current tree, whichever view sent the signal.
void TreeFeature::ExpandAll(bool expand) {
    if (expand) {
        tree::ExpandAll(workbench_.CurrentTree());
    } else {
        tree::CollapseAll(workbench_.CurrentTree());
    }
}

void TreeFeature::Refresh() {
    const Workbench::Slot slot = workbench_.Current();
    if (slot == Workbench::kDeviceSlot) return;
    // The order matters: the tables are closed first so that the load does not go on with the open
    // ones, and the views are cleared before the nodes they show are replaced.
    workbench_.Run({}, [&] {
        workbench_.CurrentTree().Context().CloseAll();
        workbench_.ClearViews();
        workbench_.LoadTree(slot);
    });
}

void TreeFeature::RemoveDeleted(bool wholeDatabase) {
    if (workbench_.Current() == Workbench::kDeviceSlot) return;
    tree::PlantTree& t = workbench_.CurrentTree();
    workbench_.PostEdits();
    // The views are cleared before the purge, so that none of them goes on showing a node that is
    // being removed.
    workbench_.ClearViews();
    RunOnTrees([&] {
        LazyWait wait(&workbench_.Wait());
        tree::LoadOptions reload;
        reload.language = workbench_.Settings().ActiveLanguage;
        tree::PurgeDeletedNodes(t, wholeDatabase, workbench_.Prompter(), wait, reload);
    });
}

void TreeFeature::SetShowDeleted(bool on) {
    app::ProgramSettings& settings = workbench_.Settings();
    // Nothing is loaded again when the setting already has the wanted value.
    if (settings.ShowDeleted == on) return;
    workbench_.Run({.postEdits = true}, [&] {
        settings.ShowDeleted = on;
        // A failed save only brings a warning. The new value is already set and the trees below
        // still follow it.
        if (!settings.Save())
            workbench_.Prompter().ShowWarning("strSettingsNotSaved", app::Tr("strSettingsNotSaved"));
        for (Workbench::Slot slot : {Workbench::kMainSlot, Workbench::kAdditionalSlot}) {
            // Both trees get the flag, even one whose tables are not all open, so a later load
            // finds it set. Only trees with every table open are loaded again now.
            workbench_.Tree(slot).showDeleted = on;
            if (workbench_.Tree(slot).Context().AllTablesOpen()) workbench_.LoadTree(slot);
        }
    });
    // The click has already flipped the check mark. If the body did not run, the setting still has
    // its old value and this puts the mark back to match it.
    showDeleted_->setChecked(settings.ShowDeleted);
}

void TreeFeature::Open() { workbench_.ShowNode(workbench_.CurrentTree().Selected()); }

void TreeFeature::Properties() { workbench_.ShowProperties(workbench_.CurrentTree().Selected()); }

void TreeFeature::Drop(PlantTreeView* source, TreeNode* dragged, PlantTreeView* target, TreeNode* onto, bool ctrl) {
    if (source == nullptr || dragged == nullptr || target == nullptr) return;
    const Workbench::Slot from = workbench_.SlotOf(source->Tree());
    const Workbench::Slot to = workbench_.SlotOf(target->Tree());
    // The receiving tree becomes the current one before RunOnTrees is called, since that method
    // adds the current slot and shows the current tree's selected node afterwards.
    workbench_.SelectTree(to);
    const bool between = from != to;
    // Qt keeps override cursors on a stack, so this call needs the matching restore below. Both
    // depend on the same constant, which keeps them paired.
    if (between) QApplication::setOverrideCursor(Qt::WaitCursor);
    RunOnTrees(
        [&] {
            tree::PlantTree& into = workbench_.Tree(to);
            if (TreeNode* n = tree::Drop(workbench_.Tree(from), dragged, into, onto, ctrl, workbench_.Prompter())) {
                into.Select(n);
            }
        },
        {from, to});
    // Both slots are passed to RunOnTrees because a drop can change the source tree as well as the
    // receiving one.
    if (between) QApplication::restoreOverrideCursor();
}

}  // namespace vmx::gui
