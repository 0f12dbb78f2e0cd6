#pragma once
// The three tree panels of the main window and their views over the workbench's tree models:
// a view's moves and clicks go to the workbench, and the workbench's tree signals come back to
// the views (standing still during a command, resyncing after it, showing a moved selection,
// expanding and collapsing).
#include <QObject>
#include <array>

#include "shell/workbench.h"

class QPoint;

namespace vmx::gui {

class PlantTreeView;
class TreePanel;

class TreeViews : public QObject {
    Q_OBJECT
public:
    explicit TreeViews(Workbench& workbench, QObject* parent = nullptr);
    ~TreeViews() override;

    PlantTreeView* View(Workbench::Slot slot) const { return views_[static_cast<std::size_t>(slot)]; }
    TreePanel* Panel(Workbench::Slot slot) const { return panels_[static_cast<std::size_t>(slot)]; }
    const std::array<PlantTreeView*, Workbench::kSlotCount>& Views() const { return views_; }

signals:
    // What the enabling reads may have changed on screen (expanded, collapsed, resynced).
    void changed();
    void contextMenuWanted(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Workbench& workbench_;
    std::array<PlantTreeView*, Workbench::kSlotCount> views_{};
    std::array<TreePanel*, Workbench::kSlotCount> panels_{};
};

}  // namespace vmx::gui
