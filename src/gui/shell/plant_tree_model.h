#pragma once
// A Qt item model over a headless plant tree. It copies nothing: an index points at its
// TreeNode, rows are the node's children, and the view asks only for what it shows, so a tree
// of a million measurements costs the view no more than the rows on screen.
//
// Tree commands change the TreeNode structure directly; the window brackets them with
// BeginCommand/EndCommand so that the view never reads a node that a command removed.
#include <QAbstractItemModel>
#include <QHash>

#include "tree/plant_tree.h"

namespace vmx::gui {

class PlantTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Marks a node in drags between views of this program.
    static constexpr const char* kNodeMimeType = "application/x-velmorix-node";

    explicit PlantTreeModel(vmx::tree::PlantTree& tree, QObject* parent = nullptr);

    vmx::tree::PlantTree& Tree() const { return tree_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;

    vmx::tree::TreeNode* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const vmx::tree::TreeNode* node) const;

    // The structure is about to change / has changed under the model.
    void BeginCommand();
    void EndCommand();
    // Only looks changed (checks, cut look, state pictures, names): repaint without a reset.
    void RefreshLooks();

signals:
    // Emitted by RefreshLooks so views can repaint what they show.
    void looksChanged();

private:
    int RowOf(const vmx::tree::TreeNode* node) const;

    vmx::tree::PlantTree& tree_;
    bool resetting_ = false;
    // Last known row of a node among its siblings; checked before use, so a stale entry only
    // costs a search.
    mutable QHash<const vmx::tree::TreeNode*, int> rowHint_;
};

}  // namespace vmx::gui
