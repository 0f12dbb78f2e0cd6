#pragma once
// The database context: one database folder, its SQLite file, which of its tables are open and
// their checks and repair, cascading deletes and the per-level ID filters. What is read and
// written lives in the operations beside it (plant_rows, measurement_store, mask_rows,
// diagnostics_rows, placing_rows, ...). Three contexts live for the whole run (main, additional,
// device memory).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "storage/integrity.h"
#include "storage/repair.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"

namespace vmx::app {
class Prompter;
}  // namespace vmx::app

namespace vmx::storage {

class DatabaseUser;

inline constexpr const char* kDatabaseFileName = "Velmorix.db";

// One field with its value. Field names are matched (ignoring case) against the schema.
struct FieldValue {
    std::string field;
    Value value;
};
using Row = std::vector<FieldValue>;

// The value of a field in a row read back; nullptr when the row has no such field.
const Value* FindValue(const Row& row, std::string_view field);

// Whether a write fills in the values the storage sets by itself (dates, new-row defaults).
// Copying rows between databases keeps them as they are. Required fields and string lengths are
// enforced either way.
enum class RowHooks { Apply, Skip };


class TdmData {
public:
    // The tables whose being open makes the context usable.
    static std::span<const std::string_view> RequiredTables();

    TdmData(std::string sessionName, std::string alias);
    ~TdmData();
    TdmData(const TdmData&) = delete;
    TdmData& operator=(const TdmData&) = delete;

    const std::string& SessionName() const { return sessionName_; }
    const std::string& Alias() const { return alias_; }

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path DatabaseFile() const { return folder_ / kDatabaseFileName; }
    // When different from the current folder: closes the connection and every table, and
    // reconnects to the file in the new folder when it exists. Tables stay closed until opened.
    void SetFolder(const std::filesystem::path& folder);

    // Closes every table and the connection; a database this context marked as in use is
    // marked closed cleanly.
    void CloseAll();
    // Connects and opens every table that exists with its fields (no checks).
    void ReopenAll();
    // Whether the connection is up (the file existed when last connected).
    bool Connected() const { return db_.IsOpen(); }
    // Whether no other connection holds the write lock of the file: takes it for a moment and
    // lets it go. Throws vmx::Error without a file, DbError on any other failure.
    bool WriteLockFree();

    bool IsTableOpen(std::string_view table) const;
    bool AllTablesOpen() const;
    // 0 open, 1 failed, 2 failed after a verification or repair reported damage. Verify checks
    // the table's integrity; repair rebuilds its indexes and, when the table is damaged, replaces
    // it by a fresh one holding every row that can still be read (in one transaction).
    int OpenTableChecked(std::string_view table, bool verify, bool repair, bool forceIndexRebuild);
    // The engine's message of the last failed open.
    const std::string& LastOpenError() const { return lastOpenError_; }
    // Opens every table of the context, asking through `prompter` whether to repair a table that
    // will not open; No throws vmx::SilentCancel. The tables are checked in full only when the
    // last session that opened the database did not close it (see ClosedCleanly); otherwise the
    // open checks the header, the schema and the Config row, and CheckAllTables finds damage
    // that came from outside.
    void OpenAllTables(app::Prompter& prompter);
    // Whether the last OpenAllTables checked every table in full.
    bool LastOpenCheckedFully() const { return lastOpenFull_; }
    // The engine's full check of every table of the context: the damaged tables with the
    // engine's report, none when sound. Throws DbError when the check cannot run.
    std::vector<TableDamage> CheckAllTables();
    // The repair question of the open for each damaged table (the engine's report shown), and
    // the repair when the answer is Yes; No throws vmx::SilentCancel and leaves the rest as is.
    void OfferRepair(const std::vector<TableDamage>& damage, app::Prompter& prompter);
    // The copy of the damaged file kept beside it by the last repair that rebuilt the file of
    // this folder; none when no repair has.
    const std::optional<std::filesystem::path>& DamagedCopy() const { return damagedCopy_; }
    // What the last rebuild of the file kept and lost; none when no repair has rebuilt it.
    const std::optional<RepairReport>& LastRepair() const { return lastRepair_; }
    // True when the database file (or its folder) cannot be written.
    bool ReadOnly() const { return readOnly_; }

    // Every write commits at once, so there is never an unposted row; a transaction still
    // running on the connection gets its dirty pages written to the file. Errors are swallowed.
    void Flush() noexcept;
    // Flush() of every live context.
    static void FlushAll() noexcept;

    // The defaults of new InfoLevel rows: the "Bearing Settings" of the settings file.
    void SetBearingSettings(const app::BearingSettings& settings) { infoDefaults_ = settings; }
    const app::BearingSettings& GetInfoLevelDefaults() const { return infoDefaults_; }

