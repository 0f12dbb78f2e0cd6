#pragma once
// The program's main window as a shell: up to three plant tree panels on the left, the node
// pages on the right, the status bar, and menus and tool bar assembled from the features'
// contributions. The state and the commands live in the workbench and the features; the window
// lays them out and follows the workbench's signals (views, captions, enabling).
#include <QMainWindow>
#include <memory>
#include <vector>

#include "app/interaction.h"
#include "shell/workbench.h"
#include "storage/session.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace vmx::gui {

class Feature;
class LanguageSwitcher;
class NodePages;
class PagesDisplay;
class PlantTreeView;
class ShellBuilder;
class TreePanel;
class TreeViews;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Slot = Workbench::Slot;
    static constexpr Slot kMainSlot = Workbench::kMainSlot;
    static constexpr Slot kAdditionalSlot = Workbench::kAdditionalSlot;
    static constexpr Slot kDeviceSlot = Workbench::kDeviceSlot;

    // `prompter` answers the core's questions; nullptr: the dialogs of the program.
    MainWindow(vmx::storage::DatabaseSession& session, LanguageSwitcher& language,
               std::unique_ptr<vmx::app::Prompter> prompter = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation sequence: starts the session (the very first start creates the main
    // database; an unusable one is offered to be replaced), loads the trees, restores the layout.
    void Initialize();
    // The tip of the day when the settings ask for it; called once the window is up and the
    // splash is gone, so that nothing covers it. Returns whether it was shown.
    bool ShowStartupTip();

    Workbench& Bench() const { return *workbench_; }
    vmx::tree::PlantTree& Tree(Slot slot) const { return workbench_->Tree(slot); }
    PlantTreeView* View(Slot slot) const;
    TreePanel* Panel(Slot slot) const;
    Slot CurrentSlot() const { return workbench_->Current(); }
    NodePages* Pages() const { return pages_; }

    // Makes a tree current; selects a node of the current tree as the user would.
    void SelectTree(Slot slot) { workbench_->SelectTree(slot); }
    void SelectNode(vmx::tree::TreeNode* node) { workbench_->SelectNode(node); }
    // The panel arrangement: side by side (true) or stacked.
    void SetSideBySide(bool on);
    bool SideBySide() const { return sideBySide_; }
    void SetPanelShown(Slot slot, bool shown);
    void SetLanguage(int language);

    void SetStatus(const QString& text);
    QString StatusText() const;
    QString NodesSelectedText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void BuildShellActions();
    void Contribute(ShellBuilder& shell);
    void Assemble(const ShellBuilder& shell);
    void FollowWorkbench();
    void Retranslate();
    void RestoreLayout();
    void SaveLayout();
    void ArrangePanels();
    // Captions, labels and the enabling of every feature after a change the workbench announced.
    void Refresh();
    void CheckActiveLanguage();

    vmx::storage::DatabaseSession& session_;
    LanguageSwitcher& language_;
    std::unique_ptr<Workbench> workbench_;
    std::unique_ptr<PagesDisplay> display_;
    std::vector<Feature*> features_;
    TreeViews* trees_ = nullptr;
    NodePages* pages_ = nullptr;

    QSplitter* split_ = nullptr;      // tree panel | data panel
    QSplitter* treeSplit_ = nullptr;  // the three sub-panels
    QWidget* treeArea_ = nullptr;
    QWidget* dataArea_ = nullptr;
    QLabel* activePath_ = nullptr;    // above the trees
    QLabel* pathBar_ = nullptr;       // above the pages
    QLabel* nodesSelected_ = nullptr;
    QLabel* statusText_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    std::vector<QMenu*> menus_;       // by MenuId, File..Help
    QMenu* treeMenu_ = nullptr;       // the trees' context menu
    QActionGroup* languageGroup_ = nullptr;

    QAction* exit_ = nullptr;
    QAction* showTree_ = nullptr;
    QAction* showData_ = nullptr;
    QAction* showAdditional_ = nullptr;
    QAction* showDevice_ = nullptr;
    QAction* arrangement_ = nullptr;
    QAction* russian_ = nullptr;
    QAction* english_ = nullptr;
    QAction* otherLanguage_ = nullptr;
    QAction* reloadLanguage_ = nullptr;
    QAction* showDataTab_ = nullptr;
    QAction* showSpectrumTab_ = nullptr;

    bool sideBySide_ = false;
    bool firstShow_ = true;
};

}  // namespace vmx::gui
