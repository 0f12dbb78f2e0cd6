#pragma once
// The rules of the mask and level dialogs, kept apart from the widgets: the coupled bearing
// diameters and when a geometry is complete, the line grid's shown and stored coefficients, the
// line-count steps of a spectrum mask and the LTYPE of a new bearing type.
#include <cstdint>
#include <span>

#include "diagnostics/linear_mask.h"
#include "storage/diagnostics_rows.h"

namespace vmx::gui {

enum class GeometryField { Balls, BallDiameter, ContactAngle, PitchDiameter, OuterDiameter, InnerDiameter };

// After a field was edited: the pitch diameter sets the inner one to 2 pitch - outer; any other
// field sets the pitch diameter to the middle of outer and inner.
void CoupleDiameters(vmx::diagnostics::BearingGeometry& g, GeometryField edited);
// "Add" and "Save" need balls, ball, pitch, inner and outer diameters above 0 and the outer
// diameter above the inner one.
bool GeometryComplete(const vmx::diagnostics::BearingGeometry& g);

// A grid line: the order shown and whether it is a harmonic family. A stored coefficient is shown
// as a family only above 1000 (exactly 1000 stays a plain line of order 1000).
struct ShownCoefficient {
    double order = 0;
    bool family = false;
};
ShownCoefficient ShowCoefficient(float stored);
float StoreCoefficient(double order, bool family);

// The spectrum-mask line count's up-down: position round(log2(count / 100)) within 2..4, and the
// count 2^position * 100 it stands for.
int LineCountPosition(std::int64_t lines);
std::int64_t LineCountOfPosition(int position);

// LTYPE of a new bearing-condition type: one above the largest, never one of the built-in 0..11.
int NewBearingLtype(std::span<const vmx::storage::LevelTypeRow> bearingTypes);

}  // namespace vmx::gui
