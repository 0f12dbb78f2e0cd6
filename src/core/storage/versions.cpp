/*
 * Works out which database version a folder holds, whether its set of tables is whole and why it
 * cannot be opened, and reads or rewrites its Config row. DetectDatabaseVersion names the version,
 * VersionFiles turns that into the expected tables or files, and CountPresentFiles compares them
 * with what is there; the completeness, presence and upgrade checks build on these three. Nothing
 * is cached: a function that needs the database opens its own connection and drops it on return,
 * so an answer holds only for the moment of the call.
 */
#include "storage/versions.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/dm_data.h"
#include "storage/sqlite_db.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

constexpr std::string_view kConfigTable = "Config";
constexpr std::string_view kConfigDeviceId = "0";

// The tables each version added; a version holds its own and those of every version before it.
const std::vector<std::string> kTables20 = {"Alarms",         "ElVozWorkOut", "InfoLevel", "MaskLinks", "WMBSetup",
                                            "Factory",        "InfoLevelTypes", "Location", "Masks",
                                            "Measurements",   "PictureLinks", "Pictures",  "Routes",
                                            "Workshop"};

// DetectDatabaseVersion needs all 19 names to call a folder "1.0", so adding or dropping one here
// changes which folders are recognised.
const std::vector<std::string> kFiles10 = {
    "Alarms.DB",         "Factory.db",      "Location.DB",      "MaskLinks.DB",   "Masks.DB",
    "Measurements.DB",   "PictureLinks.DB", "Pictures.DB",      "Routes.DB",      "Workshop.DB",
    "Factory.MB",        "Location.MB",     "Masks.MB",         "Measurements.MB", "PictureLinks.MB",
    "Pictures.MB",       "Routes.MB",       "Workshop.MB",      "InfoLevel.DB"};

bool FileExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Names of the regular files in the folder.
std::vector<std::string> FolderFiles(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A listing error ends the loop and keeps the names gathered so far; nothing is thrown for it.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) out.push_back(it->path().filename().string());
    }
    return out;
}

// Tables of the folder's database; empty when there is no database file. Throws DbError when the
// file is there but cannot be read.
std::vector<std::string> DatabaseTables(const fs::path& folder) {
    const fs::path file = folder / kDatabaseFileName;
    if (!FileExists(file)) return {};
    SqliteDb db(file, OpenMode::ReadWrite);  // read-write so that an interrupted write is rolled back
    return db.ListTables();
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return base::EqualsIgnoreCase(n, name); });
}

// Counts over `wanted`, so extra names in `have` do not matter and the result reaches
// wanted.size() only when every wanted name is found.
int CountContained(const std::vector<std::string>& have, const std::vector<std::string>& wanted) {
    return static_cast<int>(
        std::count_if(wanted.begin(), wanted.end(), [&](const std::string& w) { return Contains(have, w); }));
}

}  // namespace

// Compares character by character: "3.5" comes before "3.51", and "3.51" before "3.6" because '5'
// sorts before '6'.
bool VersionBefore(std::string_view version, std::string_view other) { return version < other; }

bool IsDatabaseFile(const fs::path& file) {
    std::error_code ec;
    // Links are resolved first, so a link is judged by its target; the weak form also accepts a
    // file that does not exist yet.
    const fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec || !real.has_filename()) return false;
    const fs::path folder = real.parent_path();
    const std::string name = real.filename().string();
    // A prefix test, so "Velmorix.db-journal" matches as well as the database itself; these names
    // and "filters" count only beside an existing database file.
    const bool databaseFile = name.rfind(kDatabaseFileName, 0) == 0 || name == "filters";
    if (databaseFile && FileExists(folder / kDatabaseFileName)) return true;
    // A desktop table name counts only when that file is already there: a new "Masks.DB" in an
    // empty folder is not a database file.
    return Contains(kFiles10, name) && Contains(FolderFiles(folder), name);
}

