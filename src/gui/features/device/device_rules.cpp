#include "features/device/device_rules.h"

namespace vmx::gui {

DeviceCommandStates ComputeDeviceCommands(const EnablingState& s) {
    DeviceCommandStates c;
    // One command at a time: a transfer pumps events, so a key or a button could start another.
    if (s.busy) return c;
    const bool mainOrAdditional = s.tree == CurrentTree::Main || s.tree == CurrentTree::Additional;
    c.read = true;
    c.placeData = mainOrAdditional && s.dataRead && !s.readOnly;
    c.saveBuffer = s.imageRead;
    c.writeData = mainOrAdditional && (s.hasSelection || s.hasChecked);
    return c;
}

}  // namespace vmx::gui
