/*
 * Starts a registered action by id, refusing when it is absent, destroyed or disabled.
 */
#include "shell/command_registry.h"

namespace vmx::gui {

bool CommandRegistry::Trigger(CommandId id) const {
    QAction* action = Action(id);
    if (action == nullptr || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

}  // namespace vmx::gui