// The list grows step by step and is returned at the first match, so the checks must stay in
// version order: "3.3" leaves with the 14 tables of "2.0" plus Config and ReportsData, 16 in all,
// and "3.6" with 18.
std::vector<std::string> VersionFiles(std::string_view version) {
    if (version == kDesktopFormatVersion) return kFiles10;
    std::vector<std::string> tables = kTables20;
    if (version == "2.0") return tables;
    tables.push_back("Config");
    if (version == "3.0" || version == "3.1") return tables;
    tables.push_back("ReportsData");
    if (version == "3.2" || version == "3.3") return tables;
    tables.push_back("DeletedNodes");
    if (version == "3.4" || version == "3.5" || version == "3.51") return tables;
    tables.push_back("Attributes");
    if (version == kCurrentVersion) return tables;
    throw vmx::Error(app::TrF("strUnknownDbVersion", {std::string(version)}));
}

int CountPresentFiles(const fs::path& folder, std::string_view version) {
    // Stands before the try, so an unknown or empty version still throws instead of being counted
    // as 0.
    const std::vector<std::string> wanted = VersionFiles(version);
    if (version == kDesktopFormatVersion) return CountContained(FolderFiles(folder), wanted);
    try {
        return CountContained(DatabaseTables(folder), wanted);
    } catch (const vmx::Error&) {
        return 0;  // a file that is not a readable database holds no tables
    }
}

bool IsDatabaseComplete(const fs::path& folder, std::string_view version) {
    return CountPresentFiles(folder, version) == static_cast<int>(VersionFiles(version).size());
}

// Starts from "2.0". A Config table settles the answer at once, even with no row or an empty
// db_ver; without one the desktop set is looked for, so 19 matching files give "1.0" while 18
// leave "2.0".
std::string DetectDatabaseVersion(const fs::path& folder) {
    std::string version = "2.0";
    const fs::path file = folder / kDatabaseFileName;
    if (FileExists(file)) {
        try {
            SqliteDb db(file, OpenMode::ReadWrite);
            if (db.TableExists(kConfigTable)) {
                Statement st(db, "SELECT db_ver FROM Config WHERE device_id = ?");
                st.BindText(1, kConfigDeviceId);
                if (st.Step() && !st.IsNull(0)) {
                    std::string stored = st.GetText(0);
                    if (!stored.empty()) version = std::move(stored);
                }
                return version;
            }
        } catch (const std::exception&) {
            // Empty rather than "2.0", which lets DatabaseProblem report damage instead of an old
            // version.
            return "";
        }
    }
    if (CountContained(FolderFiles(folder), kFiles10) == static_cast<int>(kFiles10.size())) {
        version = std::string(kDesktopFormatVersion);
    }
    return version;
}

bool IsDatabasePresent(const fs::path& folder, int contextIndex) {
    if (contextIndex != kMainContext && contextIndex != kAdditionalContext) return false;
    return IsDatabaseComplete(folder, DetectDatabaseVersion(folder));
}

std::optional<std::string> FolderProblem(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return std::nullopt;
    return app::TrF(fs::exists(folder, ec) ? "strNotAFolder" : "strFolderMissing", {folder.string()});
}

