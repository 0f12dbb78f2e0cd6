/*
 * Derives one shared flag from the program's state, so the three mask commands open and close
 * together.
 */
#include "features/masks/masks_rules.h"

namespace vmx::gui {

MaskCommandStates ComputeMaskCommands(const EnablingState& s) {
    const bool usable = s.databaseUsable && !s.busy && !s.readOnly && s.tree != CurrentTree::DeviceMemory;
    return {usable, usable, usable};
}

}  // namespace vmx::gui
