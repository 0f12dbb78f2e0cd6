#pragma once
// The middle line of an envelope spectrum: a smoothed baseline that the modulation depth of a
// line is measured against.
#include <vector>

#include "records/node_data.h"

namespace vmx::diagnostics {

struct MiddleLineParams {
    int passes = 1;
    int shift = 0;        // lines; the output moves left by this much
    double squeeze = 1;
    double k1 = 0.9;
    double k2 = 0.05;
};
// What the calculator uses, and what the spectrum window's dialog starts with.
inline constexpr MiddleLineParams kCalculatorMiddleLine{1, 0, 1, 0.9, 0.05};
inline constexpr MiddleLineParams kDialogMiddleLine{7, 21, 1, 0.7285, 0.13575};

// One value per line of the record's amplitudes in `mode` (empty for a record without them).
// With k1 + 2 k2 = 1 a constant spectrum passes unchanged.
// Only envelope FFT spectra have a middle line.
bool HasMiddleLine(const records::TNodeData& rec);
std::vector<double> MiddleLine(const records::TNodeData& rec, int mode, const MiddleLineParams& p);

}  // namespace vmx::diagnostics
