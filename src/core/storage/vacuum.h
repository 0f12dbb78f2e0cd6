#pragma once
// Rewriting a database file without its free space: a compact copy of a database that may be in
// use (backups), and packing a context's database in place.
#include <filesystem>

namespace vmx::storage {

class TdmData;

// Writes a compact copy of the database file `source` to `target` (which must not exist) in one
// read transaction of the source: the copy holds the last committed state even while another
// connection writes, waiting through the busy timeout for a commit in progress. Throws DbError.
void SnapshotDatabase(const std::filesystem::path& source, const std::filesystem::path& target);

// Rewrites the context's database without free pages. A failure (disk full, the file locked by
// another connection) leaves the file as it was and throws DbError.
void VacuumDatabase(TdmData& ctx);

}  // namespace vmx::storage
