#pragma once
// When the export command is usable.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct ExportCommandStates {
    bool exportMeasurements = false;  // "Export measurements to Microsoft Excel"
    bool operator==(const ExportCommandStates&) const = default;
};

// The export works on the checked nodes, else the selected one, of any tree, while no other
// command runs.
ExportCommandStates ComputeExportCommands(const EnablingState& s);

}  // namespace vmx::gui
