/*
 * Stateless arithmetic and checks: each function works from its arguments alone, and the
 * coefficient and line-count functions come in pairs that convert one way and back.
 */
#include "mask_dialog_rules.h"

#include <algorithm>
#include <cmath>

namespace vmx::gui {

using vmx::diagnostics::BearingGeometry;

// The outer diameter is left alone. Outer 90 and inner 40 give pitch 65; editing the pitch to 60
// then gives inner 2 * 60 - 90 = 30.
void CoupleDiameters(BearingGeometry& g, GeometryField edited) {
    if (edited == GeometryField::PitchDiameter)
        g.innerDiameter = 2 * g.pitchDiameter - g.outerDiameter;
    else
        g.pitchDiameter = (g.outerDiameter + g.innerDiameter) / 2;
}

bool GeometryComplete(const BearingGeometry& g) {
    return g.balls > 0 && g.ballDiameter > 0 && g.pitchDiameter > 0 && g.innerDiameter > 0 && g.outerDiameter > 0 &&
           g.outerDiameter > g.innerDiameter;
}

ShownCoefficient ShowCoefficient(float stored) {
    if (stored > vmx::diagnostics::kHarmonicFamilyOffset)
        return {double(stored) - double(vmx::diagnostics::kHarmonicFamilyOffset), true};
    return {double(stored), false};
}

float StoreCoefficient(double order, bool family) {
    return static_cast<float>(family ? order + double(vmx::diagnostics::kHarmonicFamilyOffset) : order);
}

int LineCountPosition(std::int64_t lines) {
    // The logarithm needs a positive count. For 600 lines log2(6) is about 2.58, which rounds to
    // position 3, that is 800 lines.
    if (lines <= 0) return 2;
    const double position = std::round(std::log2(double(lines) / 100.0));
    return static_cast<int>(std::clamp(position, 2.0, 4.0));
}

std::int64_t LineCountOfPosition(int position) { return (std::int64_t{1} << std::clamp(position, 0, 30)) * 100; }

int NewBearingLtype(std::span<const vmx::storage::LevelTypeRow> bearingTypes) {
    // Starting from 11 makes an empty list give 12.
    int largest = 11;
    for (const auto& t : bearingTypes) largest = std::max(largest, t.ltype);
    return largest + 1;
}

}  // namespace vmx::gui
