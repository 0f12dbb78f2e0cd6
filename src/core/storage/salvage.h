#pragma once
// Recovery of a damaged database file: a fresh file with the same tables and indexes that holds
// every row that can still be read, keeping row IDs and the auto-increment counters (a row whose
// ID repeats another's, the mark of a damaged key, is kept under a new ID).
#include <cstdint>
#include <filesystem>

namespace vmx::storage {

class SqliteDb;

// Writes the fresh file `target` (replaced when present) from the open database `source`, which
// is only read. Rows the fresh table refuses (a damaged value breaking a constraint) are left
// out like unreadable ones. Returns the number of rows copied. Throws DbError when the catalogue itself is unreadable or
// the fresh file cannot be written; `target` is removed again in that case.
std::int64_t SalvageDatabase(SqliteDb& source, const std::filesystem::path& target);

}  // namespace vmx::storage
