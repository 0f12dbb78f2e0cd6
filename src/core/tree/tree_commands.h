#pragma once
// The commands of a plant tree. Each one that changes rows runs in one transaction: a failure
// leaves the database as it was and the tree unchanged. Commands on a placeholder or without a
// subject do nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/interaction.h"
#include "records/headers.h"
#include "tree/tree_loader.h"
#include "tree/plant_tree.h"

namespace vmx::tree {

// ---- Templates ----
inline constexpr int kTemplateModelT58K = 1;
inline constexpr int kTemplateModelM356A = 5;
// The models that templates exist for, and the record kinds each supports.
std::vector<int> TemplateModels();
std::vector<int> TemplateKinds(int model);
struct TemplateRequest {
    int model = kTemplateModelT58K;
    int kind = 4;
    // The header of the measurement shown in the main window, when there is one.
    std::optional<std::array<std::uint8_t, records::kHeaderSize>> shownHeader;
};
// The name a new template gets.
std::string TemplateName(storage::TdmData& ctx, int model, int kind);
// The stored header of a new template.
std::array<std::uint8_t, records::kHeaderSize> TemplateHeader(const TemplateRequest& request);
// Adds a template under the point; nullptr when `point` is no point. Throws vmx::Error when
// the model has no template of that kind.
TreeNode* AddTemplate(PlantTree& tree, TreeNode* point, const TemplateRequest& request);

// ---- State pictures ----
// The alarm worked out for a shown measurement (its bearing condition, its mask check): the node's
// state picture shows it at once, and the row keeps it unless the database is read-only. True
// when the node's state changed.
bool SetMeasurementAlarm(PlantTree& tree, std::int64_t measurementId, int alarm);
// A point with a linked mask shows the mask picture, otherwise its stored alarm state. True when
// the node's picture changed.
bool SetPointMasked(PlantTree& tree, std::int64_t pointId, bool masked);

// ---- Adding and renaming ----
using TemplateChooser = std::function<std::optional<TemplateRequest>()>;
// "Add" on the selected node: a new sibling named through the name dialog; on a measurement a
// template under its point (asked through `chooseTemplate`). Returns the new node.
TreeNode* AddNode(PlantTree& tree, app::Prompter& prompter, const TemplateChooser& chooseTemplate = {});
// Renames the selected node (a measurement only when it is a template). True when renamed.
bool RenameSelected(PlantTree& tree, app::Prompter& prompter);

// ---- Deleting, restoring, purging ----
// "Delete" on the working set: marks each node of the working level that is not yet marked.
// Returns the number of nodes marked.
int DeleteWorkingSet(PlantTree& tree);
// "Restore" on the working set; asks whether descendants are restored too. Returns the number
// of nodes unmarked.
int RestoreWorkingSet(PlantTree& tree, app::Prompter& prompter);
// "Remove deleted in whole database" / "... in selected nodes": asks, optionally backs up into a
// folder beside the database, purges and reloads the tree. True when purged.
bool PurgeDeletedNodes(PlantTree& tree, bool wholeDatabase, app::Prompter& prompter, app::ProgressSink& progress,
                       const LoadOptions& reload = {});
// The proposed backup folder: the database folder followed by ".dbk", then 1, 2, ... while
// such a folder exists.
std::filesystem::path PurgeBackupFolder(const std::filesystem::path& databaseFolder);

// ---- Clipboard, moving, copying ----
void CutSelected(PlantTree& tree);
void CopySelected(PlantTree& tree);
// Pastes the remembered node at the selected node. Returns the moved or new node.
TreeNode* Paste(PlantTree& tree, app::Prompter& prompter);

bool MoveNode(PlantTree& tree, TreeNode* source, TreeNode* destination);
enum class CopyMode { Ask, Replace };
// Copies `source` with its subtree under `destination`; returns the new (or replaced) node.
TreeNode* CopySubtree(PlantTree& tree, TreeNode* source, TreeNode* destination, CopyMode mode,
                      app::Prompter& prompter);
// Copies `source` of one tree under `destination` (nullptr for a plant) of another tree and
// its database, merging with namesakes. Returns the node in the target tree.
TreeNode* TransferSubtree(PlantTree& sourceTree, TreeNode* source, PlantTree& targetTree, TreeNode* destination);

// ---- Drag and drop ----
enum class DropAction { None, Transfer, CopyReplace, Move };
// Whether the node may be dropped on the target, and what happens then.
DropAction DropActionFor(const PlantTree& sourceTree, const TreeNode* dragged, const PlantTree& targetTree,
                         const TreeNode* target, bool ctrl);
// The destination parent of a drop: the target's parent at equal levels, else the target.
TreeNode* DropDestination(const TreeNode* dragged, TreeNode* target);
TreeNode* Drop(PlantTree& sourceTree, TreeNode* dragged, PlantTree& targetTree, TreeNode* target, bool ctrl,
               app::Prompter& prompter);

}  // namespace vmx::tree
