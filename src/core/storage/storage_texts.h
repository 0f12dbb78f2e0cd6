#pragma once
// The storage module's texts: the database context, versions and upgrade, archives.
#include <span>

#include "app/texts.h"

namespace vmx::storage {

extern const std::span<const app::TextEntry> kDatabaseTexts;  // tables, rows, opening and repair
extern const std::span<const app::TextEntry> kStorageTexts;   // database versions, creation, upgrade, copies
extern const std::span<const app::TextEntry> kArchiveTexts;   // archive files (held by the archive library)

// Adds the tables above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::storage