// Checks run from the outside in: folder, file, readability, version, tables, age. Each step
// relies on the earlier ones, and the first that fails gives the message.
std::optional<std::string> DatabaseProblem(const fs::path& folder) {
    const std::string shown = folder.string();
    std::error_code ec;
    if (auto problem = FolderProblem(folder)) return problem;
    const fs::path file = folder / kDatabaseFileName;
    std::vector<std::string> tables;
    if (FileExists(file)) {
        try {
            tables = DatabaseTables(folder);
        } catch (const DbError& e) {
            // A file another program holds locked is not damaged.
            if (e.PrimaryCode() == SQLITE_BUSY || e.PrimaryCode() == SQLITE_LOCKED) return app::TrF("strDbBusy", {shown});
            return app::TrF(e.PrimaryCode() == SQLITE_NOTADB ? "strDbForeign" : "strDbDamaged", {shown});
        } catch (const vmx::Error& e) {
            return std::string(e.what());
        }
    } else if (!fs::exists(file, ec)) {
        // Without a database file only the full desktop set goes on; it skips the table counts
        // below and ends as an older version.
        if (DetectDatabaseVersion(folder) != kDesktopFormatVersion) return app::TrF("strDbNone", {shown});
    } else {
        return app::TrF("strDbForeign", {shown});  // a folder or a device under the database's name
    }
    const std::string version = DetectDatabaseVersion(folder);
    if (version.empty()) return app::TrF("strDbDamaged", {shown});
    std::vector<std::string> wanted;
    try {
        // A stored version such as "3.7" is unknown here, and the exception's text becomes the
        // answer.
        wanted = VersionFiles(version);
    } catch (const vmx::Error& e) {
        return std::string(e.what());
    }
    if (version != kDesktopFormatVersion) {
        // None of our tables: an empty file or another program's database.
        if (CountContained(tables, kTables20) == 0) return app::TrF("strDbForeign", {shown});
        if (CountContained(tables, wanted) != static_cast<int>(wanted.size())) return app::TrF("strDbDamaged", {shown});
    }
    if (VersionBefore(version, kCurrentVersion)) return app::TrF("strDbOldVersion", {shown, version});
    return std::nullopt;
}

bool NeedsUpgrade(const fs::path& folder, int contextIndex) {
    return IsDatabasePresent(folder, contextIndex) && VersionBefore(DetectDatabaseVersion(folder), kCurrentVersion);
}

void WriteConfig(const fs::path& folder, std::string_view version, int crc, int type, int state) {
    const fs::path file = folder / kDatabaseFileName;
    if (!FileExists(file)) return;
    try {
        SqliteDb db(file, OpenMode::ReadWrite);
        if (!db.TableExists(kConfigTable)) return;
        Transaction tx(db);
        Statement update(db, "UPDATE Config SET db_ver = ?, db_crc = ?, db_type = ?, db_state = ? WHERE device_id = ?");
        update.BindText(1, version).BindInt(2, crc).BindInt(3, type).BindInt(4, state).BindText(5, kConfigDeviceId);
        update.Run();
        // No row matched the update, so the row is inserted instead; one transaction covers both
        // statements.
        if (db.Changes() == 0) {
            Statement insert(db,
                             "INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES (?, ?, ?, ?, ?)");
            insert.BindText(1, kConfigDeviceId).BindText(2, version).BindInt(3, crc).BindInt(4, type).BindInt(5, state);
            insert.Run();
        }
        tx.Commit();
    } catch (const std::exception&) {
        // The Config row is a mark, not data: failing to write it must not stop the caller.
    }
}

bool ReadConfig(const fs::path& folder, ConfigRow& row) {
    const fs::path file = folder / kDatabaseFileName;
    if (!FileExists(file)) return false;
    try {
        SqliteDb db(file, OpenMode::ReadWrite);
        if (!db.TableExists(kConfigTable)) return false;
        Statement st(db, "SELECT device_id, db_ver, db_crc, db_type, db_state FROM Config WHERE device_id = ?");
        st.BindText(1, kConfigDeviceId);
        // The caller's `row` is still untouched when there is no Config row.
        if (!st.Step()) return false;
        row.deviceId = st.GetText(0);
        row.version = st.GetText(1);
        row.crc = static_cast<int>(st.GetInt(2));
        row.type = static_cast<int>(st.GetInt(3));
        row.state = static_cast<int>(st.GetInt(4));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MarkOpenedState(const fs::path& folder) {
    ConfigRow row;
    if (!ReadConfig(folder, row)) return false;
    // State 1 with type 1, as a newly created database has, passes; 0x10001 does not, because bit
    // 16 is set.
    const bool mark = row.type != 2 && (row.state & 0x10000) == 0 && (row.state & 1) != 0;
    if (!mark) return false;
    // The state is replaced, not combined: 1 becomes 4, whose bit 0 is clear, so the next opening
    // changes nothing. The stored crc is reset to 0.
    WriteConfig(folder, row.version, 0, row.type, 4);
    return true;
}

}  // namespace vmx::storage
