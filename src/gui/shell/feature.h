#pragma once
// What a feature of the program (tree commands, instrument commands, help, ...) gives the main
// window: its actions placed into the shared menus and tool bar, its enabling after each change
// the workbench announces, and its texts after a language switch. A feature talks to the
// workbench only; it never sees the main window.
#include <QList>
#include <QObject>
#include <utility>
#include <vector>

#include "shell/command_enabling.h"
#include "shell/menu_groups.h"
#include "shell/workbench.h"

class QAction;
class QMenu;
class QProgressBar;
class QStatusBar;

namespace vmx::gui {

class MaskPage;
class PlantTreeView;

// Collects what the features contribute; the main window then builds its menus and tool bar
// from it. A feature puts an item into a named group (menu_groups.h) without knowing the items
// of others.
class ShellBuilder {
public:
    struct Item {
        int group = 0;
        QAction* action = nullptr;  // nullptr with menu == nullptr: a separator
        QMenu* menu = nullptr;      // a submenu
    };

    ShellBuilder(QStatusBar* statusBar, QProgressBar* gauge, std::vector<PlantTreeView*> views)
        : statusBar_(statusBar), gauge_(gauge), views_(std::move(views)) {}

    template <MenuGroup G>
    void Add(G group, QAction* action) {
        items_[Index(MenuOf(group))].push_back({static_cast<int>(group), action, nullptr});
    }
    template <MenuGroup G>
    void AddSubmenu(G group, QMenu* submenu) {
        items_[Index(MenuOf(group))].push_back({static_cast<int>(group), nullptr, submenu});
    }
    void AddToolButton(ToolPlace place, QAction* action) {
        toolBar_.push_back({static_cast<int>(place), action, nullptr});
    }

    // The parts of the window a feature may watch or drive.
    QStatusBar* StatusBar() const { return statusBar_; }
    QProgressBar* Gauge() const { return gauge_; }
    PlantTreeView* View(Workbench::Slot slot) const { return views_.at(static_cast<std::size_t>(slot)); }
    // The point's "Mask" tab, which opens spectrum masks through a feature's window.
    void SetMaskPage(MaskPage* page) { maskPage_ = page; }
    MaskPage* MaskTab() const { return maskPage_; }

    // Group by group, each in the order added, a separator between groups.
    std::vector<Item> Items(MenuId menu) const;
    std::vector<Item> ToolBar() const;

private:
    static std::size_t Index(MenuId m) { return static_cast<std::size_t>(m); }
    std::vector<Item> items_[static_cast<std::size_t>(MenuId::TreeContext) + 1];
    std::vector<Item> toolBar_;
    QStatusBar* statusBar_;
    QProgressBar* gauge_;
    std::vector<PlantTreeView*> views_;
    MaskPage* maskPage_ = nullptr;
};

class Feature : public QObject {
    Q_OBJECT
public:
    explicit Feature(Workbench& workbench, QObject* parent = nullptr) : QObject(parent), workbench_(workbench) {}

    // Places the feature's actions into menus and onto the tool bar; called once.
    virtual void Contribute(ShellBuilder& shell) = 0;
    // Enables the feature's actions by its rules.
    virtual void UpdateEnabling(const EnablingState& state) = 0;
    // Texts of the actions and menus in the active language.
    virtual void Retranslate() = 0;

protected:
    Workbench& workbench_;
};

}  // namespace vmx::gui
