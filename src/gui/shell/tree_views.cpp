/*
 * Builds a view and a panel for each workbench slot and wires both directions: user moves in a
 * view become workbench calls, and workbench signals become updates of the matching view. A
 * command on a tree reaches its view as treeAboutToChange, which makes it busy, then treeChanged,
 * which frees and resyncs it. An application-wide event filter also tells the workbench while
 * Insert is held.
 */
#include "shell/tree_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "shell/plant_tree_model.h"
#include "shell/plant_tree_view.h"
#include "shell/tree_panel.h"

namespace vmx::gui {

using Slot = Workbench::Slot;

TreeViews::TreeViews(Workbench& workbench, QObject* parent) : QObject(parent), workbench_(workbench) {
    Workbench* wb = &workbench;
    for (int i = 0; i < Workbench::kSlotCount; ++i) {
        const Slot s = static_cast<Slot>(i);
        // The view starts without a parent and TreePanel's constructor adopts it. The panel gets
        // no parent here and is not deleted by the destructor, so it belongs to whoever places it.
        auto* view = new PlantTreeView(wb->Model(s));
        auto* panel = new TreePanel(view, s != Workbench::kDeviceSlot);
        panel->SetFilterActive(false);  // no tree filter exists yet
        views_[static_cast<std::size_t>(i)] = view;
        panels_[static_cast<std::size_t>(i)] = panel;
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [wb, view, s] {
            // While the view is busy, its current index moves because nodes change under it, not
            // because the user chose one.
            if (!view->Busy()) wb->ChooseNode(s, view->CurrentNode());
        });
        connect(view, &PlantTreeView::pressed, this, [wb, s] { wb->SelectTree(s); });
        connect(panel, &TreePanel::titlePressed, this, [wb, s] { wb->SelectTree(s); });
        connect(view, &PlantTreeView::nodeActivated, this, [wb](tree::TreeNode* n) { wb->ShowNode(n); });
        connect(view, &PlantTreeView::modifierPressed, wb, &Workbench::SetAnchors);
        connect(view, &PlantTreeView::contextMenuWanted, this, &TreeViews::contextMenuWanted);
        connect(view, &QTreeView::expanded, this, &TreeViews::changed);
        connect(view, &QTreeView::collapsed, this, &TreeViews::changed);
    }

    connect(wb, &Workbench::treeAboutToChange, this, [this](Slot s) { View(s)->SetBusy(true); });
    connect(wb, &Workbench::treeChanged, this, [this](Slot s) {
        View(s)->SetBusy(false);
        View(s)->SyncFromTree();
        emit changed();
    });
    connect(wb, &Workbench::selectionMoved, this, [this](Slot s) { View(s)->ShowTreeSelection(); });
    connect(wb, &Workbench::expansionChanged, this, [this](Slot s, const tree::TreeNode* node) {
        PlantTreeView* view = View(s);
        // Expanding a subtree touches many rows; they are painted once, at the end.
        view->setUpdatesEnabled(false);
        view->ApplyExpansion(node);
        view->setUpdatesEnabled(true);
        emit changed();
    });
    connect(wb, &Workbench::allExpansionChanged, this, [this](Slot s, bool expanded) {
        PlantTreeView* view = View(s);
        view->setUpdatesEnabled(false);
        {
            // The nodes already hold the new state; a signal per node would refresh the window
            // once per node, making the command grow faster than the tree.
            const QSignalBlocker quiet(view);
            if (expanded) {
                view->expandAll();
            } else {
                view->collapseAll();
            }
        }
        view->setUpdatesEnabled(true);
        view->ShowTreeSelection();
        // Stands in for the expanded and collapsed signals blocked above.
        emit changed();
    });
    connect(wb, &Workbench::currentTreeChanged, this, [this](Slot s) {
        for (int i = 0; i < Workbench::kSlotCount; ++i) panels_[static_cast<std::size_t>(i)]->SetActive(i == s);
    });
    // currentTreeChanged comes only when the slot differs, so the first active panel is marked by
    // hand.
    panels_[Workbench::kMainSlot]->SetActive(true);
    qApp->installEventFilter(this);
}

TreeViews::~TreeViews() { qApp->removeEventFilter(this); }

bool TreeViews::eventFilter(QObject* watched, QEvent* event) {
    // Holding Insert keeps the selection from showing each node passed over.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // An Insert taken as a shortcut may arrive only as ShortcutOverride, with no KeyPress
        // after it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) workbench_.SetShowingHeld(true);
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat can send releases while the key is still down; only the real one ends the
        // hold.
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat()) workbench_.SetShowingHeld(false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vmx::gui
