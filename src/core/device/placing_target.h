#pragma once
// Where "Place data here" starts from and what a placing did. The selected node of the target
// tree gives default names to the levels the instrument's data leaves without one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/dm_data.h"
#include "storage/plant_rows.h"

namespace vmx::tree {
struct TreeNode;
}

namespace vmx::device {

// The text a tree shows for a level without nodes; never a default name.
inline constexpr std::string_view kPlaceholderName = "----------";

// The selected node: its level (-1 nothing selected) and the names of the node and its
// ancestors, plant first (names[0..level]). A placeholder keeps its text as its name.
struct PlacingSelection {
    int level = -1;
    std::array<std::string, storage::kLevelCount> names;

    // The name at a level at or above the selected node; "" when absent or a placeholder.
    std::string NameAt(int lvl) const;
    // Defaults of a memory image: plant and workshop, from the selected node up.
    std::string DefaultPlant() const { return NameAt(0); }
    std::string DefaultWorkshop() const { return NameAt(1); }
    // Defaults of files: levels above the selected node only (a point gives plant, workshop
    // and route; a plant gives none).
    std::array<std::string, 4> FileDefaults() const;
};

// From a node of a loaded tree (nullptr: nothing selected).
PlacingSelection SelectionFromTree(const tree::TreeNode* node);
// From a row of the database and its ancestors; nothing selected when the row does not exist.
PlacingSelection SelectionFromDatabase(storage::TdmData& ctx, const storage::NodeKey& key);
// What the tree shows first when nothing is selected: the first plant, or the placeholder of an
// empty tree.
PlacingSelection FirstNodeSelection(storage::TdmData& ctx);

struct PlacingResult {
    int measurementsAdded = 0;     // new rows, Create answers included
    int measurementsReplaced = 0;
    int measurementsSkipped = 0;   // existing names (image) or Skip answers (files)
    int nodesCreated = 0;          // plants, workshops, routes and points
    int filesSkipped = 0;          // entries that were not loaded or gave no record
    int filesRead = 0;             // files (of every kind) that could be read
    bool cancelled = false;        // Cancel in the collision dialog: nothing was written
    bool placed = false;           // the target was open and something was attempted

    PlacingResult& operator+=(const PlacingResult& other);
};

}  // namespace vmx::device
