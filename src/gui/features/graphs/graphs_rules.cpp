/*
 * Derives the graph command from the shared command rules and the busy flag, and turns mask links
 * into a point picture.
 */
#include "features/graphs/graphs_rules.h"

#include "tree/plant_tree.h"

namespace vmx::gui {

GraphCommandStates ComputeGraphCommands(const EnablingState& s) {
    GraphCommandStates c;
    c.openGraph = ComputeCommandStates(s).showSpectrum && !s.busy;
    return c;
}

int PointStateAfterGraph(bool anyMaskLinked) { return anyMaskLinked ? tree::kMaskedPointState : -1; }

}  // namespace vmx::gui
