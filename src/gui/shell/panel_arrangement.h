#pragma once
// How the tree panel shares its length between the main, additional and device-memory trees.
// A hidden sub-panel keeps a thin strip so that it can be found again.

namespace vmx::gui {

inline constexpr int kHiddenPanelStrip = 5;

struct PanelSizes {
    int main = 0;
    int additional = 0;
    int deviceMemory = 0;
    bool operator==(const PanelSizes&) const = default;
};

// `extent` is the tree panel's width (side by side) or height (stacked); the two flags tell
// whether the additional and the device-memory sub-panels are shown. The main tree always is.
PanelSizes ArrangePanels(int extent, bool additionalShown, bool deviceMemoryShown);

// The tree panel's width before the user sets one: a third of the window, within limits that
// keep names readable and leave the pages room. When the window grows, the panel takes
// kTreePanelStretch of every kDataPanelStretch + kTreePanelStretch pixels added.
int FirstTreePanelWidth(int windowWidth);
inline constexpr int kTreePanelStretch = 1;
inline constexpr int kDataPanelStretch = 3;

}  // namespace vmx::gui
