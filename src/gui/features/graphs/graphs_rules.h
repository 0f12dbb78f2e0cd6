#pragma once
// When the graph window can be opened, and the point's state picture after it closes.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct GraphCommandStates {
    bool openGraph = false;  // "Open graph": the shown measurement has a chart
    bool operator==(const GraphCommandStates&) const = default;
};

GraphCommandStates ComputeGraphCommands(const EnablingState& s);

// The point's state picture once the window has closed: masked when any mask is linked to it,
// none otherwise (the window may have linked or unlinked masks).
int PointStateAfterGraph(bool anyMaskLinked);

}  // namespace vmx::gui