    // How the cascade below a level table runs. Both delete exactly the same rows: SetWise
    // collects the whole subtree level by level and deletes each dependent table's rows with one
    // statement per level; RowByRow deletes each row with its own cascade (slow on large
    // subtrees, kept as the plain form of the same rule).
    enum class Cascade { SetWise, RowByRow };
    // Deletes the level's rows with these IDs with their subtrees and dependent rows (set-wise),
    // in one transaction (joining a running one). Missing IDs are skipped. Returns the number of
    // rows of the level deleted.
    int DeleteNodes(int level, std::span<const std::int64_t> ids);

    // --- Per-level ID filters. An empty list removes that level's filter. ---
    void SetLevelFilters(const std::array<std::vector<std::int64_t>, kLevelCount>& lists);
    bool HasLevelFilter(int level) const;
    // Whether a row of that level with this ID passes the filter.
    bool PassesLevelFilter(int level, std::int64_t id) const;

private:
    // The connection and the generic row access by table and field names are for storage's own
    // operations (through storage/row_access.h): callers outside storage use the named
    // operations. Table and field names are checked against the schema; values are bound.
    friend class RowAccess;
    friend class WriteTransaction;
    // Tests plant rows and damage no operation would write through raw SQL (tests/support).
    friend struct RawSqlForTests;

    // The connection, connecting first when the file exists. Throws vmx::Error without a file.
    SqliteDb& Db();
    // A condition for the level's `ID` column ("" when unfiltered) and the values to bind to
    // its parameters, in order, e.g. "ID IN (?,?,?)". One parameter per ID: for lists longer
    // than the connection's parameter limit, read unfiltered and test PassesLevelFilter.
    struct FilterClause {
        std::string sql;
        std::vector<std::int64_t> params;
    };
    FilterClause LevelFilterClause(int level, std::string_view idColumn = "ID") const;
    // Appends a row with the new-row defaults and post hooks of its table; fields left out
    // take their defaults (or NULL). String fields are cut to their length. A required field
    // that stays NULL refuses the row with vmx::Error. Returns the new auto-increment ID, or
    // 0 for tables without one.
    std::int64_t InsertRow(std::string_view table, const Row& values, RowHooks hooks = RowHooks::Apply);
    // Updates every row matching `where` (all pairs equal, joined with AND) with the post hooks
    // of its table. Returns the number of rows changed.
    int UpdateWhere(std::string_view table, const Row& values, const Row& where,
                    RowHooks hooks = RowHooks::Apply);
    // Rows matching `where` (empty: all), every field of the table, in the table's key order.
    std::vector<Row> SelectWhere(std::string_view table, const Row& where);
    std::int64_t CountWhere(std::string_view table, const Row& where);
    // Deletes every row matching `where`, each with the rows that depend on it, in one
    // transaction (joining a running one). An empty selection is not an error. Returns the
    // number of rows of `table` deleted.
    int DeleteWhere(std::string_view table, const Row& where, Cascade cascade = Cascade::SetWise);

    void Connect();
    int DeleteRows(const TableDef& table, const Row& where);
    // The set-wise cascade: deletes the rows of `level` listed in the scratch table with
    // everything below and depending on them, then empties the scratch table.
    int DeleteCollectedSubtrees(int level);
    void ClearScratch();
    void DeleteDependents(const TableDef& table, std::int64_t id);
    bool RepairTable(const TableDef& table, bool forceIndexRebuild);
    bool ReindexKeptWhenSound(const TableDef& table);
    // The whole file's check; false with the first damage in lastOpenError_.
    bool WholeFileSound();
    // Rebuilds the file unless it is sound; true when it is sound after.
    bool RepairFile();
    bool TableLooksOpen(const TableDef& table);
    void RebuildFile();
    bool ClosedCleanly();
    void RepairAsked(std::string_view table, app::Prompter& prompter);
    void SetInUseMark(bool inUse) noexcept;

    std::string sessionName_;
    std::string alias_;
    std::filesystem::path folder_;
    SqliteDb db_;
    std::set<std::string, std::less<>> openTables_;
    bool readOnly_ = false;
    bool inUseMarked_ = false;
    bool lastOpenFull_ = false;
    std::string lastOpenError_;
    std::optional<std::filesystem::path> damagedCopy_;
    std::optional<RepairReport> lastRepair_;
    std::unique_ptr<DatabaseUser> user_;  // while this context marks the database in use
    app::BearingSettings infoDefaults_;
    std::array<std::vector<std::int64_t>, kLevelCount> levelFilters_;  // sorted, unique
};

}  // namespace vmx::storage
