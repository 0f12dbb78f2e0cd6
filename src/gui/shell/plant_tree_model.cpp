/*
 * Answers the queries of Qt's item views directly from the nodes of a PlantTree. An index carries
 * a raw TreeNode pointer: index() puts it in, NodeAt() reads it back, and parent() and IndexOf()
 * go through RowOf() to find a node's place among its siblings. Because those pointers dangle once
 * a node is deleted, structural changes belong between BeginCommand() and EndCommand();
 * RefreshLooks() is enough when no row moves.
 */
#include "shell/plant_tree_model.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

#include "base/plant_levels.h"
#include "shell/tree_icons.h"

namespace vmx::gui {

using tree::TreeNode;

PlantTreeModel::PlantTreeModel(tree::PlantTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {}

TreeNode* PlantTreeModel::NodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex PlantTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // An invalid parent becomes a null node, which stands for the top level, so ChildrenOf() is
    // relied on to give the roots for it.
    const auto& list = tree_.ChildrenOf(NodeAt(parent));
    if (static_cast<std::size_t>(row) >= list.size()) return {};
    return createIndex(row, 0, list[static_cast<std::size_t>(row)].get());
}

int PlantTreeModel::RowOf(const TreeNode* node) const {
    const auto& list = tree_.ChildrenOf(node->parent);
    // A hint counts only if the node still sits at that row. If it says 3 and an earlier sibling
    // has gone, list[3] is another node or past the end, so the scan finds 2 and overwrites the
    // hint.
    auto hint = rowHint_.constFind(node);
    if (hint != rowHint_.constEnd()) {
        const auto r = static_cast<std::size_t>(hint.value());
        if (r < list.size() && list[r].get() == node) return hint.value();
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == node) {
            rowHint_.insert(node, static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    // The node is not in its parent's list; callers turn this into an invalid index.
    return -1;
}

QModelIndex PlantTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = NodeAt(child);
    if (node == nullptr || node->parent == nullptr) return {};
    // The row in a parent index is the parent's place among its own siblings, not the child's row.
    const int row = RowOf(node->parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, node->parent);
}

QModelIndex PlantTreeModel::IndexOf(const TreeNode* node) const {
    if (node == nullptr) return {};
    const int row = RowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TreeNode*>(node));
}

int PlantTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(tree_.ChildrenOf(NodeAt(parent)).size());
}

bool PlantTreeModel::hasChildren(const QModelIndex& parent) const {
    return !tree_.ChildrenOf(NodeAt(parent)).empty();
}

int PlantTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant PlantTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = NodeAt(index);
    if (node == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(node->text);
        case Qt::ToolTipRole:
            // A narrow panel cuts names; the full name tells apart nodes that differ only at the
            // end (the channel of a two-channel spectrum).
            if (node->placeholder) return {};
            return QString::fromStdString(node->text);
        case Qt::DecorationRole:
            return TreeIcons::Instance().NodePicture(*node);
        case Qt::FontRole:
            if (node->bold) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if (node->cut || node->placeholder) return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
            return {};
        default:
            return {};
    }
}

Qt::ItemFlags PlantTreeModel::flags(const QModelIndex& index) const {
    const TreeNode* node = NodeAt(index);
    // The empty area below the rows has no node but must still take drops; whether one is allowed
    // there is settled by the view.
    if (node == nullptr) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!node->placeholder) f |= Qt::ItemIsDragEnabled;
    // Measurements and placeholders stay leaves. Saying so keeps the view from recording each of
    // them as expanded on "expand all", which would cost a persistent index per measurement.
    if (node->placeholder || node->level == kLevelMeasurement) f |= Qt::ItemNeverHasChildren;
    return f;
}

Qt::DropActions PlantTreeModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }
Qt::DropActions PlantTreeModel::supportedDragActions() const { return Qt::MoveAction | Qt::CopyAction; }
QStringList PlantTreeModel::mimeTypes() const { return {QString::fromLatin1(kNodeMimeType)}; }

void PlantTreeModel::BeginCommand() {
    // Calls are not counted: a repeated BeginCommand() is ignored and the first EndCommand() ends
    // the reset, which keeps Qt's begin and end calls paired.
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

void PlantTreeModel::EndCommand() {
    if (!resetting_) return;
    // The keys are node addresses, and the command may have deleted some of those nodes. Views
    // query the model again as soon as the reset ends, so the hints go first.
    rowHint_.clear();
    endResetModel();
    resetting_ = false;
}

void PlantTreeModel::RefreshLooks() { emit looksChanged(); }

}  // namespace vmx::gui
