#pragma once
// Which instrument commands can run now, as a plain function of the workbench's state.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct DeviceCommandStates {
    bool read = false;                // "Read data from device", "Read routes", "Load buffer", "Information"
    bool placeData = false;
    bool saveBuffer = false;
    bool writeData = false;           // the write-data button
    bool operator==(const DeviceCommandStates&) const = default;
};

DeviceCommandStates ComputeDeviceCommands(const EnablingState& s);

}  // namespace vmx::gui
