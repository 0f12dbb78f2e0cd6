#include "tree/tree_loader.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "storage/sqlite_db.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "base/plant_levels.h"

namespace vmx::tree {

namespace {

// Progress is reported in batches: a million single steps would cost more than the load.
constexpr std::int64_t kProgressBatch = 4096;

void Build(PlantTree& tree, app::ProgressSink& progress) {
    storage::TdmData& ctx = tree.Context();
    std::int64_t total = 0;
    for (int level = 0; level < kLevelCount; ++level) total += storage::LevelRowBound(ctx, level);
    progress.SetCaption(app::Tr(tree.Index() == kMainTree ? "strLoadingData" : "strLoadingAdditionalData"));
    progress.SetMaximum(total);

    std::int64_t pending = 0;
    auto step = [&] {
        if (++pending == kProgressBatch) {
            progress.Step(pending);
            pending = 0;
            if (progress.Cancelled()) throw vmx::SilentCancel();
        }
    };
    // Rows come in ID order, which is the order of the PID_ID index within one parent, so
    // appending each row to its parent reproduces the walk parent by parent.
    std::unordered_map<std::int64_t, TreeNode*> parents, current;
    // Plants, workshops and routes, which show a placeholder when they end up childless.
    std::vector<TreeNode*> upper;
    for (int level = 0; level < kLevelCount; ++level) {
        // Siblings mostly come one after another: the last parent found is tried first.
        std::int64_t lastPid = 0;
        TreeNode* lastParent = nullptr;
        storage::ForEachPlantRow(ctx, level, [&](const storage::PlantRow& row) {
            step();
            TreeNode* parent = nullptr;
            if (level > kLevelPlant) {
                if (lastParent == nullptr || row.pid != lastPid) {
                    auto it = parents.find(row.pid);
                    if (it == parents.end()) return;  // under a skipped or missing parent
                    lastPid = row.pid;
                    lastParent = it->second;
                }
                parent = lastParent;
            }
            if (row.deleted && !tree.showDeleted) return;
            if (tree.filter && !tree.filter(level, row)) return;
            // A fresh tree holds no placeholders yet, so the node goes straight to the end of
            // its parent's children (Append would look for placeholders among all siblings).
            std::unique_ptr<TreeNode> made = MakeNode(level, row);
            made->parent = parent;
            auto& siblings = tree.ChildrenOf(parent);
            siblings.push_back(std::move(made));
            TreeNode* node = siblings.back().get();
            if (level < kLevelCount - 1) current.emplace(row.id, node);
            if (level <= kLevelRoute) upper.push_back(node);
        });
        parents.swap(current);
        current.clear();
    }
    if (pending > 0) progress.Step(pending);
    for (TreeNode* n : upper) {
        if (n->children.empty()) tree.RefreshPlaceholders(n);
    }
    tree.RefreshPlaceholders(nullptr);
}

void RestoreSelection(PlantTree& tree, const std::array<std::int64_t, kLevelCount>& path, int depth) {
    TreeNode* found = nullptr;
    const std::vector<std::unique_ptr<TreeNode>>* level = &tree.Roots();
    for (int i = 0; i <= depth; ++i) {
        TreeNode* next = nullptr;
        for (const auto& n : *level) {
            if (!n->placeholder && n->id == path[static_cast<std::size_t>(i)]) {
                next = n.get();
                break;
            }
        }
        if (next == nullptr) break;
        found = next;
        level = &next->children;
    }
    tree.Select(found);
}

}  // namespace

bool LoadTree(PlantTree& tree, app::Prompter& prompter, app::ProgressSink& progress, const LoadOptions& options) {
    storage::TdmData& ctx = tree.Context();
    const bool device = tree.Index() == kDeviceMemoryTree;
    const std::filesystem::path folder = ctx.Folder();
    if (!device) {
        if (!storage::IsDatabasePresent(folder, tree.Index()) || storage::NeedsUpgrade(folder, tree.Index())) {
            throw vmx::SilentCancel();
        }
        storage::MarkOpenedState(folder);
        if (options.reloadFilters) options.reloadFilters();
    }
    const std::string errorKey =
        tree.Index() == kMainTree ? "strErrorOpeningDatabase" : "strErrorOpeningAdditionalDatabase";
    try {
        if (device && options.create) {
            std::filesystem::create_directories(folder);
            ctx.CloseAll();
            if (!storage::CreateEmptyDatabase(folder, options.language, true, prompter)) throw vmx::SilentCancel();
            ctx.ReopenAll();
        }
        progress.SetCaption(app::Tr(tree.Index() == kMainTree ? "strOpeningDatabase" : "strOpeningAdditionalDatabase"));

        std::array<std::int64_t, kLevelCount> path{};
        int depth = -1;
        for (TreeNode* n = tree.Selected(); n != nullptr; n = n->parent) {
            if (n->placeholder) continue;
            path[static_cast<std::size_t>(n->level)] = n->id;
            depth = std::max(depth, n->level);
        }
        tree.Clear();
        // Tables opened (and checked) by applying the database settings just before stay as
        // they are; checking a large database twice in a row doubles the start-up.
        if (!ctx.AllTablesOpen()) ctx.OpenAllTables(prompter);
        Build(tree, progress);
        if (depth >= 0) RestoreSelection(tree, path, depth);
    } catch (const vmx::SilentCancel&) {
        tree.Clear();
        throw;
    } catch (const std::exception& e) {
        tree.Clear();
        app::Log(e.what());
        // The cause, and for a damaged file the way out: "failed" alone leads nowhere.
        std::string text = app::Tr(errorKey) + "\n" + e.what();
        if (const auto* db = dynamic_cast<const storage::DbError*>(&e); db != nullptr && db->IsCorruption())
            text += "\n" + app::TrF("strDbCheckDamaged", {folder.string()});
        prompter.ShowError(errorKey, text);
        return false;
    }
    return true;
}

}  // namespace vmx::tree
