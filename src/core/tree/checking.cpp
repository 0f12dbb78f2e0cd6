/*
 * Turns an action on a node of any level into changes of tree.checked, a list kept to one level,
 * that of its first entry. CheckNode and UncheckNode map the given node to its ancestor or
 * descendants at that level; CheckExact and UncheckExact then change the list, the node's overlay
 * and the look of the nodes above together. ToggleCheck, CheckRange, UnselectAll and SelectLevels
 * announce once the list is done, while CheckNode and UncheckNode leave that to their caller.
 * BuildWorkingSet widens the list, or else the selection, into nodes per level.
 */
#include "tree/checking.h"

#include <algorithm>
#include <unordered_set>

#include "app/texts.h"
#include "base/plant_levels.h"

namespace vmx::tree {

namespace {

TreeNode* AncestorAt(TreeNode* node, int level) {
    while (node != nullptr && node->level > level) node = node->parent;
    return node != nullptr && node->level == level ? node : nullptr;
}

// Appends matches in tree order and does not look below a match. `node` itself is not added.
void DescendantsAt(TreeNode* node, int level, std::vector<TreeNode*>& out) {
    for (auto& c : node->children) {
        if (c->placeholder) continue;
        if (c->level == level) {
            out.push_back(c.get());
        } else if (c->level < level) {
            DescendantsAt(c.get(), level, out);
        }
    }
}

bool InSet(const PlantTree& tree, const TreeNode* node) {
    return std::find(tree.checked.begin(), tree.checked.end(), node) != tree.checked.end();
}

void CheckExact(PlantTree& tree, TreeNode* node) {
    // Keeps the list free of duplicates: CheckedLabel counts its entries, and UncheckExact erases
    // only the first match, so a second entry would stay checked.
    if (InSet(tree, node)) return;
    tree.checked.push_back(node);
    node->overlay = node->deleted ? Overlay::CheckedDeleted : Overlay::Checked;
    RefreshPartlyChecked(node->parent);
}

void UncheckExact(PlantTree& tree, TreeNode* node) {
    auto it = std::find(tree.checked.begin(), tree.checked.end(), node);
    if (it == tree.checked.end()) return;
    tree.checked.erase(it);
    node->overlay = Overlay::None;
    RefreshPartlyChecked(node->parent);
}

void CollectLevel(const std::vector<std::unique_ptr<TreeNode>>& list, int level, std::vector<TreeNode*>& out) {
    for (const auto& n : list) {
        if (n->placeholder) continue;
        if (n->level == level) {
            out.push_back(n.get());
        } else if (n->level < level) {
            CollectLevel(n->children, level, out);
        }
    }
}

}  // namespace

bool CountsAsChecked(const PlantTree& tree, const TreeNode* node) {
    if (node == nullptr || node->placeholder) return false;
    if (InSet(tree, node)) return true;
    const int level = tree.CheckLevel();
    if (level < 0) return false;
    if (node->level > level) {
        const TreeNode* a = AncestorAt(const_cast<TreeNode*>(node), level);
        return a != nullptr && InSet(tree, a);
    }
    // A shallower node counts as soon as one descendant is in the list. At check level 2, a
    // workshop with one of three routes checked counts, so ToggleCheck clears that route instead
    // of adding the other two.
    if (node->level < level) {
        std::vector<TreeNode*> d;
        DescendantsAt(const_cast<TreeNode*>(node), level, d);
        return std::any_of(d.begin(), d.end(), [&](TreeNode* n) { return InSet(tree, n); });
    }
    return false;
}

void CheckNode(PlantTree& tree, TreeNode* node) {
    if (node == nullptr || node->placeholder) return;
    const int level = tree.CheckLevel();
    // An empty list has level -1, so the first node checked goes in as it is and fixes the level
    // for those that follow.
    if (level < 0 || node->level == level) {
        CheckExact(tree, node);
    } else if (node->level > level) {
        // Several nodes can share this ancestor: checking two points of one route at check level 2
        // adds the route once.
        if (TreeNode* a = AncestorAt(node, level)) CheckExact(tree, a);
    } else {
        std::vector<TreeNode*> d;
        DescendantsAt(node, level, d);
        for (TreeNode* n : d) CheckExact(tree, n);
    }
}

void UncheckNode(PlantTree& tree, TreeNode* node) {
    if (node == nullptr || node->placeholder) return;
    // Read once before unchecking: when the last entry goes, CheckLevel() falls back to -1.
    const int level = tree.CheckLevel();
    if (level < 0) return;
    if (node->level == level) {
        UncheckExact(tree, node);
    } else if (node->level > level) {
        if (TreeNode* a = AncestorAt(node, level)) UncheckExact(tree, a);
    } else {
        std::vector<TreeNode*> d;
        DescendantsAt(node, level, d);
        for (TreeNode* n : d) UncheckExact(tree, n);
    }
}

std::vector<TreeNode*> NodesOfLevel(const PlantTree& tree, int level) {
    std::vector<TreeNode*> out;
    CollectLevel(tree.Roots(), level, out);
    return out;
}

void ToggleCheck(PlantTree& tree, TreeNode* node) {
    if (node == nullptr || node->placeholder) return;
    if (CountsAsChecked(tree, node)) {
        UncheckNode(tree, node);
    } else {
        CheckNode(tree, node);
    }
    // The next node is sought at the node's own level, not the check level, and may lie under
    // another parent. On the last node of the level the selection stays.
    const std::vector<TreeNode*> same = NodesOfLevel(tree, node->level);
    auto it = std::find(same.begin(), same.end(), node);
    if (it != same.end() && std::next(it) != same.end()) {
        TreeNode* next = *std::next(it);
        if (next->parent != nullptr) next->parent->expanded = true;
        tree.Select(next);
    }
    tree.Announce({TreeChange::Kind::Checks});
}

void CheckRange(PlantTree& tree, TreeNode* from, TreeNode* to, bool check) {
    if (from == nullptr || to == nullptr || from->level != to->level || from->placeholder || to->placeholder) return;
    const std::vector<TreeNode*> same = NodesOfLevel(tree, from->level);
    auto a = std::find(same.begin(), same.end(), from);
    auto b = std::find(same.begin(), same.end(), to);
    if (a == same.end() || b == same.end()) return;
    // The ends may come in either order; the loop needs the earlier one first and includes both.
    if (a > b) std::swap(a, b);
    for (auto it = a; it <= b; ++it) {
        if (check) {
            CheckNode(tree, *it);
        } else {
            UncheckNode(tree, *it);
        }
    }
    tree.Announce({TreeChange::Kind::Checks});
}

// Goes through UncheckExact so that the overlays of the nodes and their ancestors are reset too.
// Clearing the list directly would leave them looking checked.
void UnselectAll(PlantTree& tree) {
    while (!tree.checked.empty()) UncheckExact(tree, tree.checked.back());
    tree.Announce({TreeChange::Kind::Checks});
}

void SelectLevels(PlantTree& tree, TreeNode* node) {
    if (node == nullptr || node->placeholder || node->level < kLevelWorkshop) return;
    auto checkClimbing = [&](TreeNode* n) {
        CheckNode(tree, n);
        for (TreeNode* a = n->parent; a != nullptr && !CountsAsChecked(tree, a); a = a->parent) CheckNode(tree, a);
    };
    // Only a measurement is toggled; a node of another level is checked, never unchecked.
    if (node->level == kLevelMeasurement) {
        if (CountsAsChecked(tree, node)) {
            UncheckNode(tree, node);
        } else {
            checkClimbing(node);
        }
    } else if (node->level == kLevelWorkshop) {
        // The workshop itself is not added. On an empty list, three routes give three entries at
        // level 2, and the workshop shows as partly checked.
        for (TreeNode* route : node->RealChildren()) checkClimbing(route);
    } else {
        checkClimbing(node);
    }
    Expand(tree, node);
    tree.Announce({TreeChange::Kind::Checks});
}

std::string CheckedLabel(const PlantTree& tree) {
    if (tree.checked.empty()) return {};
    return app::Tr("strNodesSelected") + " " + std::to_string(tree.checked.size());
}

WorkingSet BuildWorkingSet(const PlantTree& tree) {
    WorkingSet set;
    std::array<std::unordered_set<const TreeNode*>, kLevelCount> seen;
    auto add = [&](TreeNode* n) {
        if (n->placeholder || n->level < 0 || n->level >= kLevelCount) return;
        // The insert tells whether the node is new, so one reached from two sources is listed
        // once: two checked points of one route give that route one entry.
        if (seen[static_cast<std::size_t>(n->level)].insert(n).second) set[static_cast<std::size_t>(n->level)].push_back(n);
    };
    std::vector<TreeNode*> sources = tree.checked;
    if (sources.empty() && tree.Selected() != nullptr && !tree.Selected()->placeholder) sources.push_back(tree.Selected());
    for (TreeNode* s : sources) {
        add(s);
        for (TreeNode* a = s->parent; a != nullptr; a = a->parent) add(a);
        // The stack takes the last child first, so a level's list need not follow tree order: for
        // points A and B of a route, B's measurements come before A's.
        std::vector<TreeNode*> stack{s};
        while (!stack.empty()) {
            TreeNode* n = stack.back();
            stack.pop_back();
            for (auto& c : n->children) {
                add(c.get());
                stack.push_back(c.get());
            }
        }
    }
    return set;
}

std::optional<int> WorkingLevel(const PlantTree& tree) {
    if (tree.CheckLevel() >= 0) return tree.CheckLevel();
    if (tree.Selected() != nullptr && !tree.Selected()->placeholder) return tree.Selected()->level;
    return std::nullopt;
}

namespace {

void SetExpandedBelow(TreeNode* node, bool expanded) {
    node->expanded = expanded;
    for (auto& c : node->children) SetExpandedBelow(c.get(), expanded);
}

void SetAllExpanded(PlantTree& tree, bool expanded) {
    tree.ForEach([expanded](TreeNode& n) { n.expanded = expanded; });
    tree.Announce({TreeChange::Kind::AllExpansion, nullptr, expanded});
}

}  // namespace

void Expand(PlantTree& tree, TreeNode* node) {
    if (node == nullptr) return;
    SetExpandedBelow(node, true);
    tree.Announce({TreeChange::Kind::Expansion, node});
}

void Collapse(PlantTree& tree, TreeNode* node) {
    if (node == nullptr) return;
    SetExpandedBelow(node, false);
    tree.Announce({TreeChange::Kind::Expansion, node});
}

void CollapseLevel(PlantTree& tree, int level) {
    tree.ForEach([&](TreeNode& n) {
        // Nodes already collapsed cause no announcement. A listener must not remove nodes here, as
        // ForEach is still walking the tree.
        if (n.level != level || !n.expanded) return;
        n.expanded = false;
        tree.Announce({TreeChange::Kind::Expansion, &n});
    });
}

void ExpandAll(PlantTree& tree) { SetAllExpanded(tree, true); }

void CollapseAll(PlantTree& tree) { SetAllExpanded(tree, false); }

}  // namespace vmx::tree
