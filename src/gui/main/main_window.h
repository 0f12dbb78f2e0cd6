#pragma once
// The program's main window: up to three plant trees on the left, the node pages on the right,
// the menus, the tool bar and the status bar. It starts the database session, carries out the
// tree commands on the current tree, keeps commands enabled by the rules of command_enabling.h
// and closes the session when it closes.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/interaction.h"
#include "main/command_enabling.h"
#include "main/gui_settings.h"
#include "storage/session.h"
#include "tree/tree_commands.h"
#include "tree/tree_model.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;

namespace vmx::gui {

class DeviceCommands;
class LanguageSwitcher;
class NodePages;
class PlantTreeModel;
class PlantTreeView;
class TreePanel;
class WaitWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Slots of the three trees, in the order of their panels.
    enum Slot { kMainSlot = 0, kAdditionalSlot = 1, kDeviceSlot = 2 };

    // `prompter` answers the core's questions; nullptr: the dialogs of the program.
    MainWindow(vmx::storage::DatabaseSession& session, LanguageSwitcher& language,
               std::unique_ptr<vmx::app::Prompter> prompter = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation sequence: applies the database settings (the very first start creates the
    // main database), offers another folder when the main database is not usable, loads the
    // trees and rebuilds the device memory.
    void Initialize();

    vmx::tree::PlantTree& Tree(Slot slot) const;
    PlantTreeView* View(Slot slot) const;
    TreePanel* Panel(Slot slot) const;
    Slot CurrentSlot() const { return current_; }
    NodePages* Pages() const { return pages_; }
    // "Read data from device", "Place data here", the buffers and "Information".
    DeviceCommands* Devices() const { return devices_; }
    vmx::app::Prompter& Prompter() const { return *prompter_; }
    vmx::storage::DatabaseSession& Session() const { return session_; }

    // Makes a tree current (title colours, caption; shows its selected node).
    void SelectTree(Slot slot);
    // Selects a node of the current tree as the user would.
    void SelectNode(vmx::tree::TreeNode* node);
    // The state the enabling rules read, and the last computed states.
    EnablingState CurrentEnablingState() const;
    void UpdateCommands();
    // Loads a tree from its database (the device memory without creating it anew).
    void LoadTree(Slot slot);
    // Runs a tree command of the current tree (and of `also`, when a command reaches another tree):
    // the views stand still meanwhile and show the result afterwards. Errors are shown.
    void RunTreeCommand(const std::function<void()>& command, std::initializer_list<Slot> also = {});
    // Carries out a drop as the views do.
    void DropNode(PlantTreeView* source, vmx::tree::TreeNode* dragged, PlantTreeView* target,
                  vmx::tree::TreeNode* onto, bool ctrl);
    // The panel arrangement: side by side (true) or stacked.
    void SetSideBySide(bool on);
    bool SideBySide() const { return sideBySide_; }
    void SetPanelShown(Slot slot, bool shown);
    // Opens a recent folder as the main or additional database (by the current tree).
    void OpenRecentFolder(const QString& folder);
    void SetLanguage(int language);

    QAction* Action(const char* name) const;
    // The status bar's text panel and gauge, and the program-wide wait window.
    void SetStatus(const QString& text);
    QProgressBar* Gauge() const { return gauge_; }
    WaitWindow& Wait() const { return *wait_; }
    QString StatusText() const;
    QString NodesSelectedText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TreeSlot;

    void BuildTrees();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildLayout();
    void Retranslate();
    void RestoreLayout();
    void SaveLayout();
    void ArrangePanels();
    void UpdateCaption();
    void UpdateNodesSelected();
    void UpdateRecentMenu();

    TreeSlot& Current() const;
    Slot SlotOf(const PlantTreeView* view) const;
    void OfferDatabaseFolder();
    void ApplyDatabaseSettings();
    void LoadTreesAfterApply(const vmx::storage::DatabaseSettingsResult& result);

    // The tree's change event and the node shown on the right.
    void OnCurrentNodeChanged(PlantTreeView* view);
    void ShowNode(vmx::tree::TreeNode* node);
    bool IsShown(const vmx::tree::TreeNode* node) const;
    QString PathOf(const vmx::tree::TreeNode* node) const;

    // Commands.
    void CmdAdd();
    void CmdAddTemplate();
    void CmdRename();
    void CmdDelete();
    void CmdRestore();
    void CmdCut();
    void CmdCopy();
    void CmdPaste();
    void CmdToggleCheck();
    void CmdSelectLevels();
    void CmdUnselectAll();
    void CmdExpand(bool expand);
    void CmdExpandAll(bool expand);
    void CmdRefresh();
    void CmdRemoveDeleted(bool wholeDatabase);
    void CmdProperties();
    void CmdOpen();
    void CmdTip();
    void CmdAbout();
    std::optional<vmx::tree::TemplateRequest> ChooseTemplate();

    vmx::storage::DatabaseSession& session_;
    LanguageSwitcher& language_;
    std::unique_ptr<vmx::app::Prompter> prompter_;
    std::unique_ptr<WaitWindow> wait_;
    GuiSettings guiSettings_;
    std::array<std::unique_ptr<TreeSlot>, 3> slots_;
    Slot current_ = kMainSlot;
    NodePages* pages_ = nullptr;
    DeviceCommands* devices_ = nullptr;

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
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* removeDeletedMenu_ = nullptr;
    QMenu* treeMenu_ = nullptr;       // the trees' context menu
    QActionGroup* languageGroup_ = nullptr;
    QTimer* idle_ = nullptr;

    bool sideBySide_ = false;
    bool insertHeld_ = false;
    bool firstShow_ = true;
    bool inCommand_ = false;
};

}  // namespace vmx::gui
