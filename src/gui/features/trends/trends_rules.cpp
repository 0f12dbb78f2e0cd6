/*
 * Allows the trend for checked or selected nodes outside device memory, unless busy.
 */
#include "features/trends/trends_rules.h"

namespace vmx::gui {

TrendCommandStates ComputeTrendCommands(const EnablingState& s) {
    TrendCommandStates c;
    c.showTrend = s.tree != CurrentTree::DeviceMemory && (s.hasChecked || s.hasSelection) && !s.busy;
    return c;
}

}  // namespace vmx::gui
