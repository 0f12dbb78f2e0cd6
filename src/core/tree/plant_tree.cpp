/*
 * Owns the nodes through the child lists and keeps the look of parents in step with what lies
 * below them. The selection, anchor, remembered node and checked list point into the tree without
 * owning, so Forget runs on a node before it is freed, and Clear resets them all. Remove and
 * MoveTo refresh the partly checked look, but a parent they empty gets its placeholder only from a
 * call to RefreshPlaceholders.
 */
#include "tree/plant_tree.h"
#include "base/plant_levels.h"

#include <algorithm>

namespace vmx::tree {

std::vector<TreeNode*> TreeNode::RealChildren() const {
    std::vector<TreeNode*> out;
    for (const auto& c : children) {
        if (!c->placeholder) out.push_back(c.get());
    }
    return out;
}

std::unique_ptr<TreeNode> MakePlaceholder(int level) {
    auto n = std::make_unique<TreeNode>();
    n->text = std::string(kPlaceholderText);
    n->level = level;
    n->placeholder = true;
    return n;
}

std::unique_ptr<TreeNode> MakeNode(int level, const storage::PlantRow& row) {
    auto n = std::make_unique<TreeNode>();
    n->text = row.name;
    n->level = level;
    n->id = row.id;
    n->deleted = row.deleted;
    // A masked point shows the mask state even when it has an alarm. Levels other than point and
    // measurement keep state -1.
    if (level == kLevelPoint) n->state = row.hasMask ? kMaskedPointState : row.alarm;
    if (level == kLevelMeasurement) {
        n->state = row.alarm;
        n->bold = row.isTemplate;
    }
    return n;
}

void PlantTree::Announce(const TreeChange& change) const {
    // A listener must not call Listen(): growing the vector would break this loop.
    for (const TreeListener& listener : listeners_) listener(change);
}

void PlantTree::Clear() {
    roots_.clear();
    selected_ = nullptr;
    checked.clear();
    anchor = nullptr;
    remembered = nullptr;
}

std::vector<std::unique_ptr<TreeNode>>& PlantTree::ChildrenOf(TreeNode* parent) {
    return parent != nullptr ? parent->children : roots_;
}

TreeNode* PlantTree::Append(TreeNode* parent, std::unique_ptr<TreeNode> node) {
    auto& list = ChildrenOf(parent);
    if (!node->placeholder) {
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->placeholder) {
                Forget(it->get());
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    node->parent = parent;
    list.push_back(std::move(node));
    return list.back().get();
}

void PlantTree::Forget(TreeNode* node) {
    // Walks the whole subtree, because freeing a node frees everything below it too.
    std::vector<TreeNode*> stack{node};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        if (selected_ == n) selected_ = nullptr;
        if (anchor == n) anchor = nullptr;
        if (remembered == n) remembered = nullptr;
        checked.erase(std::remove(checked.begin(), checked.end(), n), checked.end());
        for (auto& c : n->children) stack.push_back(c.get());
    }
}

void PlantTree::Remove(TreeNode* node) {
    if (node == nullptr) return;
    Forget(node);
    // Read before the erase below frees `node`.
    TreeNode* parent = node->parent;
    auto& list = ChildrenOf(parent);
    list.erase(std::remove_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; }),
               list.end());
    RefreshPartlyChecked(parent);
}

void PlantTree::MoveTo(TreeNode* node, TreeNode* newParent) {
    auto& from = ChildrenOf(node->parent);
    auto it = std::find_if(from.begin(), from.end(), [node](const auto& p) { return p.get() == node; });
    if (it == from.end()) return;
    // Ownership is held here between the two lists, so the node is not freed and pointers to it
    // stay valid. Levels are not changed, and newParent must not lie inside the moved subtree,
    // which would then own itself.
    std::unique_ptr<TreeNode> owned = std::move(*it);
    TreeNode* oldParent = node->parent;
    from.erase(it);
    Append(newParent, std::move(owned));
    RefreshPartlyChecked(oldParent);
    RefreshPartlyChecked(newParent);
}

void RefreshPartlyChecked(TreeNode* node) {
    // Looks only at direct children, so their overlays must be right first; a partly checked child
    // marks its own parent in turn. A checked node keeps its look, but the climb goes on above it.
    // With two checked points on a route, unchecking one leaves the route partly checked.
    for (TreeNode* p = node; p != nullptr; p = p->parent) {
        if (p->Checked()) continue;
        const bool any = std::any_of(p->children.begin(), p->children.end(),
                                     [](const auto& c) { return c->overlay != Overlay::None; });
        p->overlay = !any ? Overlay::None : p->deleted ? Overlay::PartlyCheckedDeleted : Overlay::PartlyChecked;
    }
}

void PlantTree::RefreshPlaceholders(TreeNode* parent) {
    auto& list = ChildrenOf(parent);
    const bool anyReal = std::any_of(list.begin(), list.end(), [](const auto& c) { return !c->placeholder; });
    if (anyReal) {
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->placeholder) {
                Forget(it->get());
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    const int level = parent != nullptr ? parent->level + 1 : 0;
    // Points show no placeholder under them.
    if (parent != nullptr && parent->level > kLevelRoute) return;
    if (list.empty()) {
        auto p = MakePlaceholder(level);
        p->parent = parent;
        list.push_back(std::move(p));
    }
}

TreeNode* PlantTree::Find(int level, std::int64_t id) const {
    TreeNode* found = nullptr;
    std::vector<TreeNode*> stack;
    for (const auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty() && found == nullptr) {
        TreeNode* n = stack.back();
        stack.pop_back();
        if (n->level == level && n->id == id && !n->placeholder) {
            found = n;
        } else if (n->level < level) {
            // Only nodes shallower than the wanted level are opened, so a search for a route never
            // visits points.
            for (auto& c : n->children) stack.push_back(c.get());
        }
    }
    return found;
}

void PlantTree::ForEach(const std::function<void(TreeNode&)>& f) const {
    std::vector<TreeNode*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        f(*n);
        // Pushed in reverse so that the first child is popped first. The stack holds raw pointers,
        // so `f` must not remove nodes still waiting on it.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
}

std::size_t PlantTree::NodeCount() const {
    std::size_t n = 0;
    // Placeholders are counted too, so an empty tree with its placeholder root gives 1.
    ForEach([&n](TreeNode&) { ++n; });
    return n;
}

}  // namespace vmx::tree
