#include "shell/panel_arrangement.h"

#include <algorithm>

namespace vmx::gui {

PanelSizes ArrangePanels(int extent, bool additionalShown, bool deviceMemoryShown) {
    const int a = additionalShown ? 1 : 0;
    const int m = deviceMemoryShown ? 1 : 0;
    PanelSizes s;
    // Shown panels share the length evenly; each hidden one is left with its strip.
    s.additional = extent / (m + 2) * a + kHiddenPanelStrip * (1 - a);
    s.main = extent - m * (extent / (a + 2)) - kHiddenPanelStrip * (1 - m) - s.additional;
    s.deviceMemory = extent - s.main - s.additional;
    return s;
}

int FirstTreePanelWidth(int windowWidth) { return std::clamp(windowWidth / 3, 320, 480); }

}  // namespace vmx::gui
