#pragma once
// The view of one plant tree: keeps the nodes' expanded flags and the tree's selection in step
// with the screen, checks nodes with Ctrl+click, Shift+click, Space and Ins, and drags nodes
// within and between the trees of the window.
#include <QTreeView>

#include "shell/plant_tree_model.h"

namespace vmx::gui {

class PlantTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit PlantTreeView(PlantTreeModel* model, QWidget* parent = nullptr);

    PlantTreeModel* TreeModel() const { return model_; }
    vmx::tree::PlantTree& Tree() const { return model_->Tree(); }
    vmx::tree::TreeNode* CurrentNode() const;

    // While busy, a command is changing the nodes: the view neither paints nor takes input.
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }
    // After a command: expands the nodes flagged expanded and selects the tree's selected node.
    void SyncFromTree();
    // Selects the tree's selected node on screen (scrolls to it).
    void ShowTreeSelection();
    // Expands or collapses on screen what the node's subtree has flagged.
    void ApplyExpansion(const vmx::tree::TreeNode* node);

    // The node being dragged, with the view it comes from (nullptr when no drag runs).
    static PlantTreeView* DragSource();
    static vmx::tree::TreeNode* DraggedNode();

signals:
    void nodeActivated(vmx::tree::TreeNode* node);  // Enter (without Alt) or double-click
    void nodeDropped(PlantTreeView* source, vmx::tree::TreeNode* dragged, vmx::tree::TreeNode* target, bool ctrl);
    void pressed();                                  // a mouse-down: this tree becomes current
    void contextMenuWanted(const QPoint& globalPos);
    void modifierPressed();                          // Shift or Ctrl went down: anchors follow the selection
    void expandAllWanted(bool expand);               // Ctrl with the keypad plus / minus

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The drop the event would make; None when it is refused.
    int DropActionAt(QDropEvent* event, vmx::tree::TreeNode** target) const;

    PlantTreeModel* model_;
    bool busy_ = false;
};

}  // namespace vmx::gui
