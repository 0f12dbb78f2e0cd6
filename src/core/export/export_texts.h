#pragma once
// The texts of the spreadsheet, CSV and UFF export in both languages: the export module's table of
// the shared text table.
#include <span>

#include "app/texts.h"

namespace vmx::xport {

extern const std::span<const app::TextEntry> kExportTexts;

// Adds the export texts to the shared table (once at start, with the other modules' texts).
void RegisterTexts();

}  // namespace vmx::xport
