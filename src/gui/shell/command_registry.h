#pragma once
// Commands one part of the program starts in another by id: the feature that owns a command
// registers its action, and the start-up, another feature or a dialog triggers it through the
// workbench, as if the user had chosen it, without a signal for each pair.
#include <QAction>
#include <QPointer>
#include <array>
#include <cstddef>

namespace vmx::gui {

enum class CommandId { Refresh, ReadData, DeviceInformation, PrinterSetup, About, OpenTransfer, OpenBackupManager, kCount };

class CommandRegistry {
public:
    // The action that runs `id`; registering again replaces it.
    void Register(CommandId id, QAction* action) { actions_[Index(id)] = action; }
    // nullptr while no feature offers the command.
    QAction* Action(CommandId id) const { return actions_[Index(id)]; }
    // Runs the command as its menu item would. False, and nothing runs, when no feature offers it
    // or its enabling refuses it now.
    bool Trigger(CommandId id) const;

private:
    static std::size_t Index(CommandId id) { return static_cast<std::size_t>(id); }
    std::array<QPointer<QAction>, static_cast<std::size_t>(CommandId::kCount)> actions_;
};

}  // namespace vmx::gui
