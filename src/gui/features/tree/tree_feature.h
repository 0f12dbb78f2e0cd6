#pragma once
// The commands on the plant trees: add (also from a template), rename, delete, restore, cut,
// copy, paste and drag and drop, checking, expanding, choosing the database folder (recent
// folders, and the offer when the main database cannot be used), refreshing, removing deleted
// nodes, opening a node and its properties. They act on the workbench's current tree.
#include <functional>
#include <optional>
#include <vector>

#include "shell/feature.h"
#include "tree/tree_commands.h"

namespace vmx::gui {

class TreeFeature : public Feature {
    Q_OBJECT
public:
    explicit TreeFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Carries out a drop as the views do.
    void Drop(PlantTreeView* source, vmx::tree::TreeNode* dragged, PlantTreeView* target, vmx::tree::TreeNode* onto,
              bool ctrl);
    void ExpandAll(bool expand);

private:
    QAction* Make(const char* name, const QKeySequence& key, void (TreeFeature::*handler)());
    // Runs a command that changes the nodes of the current tree (and of `also`); the current
    // tree's selected node is shown afterwards.
    void RunOnTrees(const std::function<void()>& body, std::vector<Workbench::Slot> also = {});
    std::optional<vmx::tree::TemplateRequest> ChooseTemplate();
    void UpdateRecentMenu();
    void OfferDatabaseFolder();

    void Add();
    void AddTemplate();
    void Rename();
    void Delete();
    void Restore();
    void Cut();
    void Copy();
    void Paste();
    void ToggleCheck();
    void SelectLevels();
    void UnselectAll();
    void Expand();
    void Collapse();
    void Refresh();
    void RemoveDeleted(bool wholeDatabase);
    void Open();
    void Properties();
    // "Show deleted nodes": the ShowDeleted setting, stored, and the trees loaded again by it.
    void SetShowDeleted(bool on);

    QMenu* recentMenu_ = nullptr;
    QMenu* removeDeletedMenu_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* removeDeletedAll_ = nullptr;
    QAction* removeDeletedSelected_ = nullptr;
    QAction* add_ = nullptr;
    QAction* addTemplate_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* restore_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* toggleCheck_ = nullptr;
    QAction* selectLevels_ = nullptr;
    QAction* unselectAll_ = nullptr;
    QAction* expand_ = nullptr;
    QAction* collapse_ = nullptr;
    QAction* expandAll_ = nullptr;
    QAction* collapseAll_ = nullptr;
    QAction* open_ = nullptr;
    QAction* properties_ = nullptr;
    QAction* showDeleted_ = nullptr;
};

}  // namespace vmx::gui
