#pragma once
// Database versions. A database of version "2.0" and later is the set of tables inside the
// folder's Velmorix.db: a version is defined by the tables a complete database of it holds, and
// "present" and "complete" are counted over those tables. Version "1.0" is the older desktop
// format: a set of table files in the folder, recognised by their names only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmx::storage {

inline constexpr std::string_view kCurrentVersion = "3.6";
inline constexpr std::string_view kDesktopFormatVersion = "1.0";

// Context indexes: main database, templates (no database of its own), additional database,
// device memory.
inline constexpr int kMainContext = 0;
inline constexpr int kTemplatesContext = 1;
inline constexpr int kAdditionalContext = 2;
inline constexpr int kDeviceMemoryContext = 3;

// The version of the database in `folder`: the Config row's db_ver; "2.0" when there is no Config
// table (or no row) and the folder does not hold the desktop-format set, which is "1.0"; "" when
// Config exists but cannot be read, or the database file is not readable at all. An empty or
// missing folder is "2.0".
std::string DetectDatabaseVersion(const std::filesystem::path& folder);

// The tables of a complete database of `version` ("1.0": the file names of its set). Throws
// vmx::Error "Unknown database version (%s)!" for any other version; the caller shows it and
// abandons the operation.
std::vector<std::string> VersionFiles(std::string_view version);

// How many of the version's tables exist in the folder's database ("1.0": how many of its files
// exist in the folder, names compared ignoring case).
int CountPresentFiles(const std::filesystem::path& folder, std::string_view version);
bool IsDatabaseComplete(const std::filesystem::path& folder, std::string_view version);
// The folder holds a complete database of its detected version; false for contexts other than
// the main and the additional one.
bool IsDatabasePresent(const std::filesystem::path& folder, int contextIndex);
// Present, and the detected version sorts before the current one by plain string comparison.
bool NeedsUpgrade(const std::filesystem::path& folder, int contextIndex);
// "does not exist" or "is a file, not a folder"; nullopt for a folder.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder);
// Why the folder cannot be opened as a main or additional database, in the user's words (no
// database, not one of ours, damaged, older version); nullopt when it can.
std::optional<std::string> DatabaseProblem(const std::filesystem::path& folder);
// The name is a file of a database: its database file (and the journal and copies beside it),
// the tree filters, a desktop-format table. A link is followed.
bool IsDatabaseFile(const std::filesystem::path& file);
// Plain string order, as the stored versions have always been compared ("10.0" < "3.6").
bool VersionBefore(std::string_view version, std::string_view other);

// Inserts or updates the Config row (device_id "0"). Does nothing when the folder has no database
// or the database has no Config table; errors are swallowed.
void WriteConfig(const std::filesystem::path& folder, std::string_view version, int crc, int type, int state);

struct ConfigRow {
    std::string deviceId;
    std::string version;
    int crc = 0;
    int type = 0;
    int state = 0;
};
// The Config row (device_id "0"); false when there is none or it cannot be read.
bool ReadConfig(const std::filesystem::path& folder, ConfigRow& row);

// The state mark written when a main or additional database is opened: when its type is not 2,
// bit 16 of its state is clear and bit 0 is set, the state becomes 4. The stored version is kept,
// so that an older database opened this way still shows that it needs an upgrade.
// Returns true when the row was rewritten.
bool MarkOpenedState(const std::filesystem::path& folder);

}  // namespace vmx::storage
