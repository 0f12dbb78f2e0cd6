#pragma once
// The program's working state without any window: the three plant trees (main, additional,
// device memory) with their item models, which tree is current, the node shown on the pages,
// what was read from the instrument, and the one runner every command goes through. It
// announces each change by a signal; the main window and the features react to them, so the
// workbench never calls a window.
//
// The runner: refuses a command while another runs (busy), writes the edits pending on the
// pages and flushes the databases first when asked, keeps the views of the trees a command
// changes still meanwhile and resyncs them afterwards, shows the wait window once progress is
// reported, and is the one place that turns a failure into a message (logged, then shown) and
// lets a silent cancel pass.
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/interaction.h"
#include "database_writer.h"
#include "device/device_contents.h"
#include "shell/command_enabling.h"
#include "shell/command_registry.h"
#include "shell/gui_settings.h"
#include "storage/integrity.h"
#include "storage/session.h"
#include "tree/plant_tree.h"

class QWidget;

namespace vmx::gui {

class NodeDisplay;
class PlantTreeModel;
class WaitWindow;

class Workbench : public QObject {
    Q_OBJECT
public:
    // Slots of the three trees, in the order of their panels.
    enum Slot { kMainSlot = 0, kAdditionalSlot = 1, kDeviceSlot = 2 };
    static constexpr int kSlotCount = 3;

    // How a command ended. Refused: another command was running, nothing was done.
    enum class Outcome { Done, Cancelled, Failed, Refused };

    struct Command {
        bool postEdits = false;        // write the pages' pending edits and flush first
        std::vector<Slot> trees;       // trees whose nodes change: their views stand still meanwhile
        bool followSelection = false;  // afterwards show the current tree's selected node
    };

    // `prompter` answers the core's questions (nullptr: the program's dialogs); `dialogParent`
    // carries the wait window and the dialogs.
    Workbench(vmx::storage::DatabaseSession& session, std::unique_ptr<vmx::app::Prompter> prompter,
              QWidget* dialogParent);
    ~Workbench() override;

    vmx::storage::DatabaseSession& Session() const { return session_; }
    vmx::app::ProgramSettings& Settings() const { return session_.Settings(); }
    vmx::app::Prompter& Prompter() const { return *prompter_; }
    WaitWindow& Wait() const { return *wait_; }
    GuiSettings& UserSettings() { return userSettings_; }
    // Features' commands by id, for starting one from elsewhere.
    CommandRegistry& Commands() { return commands_; }
    QWidget* DialogParent() const { return dialogParent_; }

    // What was read from the instrument (memory image or file list), kept for the whole run.
    vmx::device::DeviceContents& DeviceData() { return deviceData_; }
    const vmx::device::DeviceContents& DeviceData() const { return deviceData_; }
    void NoteDeviceDataChanged() { emit deviceDataChanged(); }

    // ---- Trees
    vmx::tree::PlantTree& Tree(Slot slot) const;
    PlantTreeModel* Model(Slot slot) const;
    Slot Current() const { return current_; }
    vmx::tree::PlantTree& CurrentTree() const { return Tree(current_); }
    Slot SlotOf(const vmx::tree::PlantTree& tree) const;

    // Makes a tree current; shows its selected node.
    void SelectTree(Slot slot);
    // Selects a node of the current tree as the user would (the view follows).
    void SelectNode(vmx::tree::TreeNode* node);
    // The user moved to `node` in the view of `slot`.
    void ChooseNode(Slot slot, vmx::tree::TreeNode* node);
    // While held (Insert is down), moving through the tree shows no node.
    void SetShowingHeld(bool held) { showingHeld_ = held; }
    // Shift or Ctrl went down: every tree's anchor follows its selection.
    void SetAnchors();

    // ---- The node shown
    void SetNodeDisplay(NodeDisplay* display) { display_ = display; }
    NodeDisplay* Display() const { return display_; }
    void ShowNode(vmx::tree::TreeNode* node);
    // "Properties": shows the node when it is not shown and opens its properties.
    void ShowProperties(vmx::tree::TreeNode* node);
    bool IsShown(const vmx::tree::TreeNode* node) const;
    void ClearViews();
    // "Plant/Workshop/Route/Point" of a node (placeholders and measurements left out).
    static QString PathOf(const vmx::tree::TreeNode* node);
    QString ShownPath() const { return shownPath_; }

