/*
 * Owns the three plant trees, runs commands on them and keeps the node display in step with the
 * selection. Run is the central path: it refuses to nest, writes pending edits, brackets the body
 * with BeginCommand and EndCommand on each model, then follows the selection. LoadTree and Close
 * bracket the models themselves. ChooseNode, SelectTree and ShowNode lead from a selection to the
 * display, while FollowTree passes a tree's own notices on as signals. Guard turns a cancelled or
 * failed body into an outcome that the callers test.
 */
#include "shell/workbench.h"

#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "render/qt_text.h"
#include "app/log.h"
#include "app/work_files.h"
#include "base/error.h"
#include "base/plant_levels.h"
#include "gui_prompter.h"
#include "maintenance/backup.h"
#include "maintenance/pack.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "shell/lazy_wait.h"
#include "shell/node_display.h"
#include "shell/plant_tree_model.h"
#include "tree/tree_commands.h"
#include "tree/tree_loader.h"
#include "wait_window.h"

namespace vmx::gui {

using tree::TreeNode;

// One tree with the Qt model over it: the slot owns the tree, while the model is a child object of
// the workbench.
struct Workbench::TreeSlot {
    std::unique_ptr<tree::PlantTree> tree;
    PlantTreeModel* model = nullptr;
};

namespace {

// Indexed by slot number, so its order must match Slot and the contexts array in the constructor.
constexpr int kTreeIndexOfSlot[] = {tree::kMainTree, tree::kAdditionalTree, tree::kDeviceMemoryTree};


}  // namespace

Workbench::Workbench(storage::DatabaseSession& session, std::unique_ptr<app::Prompter> prompter,
                     QWidget* dialogParent)
    : session_(session), prompter_(std::move(prompter)), dialogParent_(dialogParent) {
    if (!prompter_) prompter_ = std::make_unique<GuiPrompter>(dialogParent);
    wait_ = std::make_unique<WaitWindow>(dialogParent);
    storage::TdmData* contexts[] = {&session_.Main(), &session_.Additional(), &session_.DeviceMemory()};
    for (int i = 0; i < kSlotCount; ++i) {
        auto slot = std::make_unique<TreeSlot>();
        slot->tree = std::make_unique<tree::PlantTree>(kTreeIndexOfSlot[i], *contexts[i]);
        slot->model = new PlantTreeModel(*slot->tree, this);
        // The listener keeps the slot's number, not its address, and finds the slot through
        // slots_, where it is stored on the next line.
        slot->tree->Listen([this, i](const tree::TreeChange& change) { FollowTree(static_cast<Slot>(i), change); });
        slots_[static_cast<std::size_t>(i)] = std::move(slot);
    }
}

Workbench::~Workbench() {
    // Before the members their reports would reach go.
    for (auto& check : checks_) check.reset();
}

tree::PlantTree& Workbench::Tree(Slot slot) const { return *slots_[slot]->tree; }
PlantTreeModel* Workbench::Model(Slot slot) const { return slots_[slot]->model; }

// Compares addresses, not contents. A tree held in no slot also gives kMainSlot, so pass only
// trees of this workbench.
Workbench::Slot Workbench::SlotOf(const tree::PlantTree& tree) const {
    for (int i = 0; i < kSlotCount; ++i) {
        if (slots_[static_cast<std::size_t>(i)]->tree.get() == &tree) return static_cast<Slot>(i);
    }
    return kMainSlot;
}

// ---------------------------------------------------------------------------------------------
// The runner

Workbench::Outcome Workbench::Guard(const std::function<void()>& body) {
    switch (RunGuarded(prompter_.get(), body)) {
        case GuardEnd::Done: return Outcome::Done;
        case GuardEnd::Cancelled: return Outcome::Cancelled;
        case GuardEnd::Failed: break;
    }
    // Standing outside the switch, this also covers any value the cases do not name.
    return Outcome::Failed;
}

bool Workbench::Write(const std::function<void()>& body) { return Guard(body) == Outcome::Done; }

// The returned function holds this workbench and must not outlive it.
DatabaseWriter Workbench::Writer() {
    return [this](const WriteBody& body) { return Write(body); };
}

// Busy for as long as a command runs, however it ends.
class Workbench::BusyScope {
public:
    explicit BusyScope(Workbench& bench) : bench_(bench) { bench_.SetBusy(true); }
    ~BusyScope() { bench_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Workbench& bench_;
};

Workbench::Outcome Workbench::Run(const Command& how, const std::function<void()>& body) {
    // A command started while another runs, for instance from a dialog the first one opened, ends
    // here with nothing done.
    if (busy_) return Outcome::Refused;
    std::vector<Slot> trees = how.trees;
    // unique drops only neighbouring duplicates, so the sort must come first: slots 1, 0, 1 become
    // 0, 1. Each model then gets exactly one BeginCommand and one EndCommand.
    std::sort(trees.begin(), trees.end());
    trees.erase(std::unique(trees.begin(), trees.end()), trees.end());
    Outcome outcome = Outcome::Done;
    {
        // The inner block ends the busy state before the path and the selection are followed, and
        // on the early return as well.
        BusyScope busy(*this);
        // Edits that cannot be written end the command before it changes anything; they stay
        // pending for the next try.
        if (how.postEdits) outcome = Guard([&] { WritePendingEdits(); });
        if (outcome != Outcome::Done) return outcome;
        // While set, ChooseNode ignores selection moves. A command that names no tree leaves it
        // off, since no nodes are replaced.
        inTreeCommand_ = !trees.empty();
        for (Slot s : trees) {
            // The view must stand still before its model begins to change.
            emit treeAboutToChange(s);
            slots_[s]->model->BeginCommand();
        }
        // A cancelled or failed body comes back as an outcome, so the models are still ended and
        // the views still resynced.
        outcome = Guard(body);
        for (Slot s : trees) slots_[s]->model->EndCommand();
        // Cleared after all models have ended but before the first treeChanged, because a view's
        // resync may choose a node, and that choice has to count.
        inTreeCommand_ = false;
        for (Slot s : trees) emit treeChanged(s);
    }
    // A move or a rename above the shown node changes its path while it stays shown.
    if (!trees.empty()) RefreshShownPath();
    // Runs after a failed body too, since it may have moved the selection before it stopped.
    if (how.followSelection) FollowSelection();
    return outcome;
}

void Workbench::RefreshShownPath() {
    if (display_ == nullptr || !display_->HasShownNode()) return;
    for (auto& s : slots_) {
        if (display_->ShownContext() != &s->tree->Context()) continue;
        // Looks the node up by level and id in the tree of the shown database, so no node pointer
        // has to survive the command.
        if (const TreeNode* node = s->tree->Find(display_->ShownLevel(), display_->ShownId())) {
            const QString path = PathOf(node);
            if (path != shownPath_) SetShownPath(path);
        }
    }
}

void Workbench::SetBusy(bool busy) {
    // Only a real change is signalled, so setting the same state twice is silent.
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}

void Workbench::WritePendingEdits() {
    // The display hands over its edits first, so that the flush includes them.
    if (display_ != nullptr) display_->SavePendingEdits();
    storage::TdmData::FlushAll();
}

bool Workbench::PostEdits() { return Write([&] { WritePendingEdits(); }); }

void Workbench::SetStatus(const QString& text) {
    // While the wait window is up it takes the text, and statusText is not emitted.
    if (wait_->IsShown()) {
        wait_->SetStatus(text);
        return;
    }
    emit statusText(text);
}

// ---------------------------------------------------------------------------------------------
// Current tree, selection and the node shown

void Workbench::SelectTree(Slot slot) {
    // A click in the tree that is already current skips the switch and only reports the selection.
    if (slot != current_) {
        PostEdits();
        current_ = slot;
        emit currentTreeChanged(slot);
        // An empty tree stays without a selection, and the branch below then clears the display
        // and the path.
        if (SelectFirstNodeIfNone(Tree(slot))) emit selectionMoved(slot);
        TreeNode* selected = Tree(slot).Selected();
        if (selected == nullptr) {
            ClearViews();
            SetShownPath({});
        } else if (!IsShown(selected)) {
            // IsShown and ShowNode both work on the current tree's database, so current_ has to be
            // switched before this.
            ShowNode(selected);
        }
    }
    emit selectionChanged();
}

// True only when it made a selection, which tells SelectTree to announce it. An existing selection
// or an empty tree gives false.
bool Workbench::SelectFirstNodeIfNone(tree::PlantTree& tree) {
    if (tree.Selected() != nullptr || tree.Roots().empty()) return false;
    tree.Select(tree.Roots().front().get());
    return true;
}

void Workbench::SelectNode(TreeNode* node) {
    // A node without an index in the current tree's model is ignored.
    if (!Model(current_)->IndexOf(node).isValid()) return;
    CurrentTree().Select(node);
    emit selectionMoved(current_);
}

void Workbench::ChooseNode(Slot slot, TreeNode* node) {
    if (inTreeCommand_ || node == nullptr) return;
    // Selected before the switch below: SelectTree would otherwise find the tree's old selection,
    // or pick its first node, and show that instead.
    Tree(slot).Select(node);
    if (slot != current_) SelectTree(slot);
    PostEdits();
    const bool measurement = node->level == kLevelMeasurement;
    // With OpenMeasByClick off, choosing a measurement in the current tree selects it and leaves
    // the display as it was. A node already shown is not loaded again, and while Insert is held
    // nothing is shown.
    if ((!measurement || Settings().OpenMeasByClick) && !IsShown(node) && !showingHeld_) ShowNode(node);
    emit selectionChanged();
}

void Workbench::FollowSelection() {
    TreeNode* selected = CurrentTree().Selected();
    if (selected == nullptr) {
        ClearViews();
        SetShownPath({});
        emit selectionChanged();
    } else {
        // Going through ChooseNode applies the same rules as a click, including the one for
        // measurements.
        ChooseNode(current_, selected);
    }
}

void Workbench::SetAnchors() {
    // Every tree's anchor is set, not just the current one's; a tree without a selection gets a
    // null anchor.
    for (auto& s : slots_) s->tree->anchor = s->tree->Selected();
}

void Workbench::FollowTree(Slot slot, const tree::TreeChange& change) {
    using Kind = tree::TreeChange::Kind;
    switch (change.kind) {
        // A changed check mark also changes the picture, so Checks does all that Looks does and
        // then adds its own signal.
        case Kind::Looks:
        case Kind::Checks:
            slots_[slot]->model->RefreshLooks();
            emit looksChanged(slot);
            if (change.kind == Kind::Checks) emit checksChanged();
            break;
        case Kind::Expansion:
            emit expansionChanged(slot, change.node);
            break;
        case Kind::AllExpansion:
            emit allExpansionChanged(slot, change.expanded);
            break;
    }
}

void Workbench::ShowNode(TreeNode* node) {
    // A placeholder is never handed to the display. Its path still names its parents, while a null
    // node gives an empty path.
    if (node == nullptr || node->placeholder) {
        ClearViews();
        SetShownPath(PathOf(node));
        return;
    }
    // The node must belong to the current tree: its level and id are looked up in that tree's
    // database. ChooseNode therefore switches trees before it shows a node.
    storage::TdmData& ctx = CurrentTree().Context();
    SetShownPath(PathOf(node));
    if (display_ != nullptr) Guard([&] { display_->Show(ctx, node->level, node->id, ctx.ReadOnly()); });
    emit shownNodeChanged();
}

void Workbench::ShowProperties(TreeNode* node) {
    if (node == nullptr || display_ == nullptr) return;
    if (!IsShown(node)) ShowNode(node);
    display_->ShowProperties();
}

// A node is known by database, level and id together, since the same level and id may also occur
// in another tree's database.
bool Workbench::IsShown(const TreeNode* node) const {
    return node != nullptr && display_ != nullptr && display_->HasShownNode() &&
           display_->ShownContext() == &CurrentTree().Context() && display_->ShownLevel() == node->level &&
           display_->ShownId() == node->id;
}

void Workbench::ClearViews() {
    if (display_ != nullptr) display_->Clear();
    emit shownNodeChanged();
}

void Workbench::SetShownPath(const QString& path) {
    shownPath_ = path;
    emit shownNodeChanged();
}

// Walks up the parents and puts each name in front, so B below A gives "A/B". Measurements and
// placeholders add no name; a measurement below B also gives "A/B".
QString Workbench::PathOf(const TreeNode* node) {
    QStringList names;
    for (const TreeNode* n = node; n != nullptr; n = n->parent) {
        if (n->level < kLevelMeasurement && !n->placeholder) names.prepend(Q(n->text));
    }
    return names.join(QLatin1Char('/'));
}

// ---------------------------------------------------------------------------------------------
// Databases

void Workbench::Start(const std::function<void()>& settingsRead) {
    // The outcome is not tested: a cancelled or failed backup does not keep the program from
    // starting.
    Guard([&] {
        LazyWait wait(wait_.get());
        maintenance::BackupAtStart(*prompter_, wait);  // before any database is opened
    });
    storage::DatabaseSettingsResult result = session_.Start(*prompter_);
    if (Settings().PackDataAtStart && result.mainLoaded) {
        LazyWait wait(wait_.get());
        maintenance::PackDatabase(session_.Main(), wait);
        // Packing works on the database files, so the tables are opened afresh before the trees
        // read them.
        session_.Main().ReopenAll();
    }
    if (settingsRead) settingsRead();
    OfferUpgrades(result);
    if (session_.Main().AllTablesOpen()) {
        LoadTreesAfterApply(result);
    } else {
        emit mainDatabaseUnusable();
    }
    // The device memory tree is loaded even when the main database cannot be used.
    LoadTree(kDeviceSlot);
    if (app::OtherCopiesRunning() > 0)
        SetStatus(tr("Another copy of the program is running on this program home; each copy keeps its own "
                     "data in device."));
}

void Workbench::ApplyDatabaseSettings() {
    storage::DatabaseSettingsResult result;
    if (Guard([&] { result = session_.ApplyDatabaseSettings(*prompter_); }) != Outcome::Done) {
        // After a failure result still has its initial values, so the flags are taken from what is
        // really open: an open database is loaded again and the other tree is emptied.
        result.mainLoaded = session_.Main().AllTablesOpen();
        result.additionalLoaded = session_.Additional().AllTablesOpen();
    }
    OfferUpgrades(result);
    LoadTreesAfterApply(result);
}

void Workbench::OfferUpgrades(storage::DatabaseSettingsResult& result) {
    if (!result.mainNeedsUpgrade && !result.additionalNeedsUpgrade) return;
    Guard([&] {
        LazyWait wait(wait_.get());
        // Assigned only when the upgrade returns normally; otherwise the caller goes on with the
        // flags it had.
        result = session_.UpgradeOlderDatabases(result, *prompter_, wait);
    });
}

void Workbench::LoadTreesAfterApply(const storage::DatabaseSettingsResult& result) {
    const app::ProgramSettings& settings = Settings();
    // All three trees get the settings, though only the main and additional ones are loaded below.
    for (auto& s : slots_) {
        s->tree->showDeleted = settings.ShowDeleted;
        s->tree->intNamesAllowed = settings.IntNamesAllowed;
    }
    if (result.addMainToRecent) userSettings_.AddRecent(Q(session_.Main().Folder().string()));
    if (result.addAdditionalToRecent) userSettings_.AddRecent(Q(session_.Additional().Folder().string()));
    const std::pair<Slot, bool> trees[] = {{kMainSlot, result.mainLoaded}, {kAdditionalSlot, result.additionalLoaded}};
    for (auto [slot, loaded] : trees) {
        if (loaded) {
            LoadTree(slot);
        } else {
            TreeSlot& s = *slots_[slot];
            // The tree of a database that did not load is emptied, so no nodes of the earlier one
            // stay on screen.
            s.model->BeginCommand();
            s.tree->Clear();
            s.model->EndCommand();
        }
    }
    emit databasesChanged();
}

void Workbench::LoadTree(Slot slot) {
    TreeSlot& s = *slots_[slot];
    // The display lets go of its node before the tree it came from is rebuilt.
    if (display_ != nullptr && display_->ShownContext() == &s.tree->Context()) ClearViews();
    emit treeAboutToChange(slot);
    s.model->BeginCommand();
    // However the load ends, the bracket is closed and the view resynced below, so the view never
    // stays busy.
    Guard([&] {
        LazyWait wait(wait_.get());
        tree::LoadOptions options;
        options.language = Settings().ActiveLanguage;
        tree::LoadTree(*s.tree, *prompter_, wait, options);
    });
    // The current tree without a remembered selection starts on its first node, so that "Add"
    // works at once. (Other trees get theirs when they become current: a selection in a view
    // makes its tree current, which a load must not do behind the user's back.)
    if (slot == current_) SelectFirstNodeIfNone(*s.tree);
    s.model->EndCommand();
    emit treeChanged(slot);
}

void Workbench::OpenFolder(Slot slot, const QString& folder) {
    // The device memory tree has no folder setting to change.
    if (slot == kDeviceSlot) return;
    app::ProgramSettings& settings = Settings();
    // Edits that cannot be written keep the folder: closing it would lose them.
    if (!PostEdits()) return;
    ClearViews();
    settings.Load();
    // A reference into the settings, so assigning to it changes the stored field; previous has to
    // be a copy to bring the old folder back.
    std::string& target = slot == kMainSlot ? settings.DataFolder : settings.AnotherFolder;
    const std::string previous = target;
    target = folder.toStdString();
    settings.Save();
    storage::DatabaseSettingsResult result;
    const Outcome outcome = Guard([&] { result = session_.ApplyDatabaseSettings(*prompter_); });
    if (outcome == Outcome::Done) {
        OfferUpgrades(result);
        LoadTreesAfterApply(result);
    } else {
        // The change is refused: the folder the database had stays.
        target = previous;
        settings.Save();
        // A cancelled change only puts the setting back. A failed one also applies the old folder
        // again, because the attempt may have stopped halfway.
        if (outcome == Outcome::Failed) ApplyDatabaseSettings();
    }
    emit databasesChanged();
}

void Workbench::StartBackgroundChecks() {
    for (Slot slot : {kMainSlot, kAdditionalSlot}) {
        auto& check = checks_[slot];
        // Done before the test below, so a slot that needs no check does not keep one for an
        // earlier database.
        check.reset();
        storage::TdmData& ctx = Tree(slot).Context();
        // A database just checked in full by its open needs no second check.
        if (!ctx.AllTablesOpen() || ctx.LastOpenCheckedFully()) continue;
        // A copy of the path goes with the report, so ReportDamage can tell whether the slot still
        // has the same database.
        const std::filesystem::path file = ctx.DatabaseFile();
        check = std::make_unique<storage::BackgroundCheck>(file, [this, slot, file](std::vector<storage::TableDamage> damage) {
            if (damage.empty()) return;
            // Reported on the window's thread; dropped when the workbench is gone.
            QMetaObject::invokeMethod(
                this, [this, slot, file, damage] { ReportDamage(slot, file, damage); }, Qt::QueuedConnection);
        });
    }
}

bool Workbench::BackgroundChecksRunning() const {
    // A slot without a check counts as not running.
    return std::any_of(checks_.begin(), checks_.end(), [](const auto& c) { return c && !c->Finished(); });
}

void Workbench::ReportDamage(Slot slot, const std::filesystem::path& file,
                             const std::vector<storage::TableDamage>& damage) {
    storage::TdmData& ctx = Tree(slot).Context();
    if (ctx.DatabaseFile() != file || !ctx.AllTablesOpen()) return;  // another database by now
    // Each retry starts from the top, so a database changed during the wait drops the report
    // instead of repairing the wrong file.
    if (busy_) {
        // Asked once the command has ended.
        QTimer::singleShot(500, this, [this, slot, file, damage] { ReportDamage(slot, file, damage); });
        return;
    }
    const Outcome outcome = Run({true, {slot}, false}, [&] { ctx.OfferRepair(damage, *prompter_); });
    // The tree is reloaded only after Run has ended its own bracket on the same model, so the two
    // never nest.
    if (outcome == Outcome::Done) LoadTree(slot);
}

void Workbench::Close() {
    // The order matters: checks stop first, edits are saved while the databases are still open,
    // and the trees are emptied after the shutdown.
    for (auto& check : checks_) check.reset();
    if (display_ != nullptr) {
        Write([&] { display_->SavePendingEdits(); });
        display_->Clear();
    }
    session_.Shutdown(*prompter_);
    for (auto& s : slots_) {
        s->model->BeginCommand();
        // Emptied ahead of the nodes, so no check entry outlasts its node.
        s->tree->checked.clear();
        s->tree->Clear();
        s->model->EndCommand();
    }
    deviceData_.Release();
}

// ---------------------------------------------------------------------------------------------
// Enabling

EnablingState Workbench::EnablingStateNow() const {
    // A snapshot for enabling commands: it reads the current tree, the display and the device data
    // and changes nothing. Without a selection or a display the matching fields keep their
    // defaults.
    const tree::PlantTree& t = CurrentTree();
    EnablingState st;
    st.tree = current_ == kMainSlot ? CurrentTree::Main
              : current_ == kAdditionalSlot ? CurrentTree::Additional
                                            : CurrentTree::DeviceMemory;
    st.readOnly = t.Context().ReadOnly();
    st.databaseUsable = t.Context().AllTablesOpen();
    st.busy = busy_;
    if (const TreeNode* n = t.Selected()) {
        st.hasSelection = true;
        st.selectionLevel = n->level;
        st.selectionPlaceholder = n->placeholder;
        st.selectionHasChildren = !n->children.empty();
        st.selectionExpanded = n->expanded;
        st.selectionIsTemplate = n->bold;
        if (t.remembered != nullptr) {
            // Paste follows the rule for drops: the remembered node is tried on the selected one,
            // as a copy or a move according to the clip mode.
            st.pasteAllowed =
                tree::DropActionFor(t, t.remembered, t, n, t.clipMode == tree::ClipMode::Copy) != tree::DropAction::None;
        }
    }
    if (display_ != nullptr) {
        st.nodeShown = display_->HasShownNode();
        // The record can be null even with a display present, so the spectrum flag is set only
        // when there is one.
        if (const records::TNodeData* rec = display_->ShownRecord()) {
            st.shownIsFftSpectrum = display_->ShownLevel() == kLevelMeasurement && rec->DataKind == records::DataKindFft;
        }
        st.spectrumTabVisible = display_->SpectrumTabVisible();
        st.dataTabVisible = display_->DataTabVisible();
    }
    st.showDeleted = Settings().ShowDeleted;
    st.hasChecked = !t.checked.empty();
    // Either kind of data counts as read: with only a valid file list, dataRead is true and
    // imageRead false.
    st.dataRead = deviceData_.ImageValid() || deviceData_.FileListValid();
    st.imageRead = deviceData_.ImageValid();
    return st;
}

}  // namespace vmx::gui
