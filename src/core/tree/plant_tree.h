#pragma once
// The headless plant tree: nodes with their look, the selection, the checked set and the node
// waiting to be pasted. The GUI draws it; commands (tree_commands.h) and checking (checking.h)
// change it together with the database.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"
#include "storage/plant_rows.h"

namespace vmx::tree {

inline constexpr std::string_view kPlaceholderText = "----------";
using ::vmx::kLevelCount;
inline constexpr int kDeletedImageOffset = 30;
inline constexpr int kMaskedPointState = 8;

// Tree indexes: main, additional, device memory (1 is the template set, which has no tree).
inline constexpr int kMainTree = 0;
inline constexpr int kAdditionalTree = 2;
inline constexpr int kDeviceMemoryTree = 3;

enum class Overlay { None = -1, Checked = 0, PartlyChecked = 1, CheckedDeleted = 2, PartlyCheckedDeleted = 3 };

struct TreeNode {
    std::string text;
    int level = 0;
    std::int64_t id = 0;  // the row's ID; 0 for a placeholder
    bool placeholder = false;
    bool deleted = false;  // marked as deleted
    int state = -1;        // state picture; -1 none
    bool bold = false;     // a template
    bool cut = false;      // waiting to be pasted
    bool expanded = false;
    Overlay overlay = Overlay::None;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;

    // From slabs of nodes (node_pool.cpp), not one heap allocation each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    bool Checked() const { return overlay == Overlay::Checked || overlay == Overlay::CheckedDeleted; }
    // The level picture; +30 for a marked node that is not checked.
    int Image() const { return level + (deleted && !Checked() ? kDeletedImageOffset : 0); }
    storage::NodeKey Key() const { return {level, id}; }
    // Children that are real nodes.
    std::vector<TreeNode*> RealChildren() const;
};

enum class ClipMode { Move, Copy };

// What a command changed in how the tree shows, for whoever draws it.
struct TreeChange {
    enum class Kind {
        Looks,         // nodes look different (cut or copied)
        Checks,        // the checked set, and with it the nodes' looks
        Expansion,     // expanded flags of `node` and its subtree
        AllExpansion,  // every node expanded (`expanded`) or collapsed
    };
    Kind kind = Kind::Looks;
    const TreeNode* node = nullptr;
    bool expanded = false;
};
using TreeListener = std::function<void(const TreeChange&)>;

// Whether a row (with its subtree) stays out of the tree; filled by the tree filter.
using TreeFilter = std::function<bool(int level, const storage::PlantRow& row)>;

class PlantTree {
public:
    PlantTree(int index, storage::TdmData& context) : index_(index), context_(&context) {}
    PlantTree(const PlantTree&) = delete;
    PlantTree& operator=(const PlantTree&) = delete;

    int Index() const { return index_; }
    storage::TdmData& Context() const { return *context_; }

    // Settings that decide what is shown and typed.
    bool showDeleted = false;
    bool intNamesAllowed = true;
    TreeFilter filter;  // empty: every row passes

    const std::vector<std::unique_ptr<TreeNode>>& Roots() const { return roots_; }
    TreeNode* Selected() const { return selected_; }
    void Select(TreeNode* node) { selected_ = node; }

    // Empties the tree (selection, checked set and clipboard go with it).
    void Clear();
    // Appends a node as the last child of `parent` (nullptr: the last root); a placeholder
    // beside it is removed.
    TreeNode* Append(TreeNode* parent, std::unique_ptr<TreeNode> node);
    // Removes a node with its subtree; everything that referred to it forgets it.
    void Remove(TreeNode* node);
    // Moves a node to the end of another parent's children.
    void MoveTo(TreeNode* node, TreeNode* newParent);
    // A parent of level 0 to 2 without children gets a placeholder; a placeholder beside a real
    // child goes. nullptr: the roots (an empty tree shows one placeholder root).
    void RefreshPlaceholders(TreeNode* parent);
    std::vector<std::unique_ptr<TreeNode>>& ChildrenOf(TreeNode* parent);

    // The node of (level, id) by walking the tree.
    TreeNode* Find(int level, std::int64_t id) const;
    // Depth-first, parents before children.
    void ForEach(const std::function<void(TreeNode&)>& f) const;
    std::size_t NodeCount() const;

    // The checked set, in the order of checking; all at the check level.
    std::vector<TreeNode*> checked;
    TreeNode* anchor = nullptr;
    int CheckLevel() const { return checked.empty() ? -1 : checked.front()->level; }

    // The node remembered by Cut or Copy.
    TreeNode* remembered = nullptr;
    ClipMode clipMode = ClipMode::Copy;

    // Checking, cut and copy and expanding (checking.h, tree_commands.h) announce what they
    // changed to every listener, so whoever draws the tree follows without being told by the
    // caller. Commands that change rows leave the redrawing to their caller, which resyncs.
    void Listen(TreeListener listener) { listeners_.push_back(std::move(listener)); }
    void Announce(const TreeChange& change) const;

private:
    void Forget(TreeNode* node);

    int index_;
    storage::TdmData* context_;
    std::vector<std::unique_ptr<TreeNode>> roots_;
    TreeNode* selected_ = nullptr;
    std::vector<TreeListener> listeners_;
};

// `node` and its ancestors that are not checked themselves look "partly checked" exactly while a
// checked node lies below them; called wherever the nodes below them change.
void RefreshPartlyChecked(TreeNode* node);

std::unique_ptr<TreeNode> MakePlaceholder(int level);
// A node with the look of a row of its level.
std::unique_ptr<TreeNode> MakeNode(int level, const storage::PlantRow& row);

}  // namespace vmx::tree
