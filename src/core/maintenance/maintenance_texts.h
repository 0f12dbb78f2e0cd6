#pragma once
// The maintenance module's texts: backups, restore, transfer between databases, pack.
#include "app/texts.h"

namespace vmx::maintenance {

// Adds the module's table to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::maintenance
