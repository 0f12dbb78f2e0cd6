#pragma once
// What is drawn over a record's chart, as data: the linear-mask lines and harmonic families at a
// rotation speed, the lines of a defect type's formulas and the middle line of an envelope
// spectrum (the spectrum mask is in spectrum_mask.h). The graph window, print and the command
// line draw these values, so all three agree.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "diagnostics/bearing.h"
#include "diagnostics/defect_types.h"
#include "diagnostics/linear_mask.h"
#include "diagnostics/middle_line.h"
#include "records/chart_model.h"
#include "records/node_data.h"
#include "storage/dm_data.h"

namespace vmx::graphs {

// A vertical line across the left axis.
struct OverlayLine {
    double x = 0;
    diagnostics::LineColour colour;
    int line = 0;  // the linear-mask line (1-based) it comes from; 0 for defect-formula lines
    bool operator==(const OverlayLine&) const = default;
};

// Defect-formula lines are navy.
inline constexpr diagnostics::LineColour kDefectLineColour{0, 0, 128};
// No family or formula draws more lines than this (a frequency far below the line spacing would
// otherwise ask for millions).
inline constexpr int kMaxOverlayHarmonics = 65535;

// The active lines of a linear mask at `rpm`: a single line of order q at q * rpm / 60 when it
// lies in [minX, maxX]; a harmonic family of base f from its second harmonic 2f up to maxX,
// nothing when f is 0 or below. Each line in the colour of its line number.
std::vector<OverlayLine> LinearMaskLines(const diagnostics::LinearMask& mask, double rpm, double minX, double maxX);

// The lines of a defect type's formulas: rotation frequency rpm / 60, the first five mask lines
// as [Fout], [Fin], [Fball], [Fsep], [Fvr] and the mask's ball count as [z]; each formula's
// frequency F and its harmonics k F up to `largestX`, at most the formula's harmonic count when
// that is not 0. A formula that cannot be evaluated throws vmx::Error with the reason.
std::vector<OverlayLine> DefectFormulaLines(const diagnostics::LinearMask& mask, const diagnostics::TDefectRec& type,
                                            double rpm, double largestX);

// The linear mask linked to the point that fits the record; nullopt when there is none or it
// cannot be read.
std::optional<diagnostics::LinearMask> PointLinearMask(storage::TdmData& data, std::int64_t pointId,
                                                       const records::TNodeData& rec);

// The defect-type list's rule: item 0, or a linear mask of five lines or fewer, shows the linear
// mask; item k > 0 shows the formula lines of the defect type with LTYPE -k (nothing when there
// is no such type). Without a linear mask nothing is drawn.
std::vector<OverlayLine> DefectItemLines(storage::TdmData& data, std::int64_t pointId, const records::TNodeData& rec,
                                         int item, double rpm, double minX, double maxX);

// The middle line of the record's amplitudes in `mode` at the record's frequencies, in dB when
// asked. Empty for records without one.
std::vector<records::ChartPoint> MiddleLinePoints(const records::TNodeData& rec, int mode, bool dB,
                                                  const diagnostics::MiddleLineParams& params);
// What the window draws on its own: the record's own quantity with the calculator's fixed
// parameters.
std::vector<records::ChartPoint> WindowMiddleLine(const records::TNodeData& rec, bool dB);

}  // namespace vmx::graphs
