#pragma once
// The diagnostics module's texts.
#include <span>

#include "app/texts.h"

namespace vmx::diagnostics {

extern const std::span<const app::TextEntry> kDiagnosticsTexts;  // formulas, masks, defect levels

// Adds the tables above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::diagnostics
