#pragma once
// What the mask and line dialogs draw while the user browses: they know no chart, the window
// that opens them passes these in and draws on its own preview series.
#include <functional>
#include <vector>

#include "diagnostics/linear_mask.h"
#include "diagnostics/masks.h"

namespace vmx::gui {

// A spectrum mask's entries to show; no entries hides the preview.
using MaskPreview = std::function<void(const std::vector<vmx::diagnostics::SpectrumMaskEntry>&)>;
// A linear mask whose active lines to show (at the point's speed, the window knows it); a mask
// without lines hides the preview.
using LinesPreview = std::function<void(const vmx::diagnostics::LinearMask&)>;
// The middle line of the shown record, one value per line in the record's mode (never dB).
using MiddleLinePreview = std::function<void(const std::vector<double>&)>;

}  // namespace vmx::gui
