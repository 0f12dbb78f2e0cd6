#pragma once
// Bearing defect orders from the geometry, the ten standard lines of a bearing's linear mask and
// the chart colours of linear-mask lines.
#include <array>
#include <cstdint>
#include <vector>

#include "diagnostics/linear_mask.h"

namespace vmx::diagnostics {

// Orders of the rotation frequency: outer ring, inner ring, rolling element, cage, rotation.
// A coefficient the geometry leaves undefined (a zero diameter) is 0.
std::array<double, 5> BearingCoefficients(const BearingGeometry& g);

// Lines 1-5 with the shared names, active; then the same five with " (N)" appended, as harmonic
// families (coefficient + 1000), inactive. Names in the active language.
std::vector<LinearMaskLine> StandardBearingLines(const BearingGeometry& g);

// The name of standard line i (1-based, by i mod 5; " (N)" for lines 6 to 10).
std::string StandardLineName(int line);

struct LineColour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const LineColour&) const = default;
};
// Colour of linear-mask line i (1-based): lines 1-5 green, navy, red, yellow, aqua and lines
// 6-10 the same, so a line and its family share a colour. Further lines keep cycling through
// those five.
LineColour LinearLineColour(int line);

}  // namespace vmx::diagnostics
