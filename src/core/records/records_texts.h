#pragma once
// The records module's texts: the names shared across the program (kinds, units, header
// settings, alignment, instrument models...) and those of the record tables.
#include <span>

#include "app/texts.h"

namespace vmx::records {

extern const std::span<const app::TextEntry> kSharedTexts;   // names many parts of the program show
extern const std::span<const app::TextEntry> kRecordsTexts;  // value, summary and parameter tables

// Adds the tables above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::records