    // ---- Databases
    // Starts the session; `settingsRead` runs once the settings are read (the language is set
    // there). Offers the upgrade of older databases, then loads the trees, or announces
    // mainDatabaseUnusable.
    void Start(const std::function<void()>& settingsRead);
    void ApplyDatabaseSettings();
    void LoadTreesAfterApply(const vmx::storage::DatabaseSettingsResult& result);
    // Loads a tree from its database (the device memory without creating it anew).
    void LoadTree(Slot slot);
    // Opens `folder` as the database of the main or additional tree; refused, the folder stays.
    void OpenFolder(Slot slot, const QString& folder);
    // Closing: writes pending edits, shuts the session down, empties the trees.
    void Close();
    // The full check of the main and the additional database, in the background (the open
    // checked only the header, the schema and Config). Damage found is reported with the
    // repair question once no command runs; the answer Yes repairs and reloads the tree.
    void StartBackgroundChecks();
    // Whether a background check still runs (for tests and the close).
    bool BackgroundChecksRunning() const;

    // ---- The runner
    // Refused while another command runs; busy until it ends, however it ends. Pending edits
    // that cannot be written fail the command before its body runs.
    Outcome Run(const Command& how, const std::function<void()>& body);
    // The error boundary alone (also inside a running command): a silent cancel passes, any
    // other failure is logged and shown once.
    Outcome Guard(const std::function<void()>& body);
    // The one way pages, windows and dialogs write the database: the body inside the boundary;
    // true when it ran to its end. Writer() hands the same to widgets that do not know the
    // workbench.
    bool Write(const std::function<void()>& body);
    DatabaseWriter Writer();
    bool Busy() const { return busy_; }
    // Writes the pages' pending edits and flushes every open database, inside the boundary;
    // false when they could not be written (they stay pending).
    bool PostEdits();
    // A status text: into the wait window while it shows, else to the status bar.
    void SetStatus(const QString& text);

    EnablingState EnablingStateNow() const;

signals:
    void currentTreeChanged(vmx::gui::Workbench::Slot slot);
    void treeAboutToChange(vmx::gui::Workbench::Slot slot);
    // Loaded or changed by a command: views resync.
    void treeChanged(vmx::gui::Workbench::Slot slot);
    void selectionChanged();
    // A command or the program moved the selection: the view shows it.
    void selectionMoved(vmx::gui::Workbench::Slot slot);
    void expansionChanged(vmx::gui::Workbench::Slot slot, const vmx::tree::TreeNode* node);
    void allExpansionChanged(vmx::gui::Workbench::Slot slot, bool expanded);
    void looksChanged(vmx::gui::Workbench::Slot slot);
    void checksChanged();
    void shownNodeChanged();
    void busyChanged(bool busy);
    // Database folders were applied or loaded (the read-only state may have changed).
    void databasesChanged();
    void deviceDataChanged();
    void statusText(const QString& text);
    // After the start the main database cannot be used (a feature offers another folder).
    void mainDatabaseUnusable();

private:
    struct TreeSlot;
    class BusyScope;
    void SetBusy(bool busy);
    // What a tree announced (checks, looks, expansion): the model and the signals follow.
    void FollowTree(Slot slot, const vmx::tree::TreeChange& change);
    void WritePendingEdits();
    void SetShownPath(const QString& path);
    void RefreshShownPath();
    static bool SelectFirstNodeIfNone(vmx::tree::PlantTree& tree);
    void FollowSelection();
    void ReportDamage(Slot slot, const std::filesystem::path& file, const std::vector<vmx::storage::TableDamage>& damage);
    // Databases that applying the settings found older than the current version are offered for
    // the upgrade (with its backup question); `result` becomes what the settings give afterwards.
    void OfferUpgrades(vmx::storage::DatabaseSettingsResult& result);

    vmx::storage::DatabaseSession& session_;
    std::unique_ptr<vmx::app::Prompter> prompter_;
    QWidget* dialogParent_;
    std::unique_ptr<WaitWindow> wait_;
    GuiSettings userSettings_;
    CommandRegistry commands_;
    std::array<std::unique_ptr<TreeSlot>, kSlotCount> slots_;
    vmx::device::DeviceContents deviceData_;
    NodeDisplay* display_ = nullptr;
    QString shownPath_;
    Slot current_ = kMainSlot;
    bool busy_ = false;
    bool inTreeCommand_ = false;
    bool showingHeld_ = false;
    std::array<std::unique_ptr<vmx::storage::BackgroundCheck>, 2> checks_;  // main, additional
};

}  // namespace vmx::gui
