#pragma once
// Checking nodes for group commands, the working set built from them, and expanding.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tree/plant_tree.h"

namespace vmx::tree {

// Checked itself, under a checked ancestor at the check level, or (shallower) over a checked
// descendant at the check level.
bool CountsAsChecked(const PlantTree& tree, const TreeNode* node);
// Checks the node, or (at another level than the check level) its ancestor at the check level
// or every descendant at that level. Placeholders are ignored.
void CheckNode(PlantTree& tree, TreeNode* node);
void UncheckNode(PlantTree& tree, TreeNode* node);
// Space / Ctrl+click: unchecks a node that counts as checked, else checks it, then moves the
// selection to the next node of the same level (expanding its parent).
void ToggleCheck(PlantTree& tree, TreeNode* node);
// Shift+click: every node of the level from `from` to `to` in tree order, when both are on the
// same level.
void CheckRange(PlantTree& tree, TreeNode* from, TreeNode* to, bool check);
// "Unselect all": last checked first.
void UnselectAll(PlantTree& tree);
// "Select levels" on a node at level 1 or deeper.
void SelectLevels(PlantTree& tree, TreeNode* node);
// "Nodes selected:" and the count; empty when nothing is checked.
std::string CheckedLabel(const PlantTree& tree);
// Nodes of a level in tree order.
std::vector<TreeNode*> NodesOfLevel(const PlantTree& tree, int level);

// Five node lists, one per level.
using WorkingSet = std::array<std::vector<TreeNode*>, kLevelCount>;
WorkingSet BuildWorkingSet(const PlantTree& tree);
// The check level, else the selected node's level, else none.
std::optional<int> WorkingLevel(const PlantTree& tree);

void Expand(PlantTree& tree, TreeNode* node);    // the node and all its descendants
void Collapse(PlantTree& tree, TreeNode* node);  // the node and all its descendants
// Collapses each expanded node of `level` itself; the flags below stay as they are.
void CollapseLevel(PlantTree& tree, int level);
void ExpandAll(PlantTree& tree);
void CollapseAll(PlantTree& tree);

}  // namespace vmx::tree
