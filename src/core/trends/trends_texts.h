#pragma once
// The trends module's texts.
#include <span>

#include "app/texts.h"

namespace vmx::trends {

extern const std::span<const app::TextEntry> kTrendsTexts;  // the stack, the forecast and the node resource

// Adds the table above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::trends
