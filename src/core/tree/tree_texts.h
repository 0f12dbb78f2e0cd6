#pragma once
// The plant tree module's texts.
#include <span>

#include "app/texts.h"

namespace vmx::tree {

extern const std::span<const app::TextEntry> kTreeTexts;  // plant tree and its commands

// Adds the tables above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::tree
