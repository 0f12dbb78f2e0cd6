/*
 * Carries out the editing commands of a plant tree on two stores that must agree: the database
 * rows and the nodes in memory. Rows are changed first, and the nodes follow once that has
 * succeeded. Copy and transfer do this in two passes: a recursive pass writes rows and returns a
 * record of the new ids, and after the commit a second pass replays that record on the tree. Paste
 * and Drop work out a destination and hand over to MoveNode, CopySubtree or TransferSubtree.
 * Deleting just sets marks, which can be taken back until a purge removes the rows and reloads the
 * tree.
 */
#include "tree/tree_commands.h"

#include <algorithm>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "storage/write_transaction.h"
#include "tree/checking.h"
#include "tree/name_rules.h"
#include "base/plant_levels.h"

namespace vmx::tree {

namespace {

using storage::TdmData;

bool Real(const TreeNode* n) {
    return n != nullptr && !n->placeholder;
}

// A node without a parent is stored under parent id 0.
std::int64_t ParentId(const TreeNode* parent) {
    return parent != nullptr ? parent->id : 0;
}

// One node at a time wears the cut look, so the old one loses it before the new one is set.
// Copying sets the same look as cutting; clipMode is what tells them apart in Paste. A null or
// placeholder node leaves the clipboard empty.
void SetCutLook(PlantTree& tree, TreeNode* node, ClipMode mode) {
    if (tree.remembered != nullptr) tree.remembered->cut = false;
    tree.remembered = Real(node) ? node : nullptr;
    tree.clipMode = mode;
    if (tree.remembered != nullptr) tree.remembered->cut = true;
}

void Forget(PlantTree& tree) {
    if (tree.remembered != nullptr) tree.remembered->cut = false;
    tree.remembered = nullptr;
}

// ---- Copying: the database part runs first, inside the transaction; the tree follows once
// everything is committed.
struct CopiedNode {
    // Points into the tree and is read again by ApplyCopy, so the source subtree must stay in
    // place between the two passes.
    const TreeNode* source = nullptr;
    std::int64_t id = 0;
    std::string name;
    // True when an existing row was written over; ApplyCopy then looks for a node to reuse before
    // it adds one.
    bool replaced = false;
    std::vector<CopiedNode> children;
};

// Writes the row of `source` first and its children after it, because they need the new id as
// their parent. Name clashes are settled at each level by itself, so in Ask mode one copy can put
// the question several times. The tree is left alone until the rows are committed.
CopiedNode CopyRows(PlantTree& tree, const TreeNode* source, const TreeNode* destination, CopyMode mode,
                    app::Prompter& prompter) {
    TdmData& ctx = tree.Context();
    const int level = source->level;
    const std::int64_t parentId = ParentId(destination);
    const auto existing = storage::FindChildByName(ctx, level, parentId, source->text, false);
    bool replace = mode == CopyMode::Replace;
    // An answer other than Yes keeps the existing node, and the copy gets a number instead.
    if (existing && mode == CopyMode::Ask) {
        replace = prompter.Ask({app::MessageKind::Confirmation,
                                "strReplaceSameName",
                                app::Tr("strReplaceSameName"),
                                {app::Button::Yes, app::Button::No}}) == app::Button::Yes;
    }
    CopiedNode out;
    out.source = source;
    out.name = source->text;
    std::optional<std::int64_t> target;
    if (existing && replace) {
        target = existing;
        out.replaced = true;
    } else {
        // With no namesake the first lookup finds nothing and the name stays as it is. Otherwise
        // numbers are tried from 1, each appended to the original name: with "Pump" and "Pump1"
        // taken, the copy becomes "Pump2".
        for (int counter = 1; storage::FindChildByName(ctx, level, parentId, out.name, false); ++counter) {
            out.name = source->text + std::to_string(counter);
        }
    }
    const auto id = storage::CopyNodeRow(ctx, ctx, level, source->id, parentId, out.name, target);
    // Leaves CopySubtree before its commit and before ApplyCopy, so neither store keeps half a
    // copy.
    if (!id) throw vmx::Error(app::TrF("strTreeNodeNotFound", {source->text}));
    out.id = *id;
    // The row written over may have been marked deleted; the copy has to be live. ApplyCopy clears
    // the flag of the node to match.
    if (out.replaced) storage::UnmarkDeleted(ctx, out.id, level);
    if (auto link = storage::GetPictureLink(ctx, source->id, level)) storage::SetPictureLink(ctx, out.id, level, *link);
    // Masks are linked through the point as well, so the link needs both the old parent and the
    // new one.
    if (level == kLevelMeasurement && source->parent != nullptr) storage::RelinkMeasurementMasks(ctx, source->id, source->parent->id, parentId);

    // The new node stands in for `destination` of the children.
    TreeNode stand;
    // The children read just the id, through ParentId. This node is never put into the tree and no
    // CopiedNode points to it, so it may live on the stack.
    stand.level = level;
    stand.id = out.id;
    for (const TreeNode* child : source->RealChildren()) {
        out.children.push_back(CopyRows(tree, child, &stand, mode, prompter));
    }
    return out;
}

// Compares the text exactly and gives the first match. A null parent searches the top level.
TreeNode* FindChildByText(PlantTree& tree, TreeNode* parent, const std::string& text) {
    for (auto& c : tree.ChildrenOf(parent)) {
        if (!c->placeholder && c->text == text) return c.get();
    }
    return nullptr;
}

void TakeLook(TreeNode& node, const TreeNode& source) {
    node.state = source.state;
    node.bold = source.bold;
}

// Replays a committed CopyRows on the tree, the parent before its children, since they are
// attached to the node it returns. Children that a replaced node already had and the source lacks
// stay where they are.
TreeNode* ApplyCopy(PlantTree& tree, const CopiedNode& copied, TreeNode* parent) {
    TreeNode* node = nullptr;
    if (copied.replaced) {
        node = FindChildByText(tree, parent, copied.name);
        if (node != nullptr) {
            node->id = copied.id;
            node->deleted = false;
        }
    }
    // Reached for a new row, and also for a replaced one that has no node here, for instance a
    // deleted row while the tree hides deleted nodes.
    if (node == nullptr) {
        auto fresh = std::make_unique<TreeNode>();
        fresh->text = copied.name;
        fresh->level = copied.source->level;
        fresh->id = copied.id;
        node = tree.Append(parent, std::move(fresh));
    }
    TakeLook(*node, *copied.source);
    for (const CopiedNode& child : copied.children) ApplyCopy(tree, child, node);
    // Done after the children are in, as their presence decides what the node needs.
    tree.RefreshPlaceholders(node);
    return node;
}

// ---- Transfer between two databases.
struct TransferredNode {
    const TreeNode* source = nullptr;
    std::int64_t id = 0;
    std::vector<TransferredNode> children;
};

// Source ids are valid in `from` and parent ids in `to`, so the two must not be mixed. Unlike
// CopyRows this neither asks nor numbers: a namesake is written over, and repeating a transfer
// merges into the same nodes.
TransferredNode TransferRows(TdmData& from, TdmData& to, const TreeNode* source, std::int64_t parentId) {
    const int level = source->level;
    const auto existing = storage::FindChildByName(to, level, parentId, source->text, false);
    const auto id = storage::CopyNodeRow(from, to, level, source->id, parentId, source->text, existing);
    if (!id) throw vmx::Error(app::TrF("strTreeNodeNotFound", {source->text}));
    // A live source brings a deleted namesake back. If the source is marked deleted too, the mark
    // in the target stays.
    if (existing && storage::IsMarkedDeleted(to, *id, level) && !storage::IsMarkedDeleted(from, source->id, level)) {
        storage::UnmarkDeleted(to, *id, level);
    }
    TransferredNode out{source, *id, {}};
    for (const TreeNode* child : source->RealChildren()) out.children.push_back(TransferRows(from, to, child, *id));
    return out;
}

// Looks for a namesake whether or not the row is new, so a node already shown is reused with its
// id brought up to date.
TreeNode* ApplyTransfer(PlantTree& tree, const TransferredNode& moved, TreeNode* parent) {
    TreeNode* node = FindChildByText(tree, parent, moved.source->text);
    if (node == nullptr) {
        auto fresh = std::make_unique<TreeNode>();
        fresh->text = moved.source->text;
        fresh->level = moved.source->level;
        node = tree.Append(parent, std::move(fresh));
    }
    node->id = moved.id;
    // Read back from the target database, because the outcome depends on the marks of both sides.
    node->deleted = storage::IsMarkedDeleted(tree.Context(), moved.id, node->level);
    node->bold = moved.source->bold;
    // State 0 arrives as -1; other states, such as 2, are carried over unchanged.
    node->state = moved.source->state == 0 ? -1 : moved.source->state;
    for (const TransferredNode& child : moved.children) ApplyTransfer(tree, child, node);
    tree.RefreshPlaceholders(node);
    return node;
}

// Marks in the tree what MarkDeleted marked in the database: children first, skipping nodes
// that were already marked.
void MarkInTree(TreeNode* node) {
    if (node->deleted) return;
    for (auto& c : node->children) {
        if (!c->placeholder) MarkInTree(c.get());
    }
    node->deleted = true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Templates

std::vector<int> TemplateModels() {
    return {kTemplateModelT58K, kTemplateModelM356A};
}

std::vector<int> TemplateKinds(int model) {
    if (model == kTemplateModelT58K) return {1, 2, 3, 4, 6, 7, 8, 9, 11};
    if (model == kTemplateModelM356A) return {4};
    // An empty list makes AddTemplate refuse whatever kind is asked for.
    return {};
}

// The row is written before the node is looked up, so the alarm is kept even when the tree does
// not hold the measurement. The result speaks of the tree alone: false does not mean that nothing
// was stored.
bool SetMeasurementAlarm(PlantTree& tree, std::int64_t measurementId, int alarm) {
    TdmData& ctx = tree.Context();
    if (!ctx.ReadOnly()) storage::StoreMeasurementAlarm(ctx, measurementId, alarm);
    TreeNode* node = tree.Find(kLevelMeasurement, measurementId);
    if (node == nullptr || node->state == alarm) return false;
    node->state = alarm;
    return true;
}

bool SetPointMasked(PlantTree& tree, std::int64_t pointId, bool masked) {
    TreeNode* node = tree.Find(kLevelPoint, pointId);
    if (node == nullptr) return false;
    // The mask state lives in the tree and is not written to the row. Unmasking can therefore read
    // the stored alarm again, with no need to remember the earlier state.
    const int state = masked ? kMaskedPointState : storage::StoredPointAlarm(tree.Context(), pointId);
    if (node->state == state) return false;
    node->state = state;
    return true;
}

std::string TemplateName(TdmData& ctx, int model, int kind) {
    if (model == kTemplateModelT58K) {
        // The date part is formatted from the fixed day count 0.0, so the name varies with the
        // kind alone. For the other model the template count at the end tells names apart.
        return base::FormatDayCount("yyyy/mm/dd hh:nn:ss", 0.0) + " - " + records::KindName(kind);
    }
    return app::Tr("StrDeviceShortName" + std::to_string(model)) + "-" + records::KindName(kind) + "-" +
           std::to_string(storage::TemplateCount(ctx));
}

std::array<std::uint8_t, records::kHeaderSize> TemplateHeader(const TemplateRequest& request) {
    std::array<std::uint8_t, records::kHeaderSize> h{};
    // The header starts as zeros or as a copy of the shown one; bits not touched below keep the
    // values from there.
    if (request.shownHeader) h = *request.shownHeader;
    // The shown header may belong to either kind, so bit 0 of the first byte is set for octave and
    // explicitly cleared for FFT.
    if (request.kind == records::DataKindOctave) h[0] |= 0x01;
    if (request.kind == records::DataKindFft) h[0] &= 0xFE;
    if (request.kind == records::DataKindSignal) h[1] |= 0x10;
    // Replaces the whole byte, so nothing of the shown measurement's model remains. Model 1 gives
    // 0 | 4 = 4, model 5 gives 3 | 20 = 23.
    h[15] = static_cast<std::uint8_t>((request.model == kTemplateModelT58K ? 0 : 3) | (request.model * 4));
    return h;
}

TreeNode* AddTemplate(PlantTree& tree, TreeNode* point, const TemplateRequest& request) {
    if (!Real(point) || point->level != kLevelPoint) return nullptr;
    const std::vector<int> kinds = TemplateKinds(request.model);
    // Checked before the row is stored, so an unsupported kind leaves no trace.
    if (std::find(kinds.begin(), kinds.end(), request.kind) == kinds.end()) {
        throw vmx::Error(app::TrF("strTemplateKindNotSupported", {request.model, request.kind}));
    }
    TdmData& ctx = tree.Context();
    records::MeasurementRow m;
    m.pointId = point->id;
    m.name = TemplateName(ctx, request.model, request.kind);
    m.kind = request.kind;
    m.alarm = 0;
    m.isTemplate = true;
    const auto header = TemplateHeader(request);
    m.header.assign(header.begin(), header.end());
    const std::int64_t id = storage::StoreMeasurement(ctx, m);

    auto node = std::make_unique<TreeNode>();
    // The cut to 100 applies to the node's text; the row was given the full name.
    node->text = base::Utf8Left(m.name, 100);
    node->level = 4;
    node->id = id;
    // Bold marks a measurement as a template; RenameSelected relies on it.
    node->bold = true;
    node->state = 0;
    TreeNode* added = tree.Append(point, std::move(node));
    tree.Select(added);
    return added;
}

// ---------------------------------------------------------------------------------------------
// Adding and renaming

TreeNode* AddNode(PlantTree& tree, app::Prompter& prompter, const TemplateChooser& chooseTemplate) {
    TreeNode* s = tree.Selected();
    if (s == nullptr) return nullptr;
    if (s->level == kLevelMeasurement) {
        // A measurement cannot be added by name, so its new sibling is a template under the same
        // point. Without a chooser, or when the chooser gives nothing, the command ends here.
        if (!chooseTemplate || s->placeholder || s->parent == nullptr) return nullptr;
        const auto request = chooseTemplate();
        if (!request) return nullptr;
        return AddTemplate(tree, s->parent, *request);
    }
    // A placeholder is accepted at these levels: it supplies the level and the parent, which is
    // enough to add the first node of an empty branch.
    TreeNode* parent = s->parent;
    const int level = s->level;
    // Asked before the transaction starts, so the write lock is not held while the dialog is open.
    const auto name = AskNodeName(tree, parent, level, {}, 0, prompter);
    if (!name) return nullptr;
    TdmData& ctx = tree.Context();
    std::int64_t id = 0;
    {
        // The tree may be older than the table: another program may have added the name since.
        // Checked and inserted under one write lock, so two adds never both pass the check.
        storage::WriteTransaction tx(ctx);
        // Deleted namesakes do not block a name, but one could hide a live one. Each one found is
        // therefore excluded and the search repeated: with deleted rows 4 and 9, the third search
        // finds nothing and the name is free, while a live row at any step throws.
        std::vector<std::int64_t> deleted;
        while (const auto same = storage::FindChildByNameExcept(ctx, level, ParentId(parent), *name, deleted)) {
            if (!storage::IsMarkedDeleted(ctx, *same, level)) throw Error(app::Tr("strDuplicateName"));
            deleted.push_back(*same);
        }
        id = storage::CreateNode(ctx, level, *name, ParentId(parent));
        tx.Commit();
    }
    auto row = storage::ReadNodeRow(ctx, level, id);
    auto node = std::make_unique<TreeNode>();
    // The name is shown as the row gives it back; the typed one serves when the row cannot be
    // read.
    node->text = row ? row->name : *name;
    node->level = level;
    node->id = id;
    if (level == kLevelPoint) node->state = 0;
    TreeNode* added = tree.Append(parent, std::move(node));
    tree.RefreshPlaceholders(added);
    tree.Select(added);
    return added;
}

bool RenameSelected(PlantTree& tree, app::Prompter& prompter) {
    TreeNode* s = tree.Selected();
    if (!Real(s) || (s->level == kLevelMeasurement && !s->bold)) return false;
    const auto name = AskNodeName(tree, s->parent, s->level, s->text, RenameLengthLimit(s->level), prompter);
    if (!name) return false;
    // The row comes first: if it cannot be renamed, the node keeps its old text.
    if (!storage::RenameNode(tree.Context(), s->level, s->id, *name)) return false;
    s->text = *name;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Deleting, restoring, purging

int DeleteWorkingSet(PlantTree& tree) {
    const auto level = WorkingLevel(tree);
    if (!level) return 0;
    const WorkingSet set = BuildWorkingSet(tree);
    const std::vector<TreeNode*>& nodes = set[static_cast<std::size_t>(*level)];
    TdmData& ctx = tree.Context();
    std::vector<TreeNode*> marked;
    {
        storage::WriteTransaction tx(ctx);
        for (TreeNode* n : nodes) {
            // The database is asked, not the node's flag. Nodes already marked there are neither
            // counted nor changed in the tree.
            if (storage::IsMarkedDeleted(ctx, n->id, n->level)) continue;
            storage::MarkDeleted(ctx, n->id, n->level);
            marked.push_back(n);
        }
        tx.Commit();
    }
    for (TreeNode* n : marked) {
        MarkInTree(n);
        if (n->Checked()) n->overlay = Overlay::CheckedDeleted;
        if (!tree.showDeleted) {
            // The parent is taken before Remove, after which the node must not be used. As the
            // listed nodes share one level, none lies inside another, and removing one leaves the
            // others valid.
            TreeNode* parent = n->parent;
            tree.Remove(n);
            tree.RefreshPlaceholders(parent);
        }
    }
    return static_cast<int>(marked.size());
}

int RestoreWorkingSet(PlantTree& tree, app::Prompter& prompter) {
    const auto level = WorkingLevel(tree);
    if (!level) return 0;
    const WorkingSet set = BuildWorkingSet(tree);
    const std::vector<TreeNode*>& nodes = set[static_cast<std::size_t>(*level)];
    TdmData& ctx = tree.Context();
    const bool anyMarked = std::any_of(nodes.begin(), nodes.end(), [](TreeNode* n) { return n->deleted; });
    bool withChildren = false;
    // The question is put when the tree shows a deleted node in the set and its level can have
    // children. It comes before the transaction, so Cancel has nothing to undo.
    if (anyMarked && *level < kLevelMeasurement) {
        const app::Button answer = prompter.Ask({app::MessageKind::Confirmation,
                                                 "strRestoreWithChildren",
                                                 app::Tr("strRestoreWithChildren"),
                                                 {app::Button::Yes, app::Button::No, app::Button::Cancel}});
        if (answer != app::Button::Yes && answer != app::Button::No) return 0;
        withChildren = answer == app::Button::Yes;
    }
    std::vector<TreeNode*> restored;
    // Tests the row each time, so a node reached twice is counted once: for two nodes under the
    // same deleted parent, the second finds that parent already restored.
    auto unmark = [&](TreeNode* n) {
        if (!storage::IsMarkedDeleted(ctx, n->id, n->level)) return;
        storage::UnmarkDeleted(ctx, n->id, n->level);
        restored.push_back(n);
    };
    {
        storage::WriteTransaction tx(ctx);
        for (TreeNode* n : nodes) {
            if (storage::IsMarkedDeleted(ctx, n->id, n->level)) {
                // A restored node must not stay under a deleted ancestor. The chain runs from the
                // parent to the root and is walked backwards, so the root is restored first and
                // the node itself last.
                std::vector<TreeNode*> chain;
                for (TreeNode* a = n->parent; a != nullptr; a = a->parent) chain.push_back(a);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) unmark(*it);
                unmark(n);
            }
            // Also done for a node that is not marked itself, since nodes below it may be.
            if (withChildren) {
                std::vector<TreeNode*> stack{n};
                while (!stack.empty()) {
                    TreeNode* d = stack.back();
                    stack.pop_back();
                    for (auto& c : d->children) {
                        if (c->placeholder) continue;
                        unmark(c.get());
                        // Pushed whether or not it was marked: a live child can still have deleted
                        // nodes beneath it.
                        stack.push_back(c.get());
                    }
                }
            }
        }
        tx.Commit();
    }
    // `restored` includes ancestors and descendants from outside the working set, so their flags
    // and overlays are put right here too.
    for (TreeNode* n : restored) {
        n->deleted = false;
        if (n->overlay == Overlay::CheckedDeleted) n->overlay = Overlay::Checked;
        if (n->overlay == Overlay::PartlyCheckedDeleted) n->overlay = Overlay::PartlyChecked;
    }
    return static_cast<int>(restored.size());
}

std::filesystem::path PurgeBackupFolder(const std::filesystem::path& databaseFolder) {
    std::string base = databaseFolder.string();
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    // With its trailing separators gone, "data/" gives "data.dbk" beside the database and not
    // ".dbk" inside it.
    base += ".dbk";
    std::filesystem::path candidate = base;
    std::error_code ec;
    // If "data.dbk" and "data.dbk1" exist, the result is "data.dbk2". An error while testing
    // counts as not existing and ends the search with that candidate.
    for (int counter = 1; std::filesystem::exists(candidate, ec); ++counter) {
        candidate = base + std::to_string(counter);
    }
    return candidate;
}

// The steps run in a fixed order: collect the starting nodes, confirm, back up if wanted, purge,
// reload. An empty working set ends the command before a question is asked; for the whole database
// `starts` stays empty and is not used.
bool PurgeDeletedNodes(PlantTree& tree, bool wholeDatabase, app::Prompter& prompter, app::ProgressSink& progress,
                       const LoadOptions& reload) {
    std::vector<storage::NodeKey> starts;
    if (!wholeDatabase) {
        const auto level = WorkingLevel(tree);
        if (!level) return false;
        const WorkingSet set = BuildWorkingSet(tree);  // held: a range over a temporary's element dangles
        for (TreeNode* n : set[static_cast<std::size_t>(*level)]) starts.push_back(n->Key());
        if (starts.empty()) return false;
    }
    if (prompter.Ask({app::MessageKind::Warning,
                      "strPurgeConfirm",
                      app::Tr("strPurgeConfirm"),
                      {app::Button::Yes, app::Button::No}}) != app::Button::Yes) {
        return false;
    }
    TdmData& ctx = tree.Context();
    if (prompter.Confirm("strPurgeBackupAsk", app::Tr("strPurgeBackupAsk"))) {
        const std::filesystem::path proposed = PurgeBackupFolder(ctx.Folder());
        // The files are copied with the database closed, and ReopenAll must come before the purge
        // can write.
        ctx.CloseAll();
        std::error_code ec;
        // Created ahead of the dialog so that the proposed folder exists when it is offered.
        std::filesystem::create_directories(proposed, ec);
        const auto chosen =
            prompter.ChooseFolder("strChooseBackupFolder", app::Tr("strChooseBackupFolder"), proposed, true);
        if (!chosen) {
            std::filesystem::remove(proposed, ec);  // only when still empty
            LoadTree(tree, prompter, progress, reload);
            return false;
        }
        // Compared in canonical form, since one folder can be written in several ways. If another
        // was chosen, the proposal is removed; should the choice lie inside it, the removal fails
        // because it is not empty, and the error is ignored.
        if (std::filesystem::weakly_canonical(*chosen, ec) != std::filesystem::weakly_canonical(proposed, ec)) {
            std::filesystem::remove(proposed, ec);
        }
        storage::CopyVersionFiles(ctx.Folder(), *chosen, app::Tr("strMakingBackup"), storage::kCurrentVersion,
                                  &progress);
        ctx.ReopenAll();
    }
    progress.SetCaption(app::Tr("strRemovingDeleted"));
    {
        storage::WriteTransaction tx(ctx);
        if (wholeDatabase) {
            storage::PurgeAllDeleted(ctx);
        } else {
            for (const auto& key : starts) storage::PurgeDeleted(ctx, key.id, key.level);
        }
        tx.Commit();
    }
    // The tree is read anew instead of patched, so node pointers taken before the call must not be
    // used after it.
    LoadTree(tree, prompter, progress, reload);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Clipboard, moving, copying

void CutSelected(PlantTree& tree) {
    // No row changes until Paste; cutting just remembers the node.
    SetCutLook(tree, tree.Selected(), ClipMode::Move);
    tree.Announce({TreeChange::Kind::Looks});
}

void CopySelected(PlantTree& tree) {
    SetCutLook(tree, tree.Selected(), ClipMode::Copy);
    tree.Announce({TreeChange::Kind::Looks});
}

TreeNode* Paste(PlantTree& tree, app::Prompter& prompter) {
    TreeNode* r = tree.remembered;
    TreeNode* t = tree.Selected();
    if (!Real(r) || !Real(t)) return nullptr;
    // On a node of the same level the paste makes a sibling, so the parent is the destination;
    // otherwise the selected node is.
    TreeNode* d = t->level == r->level ? t->parent : t;
    const ClipMode mode = tree.clipMode;
    // The clipboard serves once: it is emptied before the work, so it stays empty even if the move
    // or copy is then refused. The mode was read beforehand.
    Forget(tree);
    if (d == nullptr) return nullptr;
    if (mode == ClipMode::Copy) return CopySubtree(tree, r, d, CopyMode::Ask, prompter);
    return MoveNode(tree, r, d) ? r : nullptr;
}

bool MoveNode(PlantTree& tree, TreeNode* source, TreeNode* destination) {
    if (!Real(source) || !Real(destination)) return false;
    // A node fits exactly one level below its parent, and a plant has none. A move to the present
    // parent is refused because it would change nothing.
    if (source->level == kLevelPlant || source->level != destination->level + 1 || source->parent == destination) return false;
    if (!storage::SetNodeParent(tree.Context(), source->level, source->id, destination->id)) return false;
    // Kept because MoveTo changes source->parent. Both ends are refreshed: the old parent may have
    // lost its last child, the new one may have gained its first.
    TreeNode* oldParent = source->parent;
    tree.MoveTo(source, destination);
    tree.RefreshPlaceholders(oldParent);
    tree.RefreshPlaceholders(destination);
    return true;
}

TreeNode* CopySubtree(PlantTree& tree, TreeNode* source, TreeNode* destination, CopyMode mode,
                      app::Prompter& prompter) {
    if (!Real(source) || !Real(destination)) return nullptr;
    if (source->level == kLevelPlant || source->level != destination->level + 1) return nullptr;
    TdmData& ctx = tree.Context();
    // Declared outside the block so that it outlives the transaction and ApplyCopy runs on
    // committed ids.
    CopiedNode copied;
    {
        storage::WriteTransaction tx(ctx);
        copied = CopyRows(tree, source, destination, mode, prompter);
        tx.Commit();
    }
    TreeNode* node = ApplyCopy(tree, copied, destination);
    tree.RefreshPlaceholders(destination);
    return node;
}

TreeNode* TransferSubtree(PlantTree& sourceTree, TreeNode* source, PlantTree& targetTree, TreeNode* destination) {
    if (!Real(source)) return nullptr;
    // Without a destination just a plant may be transferred, as it goes to the top level; with
    // one, the node must be exactly one level lower.
    if (destination == nullptr ? source->level != kLevelPlant : (destination->placeholder || source->level != destination->level + 1)) {
        return nullptr;
    }
    // Here the namesake found would be the source itself, and the row would be copied onto itself.
    if (&sourceTree == &targetTree && source->parent == destination) return nullptr;
    TdmData& to = targetTree.Context();
    TransferredNode moved;
    {
        // Covers the target database, the one written to; the source is just read.
        storage::WriteTransaction tx(to);
        moved = TransferRows(sourceTree.Context(), to, source, ParentId(destination));
        tx.Commit();
    }
    TreeNode* node = ApplyTransfer(targetTree, moved, destination);
    targetTree.RefreshPlaceholders(destination);
    return node;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

DropAction DropActionFor(const PlantTree& sourceTree, const TreeNode* dragged, const PlantTree& targetTree,
                         const TreeNode* target, bool ctrl) {
    if (!Real(dragged) || target == nullptr) return DropAction::None;
    const bool sameLevel = dragged->level == target->level;
    // A placeholder can mark a position among siblings, where its parent receives the node, but it
    // cannot be a parent. So a node of level 4 may land on anything of level 4, or on a real node
    // of level 3.
    const bool childLevel = dragged->level == target->level + 1 && !target->placeholder;
    if (!sameLevel && !childLevel) return DropAction::None;
    // Between two trees the key makes no difference: the drop is a transfer either way.
    if (&sourceTree != &targetTree) return DropAction::Transfer;
    return ctrl ? DropAction::CopyReplace : DropAction::Move;
}

TreeNode* DropDestination(const TreeNode* dragged, TreeNode* target) {
    if (dragged == nullptr || target == nullptr) return nullptr;
    return dragged->level == target->level ? target->parent : target;
}

TreeNode* Drop(PlantTree& sourceTree, TreeNode* dragged, PlantTree& targetTree, TreeNode* target, bool ctrl,
               app::Prompter& prompter) {
    const DropAction action = DropActionFor(sourceTree, dragged, targetTree, target, ctrl);
    // Null when a plant is dropped on a plant. TransferSubtree takes that as the top level, while
    // CopySubtree and MoveNode refuse it, so within one tree such a drop does nothing.
    TreeNode* destination = DropDestination(dragged, target);
    switch (action) {
        case DropAction::Transfer: return TransferSubtree(sourceTree, dragged, targetTree, destination);
        case DropAction::CopyReplace: return CopySubtree(targetTree, dragged, destination, CopyMode::Replace, prompter);
        case DropAction::Move: return MoveNode(targetTree, dragged, destination) ? dragged : nullptr;
        case DropAction::None: break;
    }
    return nullptr;
}

}  // namespace vmx::tree
