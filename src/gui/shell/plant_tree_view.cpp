/*
 * Displays a PlantTreeModel and turns mouse, keyboard and drag input into check changes or
 * signals. Checks are applied to the tree here, while activation, the context menu, expand-all and
 * drops are only announced for others to carry out. Expansion is kept both in the nodes and in the
 * widget: the expanded and collapsed signals write it to the nodes, and SyncFromTree() brings
 * expansion and selection from the tree back to the widget. A drag shares its source view and node
 * through file-level variables, so another view in the same process can judge and take the drop.
 */
#include "shell/plant_tree_view.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "shell/tree_icons.h"
#include "tree/checking.h"
#include "tree/tree_commands.h"

namespace vmx::gui {

using tree::TreeNode;

namespace {
// Both are set only while startDrag() is running its drag. Null therefore means that no drag of
// this process is under way, even if the mime format matches.
PlantTreeView* gDragSource = nullptr;
TreeNode* gDragged = nullptr;
}  // namespace

PlantTreeView* PlantTreeView::DragSource() { return gDragSource; }
TreeNode* PlantTreeView::DraggedNode() { return gDragged; }

PlantTreeView::PlantTreeView(PlantTreeModel* model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(model);
    setHeaderHidden(true);
    // Rows of one height let the view lay out a huge expanded node without measuring each row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setExpandsOnDoubleClick(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // A model reset makes QTreeView forget what was expanded. The nodes remember it through these
    // two handlers, and ApplyExpansion() restores it from them.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (TreeNode* n = model_->NodeAt(index)) n->expanded = true;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TreeNode* n = model_->NodeAt(index)) n->expanded = false;
    });
    connect(model_, &PlantTreeModel::looksChanged, this, [this] { viewport()->update(); });
}

TreeNode* PlantTreeView::CurrentNode() const { return model_->NodeAt(currentIndex()); }

// Calls are not counted, so one SetBusy(false) undoes them all. Blocking the viewport alone does
// not stop the keyboard, whose events go to the view itself; hence keyPressEvent() has its own
// check.
void PlantTreeView::SetBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    viewport()->setUpdatesEnabled(!busy);
}

void PlantTreeView::ApplyExpansion(const TreeNode* node) {
    // Points hold only measurements, which never have children: the walk stops at points.
    std::vector<const TreeNode*> stack;
    // A null node means the whole tree.
    if (node != nullptr) {
        stack.push_back(node);
    } else {
        for (const auto& r : Tree().Roots()) stack.push_back(r.get());
    }
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        if (n->children.empty()) continue;
        const QModelIndex index = model_->IndexOf(n);
        // Children are visited even below a collapsed node, so that its inner expansion is already
        // right when the user opens it.
        if (isExpanded(index) != n->expanded) setExpanded(index, n->expanded);
        // This node has been handled above; only its children are skipped, which saves an index
        // lookup for each measurement.
        if (n->level >= tree::kLevelCount - 2) continue;
        for (const auto& c : n->children) stack.push_back(c.get());
    }
}

void PlantTreeView::ShowTreeSelection() {
    TreeNode* selected = Tree().Selected();
    const QModelIndex index = model_->IndexOf(selected);
    if (!index.isValid()) return;
    // Opens just the ancestors whose flag is false. Where the flag is already true, the widget is
    // taken to agree with it.
    for (TreeNode* p = selected->parent; p != nullptr; p = p->parent) {
        if (!p->expanded) {
            p->expanded = true;
            setExpanded(model_->IndexOf(p), true);
        }
    }
    if (currentIndex() != index) setCurrentIndex(index);
    scrollTo(index);
}

void PlantTreeView::SyncFromTree() {
    // Must come before ShowTreeSelection(), which relies on the widget matching the expanded flags
    // of the ancestors.
    ApplyExpansion(nullptr);
    ShowTreeSelection();
    viewport()->update();
}

