#pragma once
// The graph module's texts.
#include <span>

#include "app/texts.h"

namespace vmx::graphs {

extern const std::span<const app::TextEntry> kGraphsTexts;  // graph windows, their questions and read-outs

// Adds the table above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::graphs
