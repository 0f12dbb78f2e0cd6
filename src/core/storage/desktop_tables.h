#pragma once
// Tables of the older desktop format (database version "1.0"): a ".DB" data file per table of
// fixed-size records in a chain of blocks, with memos and blobs in a ".MB" file beside it.
// Reading them for the upgrade, checking every block and record, rebuilding a damaged table from
// what can still be read, and writing new tables.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/sqlite_db.h"

namespace vmx::storage {

// Field types of the format, by their codes in the file.
enum class DesktopType : int {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct DesktopField {
    std::string name;
    DesktopType type = DesktopType::Alpha;
    int length = 0;  // bytes in the record (characters of an Alpha field)
};

// What the table's header says.
struct DesktopTableInfo {
    std::vector<DesktopField> fields;
    int recordSize = 0;
    int records = 0;
    int headerSize = 0;
    int blockSize = 0;  // bytes
    int fileBlocks = 0;
    int firstBlock = 0;
    int lastBlock = 0;
    int tableLevel = 0;  // the format version that wrote it
    int codePage = 0;
    int keyFields = 0;   // fields of the primary key (0: no index)
    int autoIncrement = 0;
    int restructureVersion = 0;
    bool writeProtected = false;
};

// Throws vmx::Error with the reason when the header cannot be read.
DesktopTableInfo ReadDesktopHeader(const std::filesystem::path& file);

// Every record of the table, values in field order: texts as UTF-8 (the Windows code page when not
// UTF-8 already), dates, times and timestamps as day counts, logicals and integers as integers,
// memos as text and blobs as bytes (read from the ".MB" file beside the table). Throws
// vmx::Error when the table cannot be read.
void ReadDesktopRows(const std::filesystem::path& file, const std::function<void(std::vector<Value>&)>& each);

// The result of checking every block and record, as the table utility reports it.
enum class DesktopStatus {
    NoErrors = 0,         // every block and record is sound
    Completed = 1,        // damage was found; a rebuild keeps every readable record
    NotCompleted = 2,     // the check could not go through the table
    RebuildManually = 3,
    CannotRebuild = 4,
};
struct DesktopCheck {
    DesktopStatus status = DesktopStatus::NoErrors;
    int blocks = 0;          // blocks in the chain
    int damagedBlocks = 0;
    int readableRecords = 0;
    std::vector<std::string> problems;  // in the order found
};
// Phases of a check or rebuild for progress: header, indexes, data, correction.
enum class DesktopPhase { Header = 0, Indexes = 1, Data = 2, Correction = 8 };
using DesktopProgress = std::function<void(DesktopPhase phase, int percent)>;

DesktopCheck CheckDesktopTable(const std::filesystem::path& file, const DesktopProgress& progress = {});
// Rebuilds the table from every record of its sound blocks: the old file is kept beside it as
// "Backup.Db" (an older one replaced) and a new table with the same fields takes its name; memos
// stay in the ".MB" file. Throws vmx::Error when the header cannot be read or the new file cannot
// be written (the old table is then left in place).
DesktopCheck RebuildDesktopTable(const std::filesystem::path& file, const DesktopProgress& progress = {});

// Writes a new table (and its ".MB" file when a field needs one) with these rows, values as
// ReadDesktopRows gives them. Throws vmx::Error.
void WriteDesktopTable(const std::filesystem::path& file, const std::vector<DesktopField>& fields,
                       const std::vector<std::vector<Value>>& rows);

}  // namespace vmx::storage
