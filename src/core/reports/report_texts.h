#pragma once
// The texts of the printed reports in both languages: the reports module's table of the shared
// text table (looked up with app::Tr like every core text).
#include <span>

#include "app/texts.h"

namespace vmx::reports {

extern const std::span<const app::TextEntry> kReportTexts;

// Adds the report texts to the shared table (once at start, with the other modules' texts).
void RegisterTexts();

}  // namespace vmx::reports
