#pragma once
// Rebuilding a damaged database file in place. The damaged file is first kept whole under a
// numbered name beside it; every row that can still be read goes into a fresh file; the fresh
// content then replaces the damaged one through the engine, inside one write transaction of the
// database file itself, so that a kill or a full disk leaves the damaged file as it was and a
// write another program committed meanwhile is never lost.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vmx::app {
class ProgressSink;
}  // namespace vmx::app

namespace vmx::storage {

class SqliteDb;

struct TableRows {
    std::string table;
    std::optional<std::int64_t> before;  // none: the damaged table could not be counted
    std::int64_t after = 0;
};

// A row of a plant level whose parent is not in the repaired file.
struct OrphanRow {
    std::string table;
    std::int64_t id = 0;
    std::int64_t parent = 0;
};

struct RepairReport {
    std::filesystem::path damagedCopy;
    std::vector<TableRows> tables;  // every table of the file, in catalogue order
    std::vector<OrphanRow> orphans;
};

// Rebuilds the database open in `db` (read-write, no transaction running). Throws vmx::Error when
// another program holds the file for longer than a writer waits, when the damaged copy cannot be
// written whole (the reason given) and DbError when the fresh file cannot be written; in each case
// the database file is as it was and no copy is left.
// `progress` gets a caption for each stage: keeping the copy, reading the rows, replacing.
RepairReport RebuildDatabaseFile(SqliteDb& db, app::ProgressSink* progress = nullptr);

// What a repair did, for the user: the copy kept, rows before and after where they differ and
// the rows that lost their parent.
std::string DescribeRepair(const std::filesystem::path& file, const RepairReport& report);

}  // namespace vmx::storage
