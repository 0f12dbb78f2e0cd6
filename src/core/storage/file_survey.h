#pragma once
// What a database file holds and how sound it is, read through a read-only connection of its own
// without opening a context (the command line's description and check of a folder).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vmx::storage {

// The rows of every table in the file; empty when there is no file, nullopt when it cannot be read.
std::optional<std::map<std::string, std::int64_t>> TableRowCounts(const std::filesystem::path& file);

struct TableVerdict {
    std::string table;
    bool present = false;
    bool sound = false;
    std::string report;  // the engine's words when not sound
};
// The engine's check of each of `tables`, in order, then the damage none of them holds (the
// auto-increment counters; kWholeFile: the file's own bookkeeping); nullopt when the file cannot
// be read or is in use.
std::optional<std::vector<TableVerdict>> CheckFileTables(const std::filesystem::path& file,
                                                         std::span<const std::string> tables);

// Whether the last session that opened the file closed it; a file that cannot be read was not.
bool FileClosedCleanly(const std::filesystem::path& file);

}  // namespace vmx::storage
