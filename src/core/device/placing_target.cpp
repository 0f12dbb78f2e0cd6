/*
 * Describes the selected plant-tree node by the names of itself and its ancestors, indexed by
 * level, and adds up the results of placings. A selection can come from a loaded tree, from
 * database rows followed upwards, or from the first plant. Names are read back through NameAt,
 * which turns a placeholder or an absent level into an empty string.
 */
#include "device/placing_target.h"

#include "tree/plant_tree.h"

namespace vmx::device {

std::string PlacingSelection::NameAt(int lvl) const {
    if (lvl < 0 || lvl > level || lvl >= storage::kLevelCount) return {};
    const std::string& name = names[static_cast<std::size_t>(lvl)];
    return name == kPlaceholderName ? std::string() : name;
}

std::array<std::string, 4> PlacingSelection::FileDefaults() const {
    std::array<std::string, 4> out;
    // The selected level itself is left out: a node at level 2 fills slots 0 and 1, and deeper
    // nodes stop at slot 3.
    for (int lvl = 0; lvl < 4 && lvl < level; ++lvl) out[static_cast<std::size_t>(lvl)] = NameAt(lvl);
    return out;
}

PlacingSelection SelectionFromTree(const tree::TreeNode* node) {
    PlacingSelection s;
    if (node == nullptr || node->level < 0 || node->level >= storage::kLevelCount) return s;
    s.level = node->level;
    for (const tree::TreeNode* n = node; n != nullptr; n = n->parent) {
        // Each name is stored by the ancestor's own level, not by the steps climbed, so a level
        // missing from the chain leaves its slot empty.
        if (n->level >= 0 && n->level <= s.level) s.names[static_cast<std::size_t>(n->level)] = n->text;
    }
    return s;
}

PlacingSelection SelectionFromDatabase(storage::TdmData& ctx, const storage::NodeKey& key) {
    PlacingSelection s;
    if (key.level < 0 || key.level >= storage::kLevelCount) return s;
    std::int64_t id = key.id;
    for (int lvl = key.level; lvl >= 0; --lvl) {
        const auto row = storage::ReadNodeRow(ctx, lvl, id);
        if (!row) {
            // A broken chain: the node still counts as selected, its missing ancestors as absent.
            if (lvl == key.level) return PlacingSelection{};
            break;
        }
        s.names[static_cast<std::size_t>(lvl)] = row->name;
        // The parent's id, which the next pass looks up one level higher.
        id = row->pid;
    }
    s.level = key.level;
    return s;
}

PlacingSelection FirstNodeSelection(storage::TdmData& ctx) {
    PlacingSelection s;
    s.level = 0;
    const auto plants = storage::ReadChildRows(ctx, 0, 0);
    // Level 0 counts as selected even in an empty tree; NameAt then gives an empty name for the
    // placeholder.
    s.names[0] = plants.empty() ? std::string(kPlaceholderName) : plants.front().name;
    return s;
}

PlacingResult& PlacingResult::operator+=(const PlacingResult& other) {
    measurementsAdded += other.measurementsAdded;
    measurementsReplaced += other.measurementsReplaced;
    measurementsSkipped += other.measurementsSkipped;
    nodesCreated += other.nodesCreated;
    filesSkipped += other.filesSkipped;
    filesRead += other.filesRead;
    // One cancelled placing marks the whole sum as cancelled, and one attempt marks it as placed.
    cancelled = cancelled || other.cancelled;
    placed = placed || other.placed;
    return *this;
}

}  // namespace vmx::device