bool PlantTreeView::viewportEvent(QEvent* event) {
    if (busy_) {
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
            case QEvent::HoverLeave:
            case QEvent::ToolTip:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                // Returning true ends the event here, so painting or hovering cannot make the view
                // read nodes through the model while it is busy.
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QTreeView::viewportEvent(event);
}

void PlantTreeView::mousePressEvent(QMouseEvent* event) {
    // Sent first, so that directly connected listeners run before this press changes the selection
    // or a check.
    emit pressed();
    const QModelIndex index = indexAt(event->position().toPoint());
    TreeNode* node = model_->NodeAt(index);
    const bool left = event->button() == Qt::LeftButton;
    const auto mods = event->modifiers();
    // Ctrl is tested before Shift, so Ctrl+Shift+click toggles a single node. QTreeView never sees
    // the press; the current row is taken from the tree's selection instead.
    if (left && node != nullptr && (mods & Qt::ControlModifier)) {
        tree::ToggleCheck(Tree(), node);
        ShowTreeSelection();
        event->accept();
        return;
    }
    if (left && node != nullptr && (mods & Qt::ShiftModifier)) {
        // The range starts at the anchor or, without one, at the selected node. All of it is asked
        // to take the opposite of the clicked node's state: clicking an unchecked node passes
        // true.
        TreeNode* anchor = Tree().anchor != nullptr ? Tree().anchor : Tree().Selected();
        tree::CheckRange(Tree(), anchor, node, !tree::CountsAsChecked(Tree(), node));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void PlantTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // Done before the signal, so that listeners find the activated node as CurrentNode().
        if (currentIndex() != index) setCurrentIndex(index);
        emit nodeActivated(model_->NodeAt(index));
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void PlantTreeView::keyPressEvent(QKeyEvent* event) {
    if (busy_) {
        event->accept();
        return;
    }
    const auto mods = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
            emit modifierPressed();
            break;
        case Qt::Key_Space:
            // Only a plain Space toggles; the keypad flag is masked out because it is not a
            // modifier the user holds. Ctrl+Space, for one, goes on to QTreeView.
            if ((mods & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (TreeNode* n = CurrentNode()) {
                    tree::ToggleCheck(Tree(), n);
                    ShowTreeSelection();
                }
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(mods & Qt::AltModifier)) {
                if (TreeNode* n = CurrentNode()) emit nodeActivated(n);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            // Both flags are needed: Ctrl with the plus of the main key block, or the keypad plus
            // alone, is left to QTreeView.
            if ((mods & Qt::ControlModifier) && (mods & Qt::KeypadModifier)) {
                emit expandAllWanted(event->key() == Qt::Key_Plus);
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    QTreeView::keyPressEvent(event);
}

void PlantTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (busy_) return;
    // The node under the mouse becomes the selection before the menu opens.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // A click on empty space keeps the current node.
    if (index.isValid() && index != currentIndex()) setCurrentIndex(index);
    setFocus(Qt::PopupFocusReason);
    emit contextMenuWanted(event->globalPos());
}

void PlantTreeView::startDrag(Qt::DropActions) {
    TreeNode* node = CurrentNode();
    if (node == nullptr || node->placeholder) return;
    auto* mime = new QMimeData;
    // The payload holds only the tree's index and serves as a marker; the node itself travels in
    // gDragged.
    mime->setData(QString::fromLatin1(PlantTreeModel::kNodeMimeType), QByteArray::number(Tree().Index()));
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setPixmap(TreeIcons::Instance().NodePicture(*node));
    // exec() does not return until the drag ends, and the drag handlers of the views read these
    // meanwhile, so they are set before it and cleared after it.
    gDragSource = this;
    gDragged = node;
    drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // The drop has already been carried out by the target; nothing is removed here.
    gDragSource = nullptr;
    gDragged = nullptr;
}

// Gives a tree::DropAction as an int. Moving and dropping both ask here, so the feedback during
// the drag and the final drop follow one rule. Over empty space the target stays null, and
// DropActionFor() decides about that too.
int PlantTreeView::DropActionAt(QDropEvent* event, TreeNode** target) const {
    *target = nullptr;
    if (gDragSource == nullptr || gDragged == nullptr ||
        !event->mimeData()->hasFormat(QString::fromLatin1(PlantTreeModel::kNodeMimeType))) {
        return static_cast<int>(tree::DropAction::None);
    }
    *target = model_->NodeAt(indexAt(event->position().toPoint()));
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    return static_cast<int>(tree::DropActionFor(gDragSource->Tree(), gDragged, Tree(), *target, ctrl));
}

void PlantTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (gDragged != nullptr && event->mimeData()->hasFormat(QString::fromLatin1(PlantTreeModel::kNodeMimeType))) {
        QTreeView::dragEnterEvent(event);
        // Accepts whatever the base class decided; the choice for each target is left to
        // dragMoveEvent().
        event->accept();
        return;
    }
    event->ignore();
}

void PlantTreeView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);  // auto-scroll and the drop highlight
    TreeNode* target = nullptr;
    if (DropActionAt(event, &target) == static_cast<int>(tree::DropAction::None)) {
        event->ignore();
        return;
    }
    // Comes after the base class call so that this verdict replaces the one QTreeView reached.
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void PlantTreeView::dropEvent(QDropEvent* event) {
    // QTreeView::dropEvent() is not called, since it would hand the data to the model, so its
    // clean-up of scrolling, state and highlight is done by hand.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    TreeNode* target = nullptr;
    if (DropActionAt(event, &target) == static_cast<int>(tree::DropAction::None)) {
        event->ignore();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    event->setDropAction(ctrl ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    // The drag variables are still set here, because startDrag() in the source view is still
    // waiting in exec().
    emit nodeDropped(gDragSource, gDragged, target, ctrl);
}

}  // namespace vmx::gui
