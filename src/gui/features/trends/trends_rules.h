#pragma once
// When the spectrum stack can be opened.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct TrendCommandStates {
    bool showTrend = false;  // "Show trend": the checked (else the selected) nodes of a plant tree
    bool operator==(const TrendCommandStates&) const = default;
};

TrendCommandStates ComputeTrendCommands(const EnablingState& s);

}  // namespace vmx::gui
