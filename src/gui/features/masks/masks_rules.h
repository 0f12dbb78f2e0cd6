#pragma once
// When the masks feature's commands are usable.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct MaskCommandStates {
    bool linearMasks = false;      // "Linear masks"
    bool defects = false;          // "Defects"
    bool processReference = false; // "Processing of Linear masks reference"
    bool operator==(const MaskCommandStates&) const = default;
};

// The catalogues belong to a plant database that can be written (not the instrument's memory).
MaskCommandStates ComputeMaskCommands(const EnablingState& s);

}  // namespace vmx::gui
