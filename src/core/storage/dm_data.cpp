#include "storage/dm_data.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "app/interaction.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/row_access.h"
#include "storage/database_users.h"
#include "storage/repair.h"
#include "base/plant_levels.h"

namespace vmx::storage {

namespace {

constexpr std::string_view kRequiredTables[] = {"Factory",      "Workshop", "Routes",     "Location",
                                                "Measurements", "Masks",    "MaskLinks",  "Pictures",
                                                "PictureLinks", "Alarms",   "ReportsData"};

// A repair that keeps failing is not asked about forever when every answer is Yes.
constexpr int kMaxRepairAttempts = 10;

// A rebuild that could not be done (the file busy, no room for the copy) left the file as it was:
// asking again would not help, so it ends the repair with its reason.
class RebuildFailed : public vmx::Error {
public:
    using vmx::Error::Error;
};

// Live contexts, for FlushAll.
std::mutex gContextsMutex;
std::set<TdmData*>& Contexts() {
    static std::set<TdmData*> contexts;
    return contexts;
}

bool IsLevelTable(const TableDef& t) {
    return t.level >= 0;
}

const TableDef& TableOf(std::string_view name) {
    const TableDef* t = FindTable(name);
    if (t == nullptr) throw vmx::Error(app::TrF("strDbUnknownTable", {std::string(name)}));
    return *t;
}

const FieldDef& FieldOf(const TableDef& table, std::string_view name) {
    const FieldDef* f = table.Field(name);
    if (f == nullptr)
        throw vmx::Error(app::TrF("strDbUnknownField", {std::string(table.name), std::string(name)}));
    return *f;
}

// Values resolved against the schema: the schema's field, its (possibly cut) value.
struct Resolved {
    const FieldDef* field;
    Value value;
};

Value Normalised(const FieldDef& f, const Value& v) {
    if (f.type == FieldType::String && f.size > 0) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            // Longer texts are cut at a character boundary, as the stored data always was.
            if (base::Utf8Length(*s) > static_cast<std::size_t>(f.size)) {
                return base::Utf8Left(*s, static_cast<std::size_t>(f.size));
            }
        }
    }
    return v;
}

// Whether a value of this kind can be stored in the field without changing its meaning.
bool Fits(const FieldDef& f, const Value& v) {
    switch (v.index()) {
        case 0:
            return true;  // NULL
        case 1:           // integer
            return f.type != FieldType::String && f.type != FieldType::Memo && f.type != FieldType::Blob;
        case 2:  // double
            return f.type == FieldType::Float || f.type == FieldType::DateTime || f.type == FieldType::Date;
        case 3:
            return f.type == FieldType::String || f.type == FieldType::Memo;
        case 4:
            return f.type == FieldType::Blob;
    }
    return false;
}

std::vector<Resolved> Resolve(const TableDef& table, const Row& values) {
    std::vector<Resolved> out;
    for (const auto& fv : values) {
        const FieldDef& f = FieldOf(table, fv.field);
        if (!Fits(f, fv.value)) {
            throw vmx::Error(app::TrF("strDbFieldType", {std::string(table.name), std::string(f.name)}));
        }
        for (const auto& r : out) {
            if (r.field == &f) throw vmx::Error(app::TrF("strDbFieldTwice", {std::string(f.name)}));
        }
        out.push_back({&f, Normalised(f, fv.value)});
    }
    return out;
}

Resolved* Find(std::vector<Resolved>& values, std::string_view field) {
    for (auto& r : values) {
        if (base::EqualsIgnoreCase(r.field->name, field)) return &r;
    }
    return nullptr;
}

// Sets a field unless the writer gave it (`onlyWhenAbsent`), or always.
void Put(std::vector<Resolved>& values, const TableDef& table, std::string_view field, Value v,
         bool onlyWhenAbsent) {
    if (Resolved* r = Find(values, field)) {
        if (!onlyWhenAbsent) r->value = std::move(v);
        return;
    }
    values.push_back({&FieldOf(table, field), std::move(v)});
}

void RefuseNullRequired(const TableDef& table, const std::vector<Resolved>& values, bool wholeRow) {
    for (const auto& f : table.fields) {
        if (!f.required || f.type == FieldType::AutoInc) continue;
        bool given = false;
        bool null = true;
        for (const auto& r : values) {
            if (r.field == &f) {
                given = true;
                null = IsNull(r.value);
            }
        }
        if ((wholeRow && null) || (given && null)) {
            throw vmx::Error(app::TrF("strDbFieldRequired", {std::string(f.name)}));
        }
    }
}

// " WHERE (A = ?) AND (B IS NULL)" with the values to bind, in order.
std::string WhereClause(const TableDef& table, const Row& where, std::vector<Value>& params) {
    std::string sql;
    for (const auto& fv : where) {
        const FieldDef& f = FieldOf(table, fv.field);
        sql += sql.empty() ? " WHERE " : " AND ";
        if (IsNull(fv.value)) {
            sql += "(" + std::string(f.name) + " IS NULL)";
        } else {
            sql += "(" + std::string(f.name) + " = ?)";
            params.push_back(fv.value);
        }
    }
    return sql;
}

bool FileWritable(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto perms = std::filesystem::status(file, ec).permissions();
    if (ec) return false;
    // The owner's write bit is the file's read-only attribute: it counts even for a superuser.
    if ((perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none) return false;
    // The rollback journal is created beside the file, so the folder must be writable too.
    return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& p) {
    std::string s = p.string();
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

}  // namespace

const Value* FindValue(const Row& row, std::string_view field) {
    for (const auto& fv : row) {
        if (base::EqualsIgnoreCase(fv.field, field)) return &fv.value;
    }
    return nullptr;
}

std::span<const std::string_view> TdmData::RequiredTables() {
    return kRequiredTables;
}

TdmData::TdmData(std::string sessionName, std::string alias)
    : sessionName_(std::move(sessionName)), alias_(std::move(alias)) {
    std::lock_guard lock(gContextsMutex);
    Contexts().insert(this);
}

TdmData::~TdmData() {
    {
        std::lock_guard lock(gContextsMutex);
        Contexts().erase(this);
    }
    CloseAll();
}

// ---------------------------------------------------------------------------------------------
// Connection and tables

void TdmData::Connect() {
    if (db_.IsOpen() || folder_.empty()) return;
    const std::filesystem::path file = DatabaseFile();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    const bool writable = FileWritable(file, folder_);
    db_.Open(file, writable ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    readOnly_ = !writable || db_.IsReadOnly();
}

SqliteDb& TdmData::Db() {
    Connect();
    if (!db_.IsOpen()) throw vmx::Error(app::TrF("strDbNoDatabase", {DatabaseFile().string()}));
    return db_;
}

bool TdmData::WriteLockFree() {
    SqliteDb& db = Db();
    try {
        db.Exec("BEGIN IMMEDIATE");
        db.Exec("ROLLBACK");
    } catch (const DbError& e) {
        if (e.PrimaryCode() == SQLITE_BUSY || e.PrimaryCode() == SQLITE_LOCKED) return false;
        throw;
    }
    return true;
}

void TdmData::SetFolder(const std::filesystem::path& folder) {
    if (WithoutTrailingSeparator(folder) == WithoutTrailingSeparator(folder_)) return;
    CloseAll();
    folder_ = folder;
    damagedCopy_.reset();
    lastRepair_.reset();
    try {
        Connect();
    } catch (const DbError&) {
        // An unreadable file shows up when its tables are opened.
    }
}

void TdmData::CloseAll() {
    SetInUseMark(false);
    openTables_.clear();
    db_.Close();
}

// A Config row that cannot be read counts as not closed cleanly too: the full check says why.
bool TdmData::ClosedCleanly() {
    try {
        if (!storage::ClosedCleanly(Db())) return false;
        Statement config(db_, "SELECT db_ver FROM Config WHERE device_id = '0'");
        return config.Step() && !config.GetText(0).empty();
    } catch (const vmx::Error&) {
        return false;
    }
}

void TdmData::SetInUseMark(bool inUse) noexcept {
    if (inUse == inUseMarked_) return;
    try {
        if (!db_.IsOpen() || db_.InTransaction()) return;
        if (inUse) {
            user_ = std::make_unique<DatabaseUser>(DatabaseFile());
            MarkInUse(db_, true);
        } else {
            user_.reset();
            // Another session still has it open, or one ended without closing it: the mark stays.
            const DatabaseUsers users = SurveyDatabaseUsers(DatabaseFile());
            if (users.live == 0 && users.ended == 0) MarkInUse(db_, false);
        }
        inUseMarked_ = inUse;
    } catch (const std::exception& e) {
        // Without the mark the next open checks cheaply; the background check still runs.
        app::Log(std::string("Database in-use mark not written: ") + e.what());
        if (!inUse) inUseMarked_ = false;
        if (inUse) user_.reset();
    }
}

std::vector<TableDamage> TdmData::CheckAllTables() {
    const auto names = CurrentTableNames();
    return CheckTables(Db(), names).value_or(std::vector<TableDamage>{});
}

void TdmData::ReopenAll() {
    openTables_.clear();
    try {
        Connect();
        if (!db_.IsOpen()) return;
        for (auto name : CurrentTableNames()) {
            const TableDef& t = GetTable(name);
            if (TableLooksOpen(t)) openTables_.insert(std::string(t.name));
        }
    } catch (const DbError&) {
        // Tables that cannot be seen stay closed; AllTablesOpen tells.
    }
}

bool TdmData::IsTableOpen(std::string_view table) const {
    const TableDef* t = FindTable(table);
    return t != nullptr && openTables_.count(t->name) > 0;
}

bool TdmData::AllTablesOpen() const {
    return std::all_of(std::begin(kRequiredTables), std::end(kRequiredTables),
                       [this](std::string_view t) { return openTables_.count(t) > 0; });
}

// A table is open when it exists with every field the program reads and writes.
bool TdmData::TableLooksOpen(const TableDef& table) {
    if (!db_.TableExists(table.name)) {
        lastOpenError_ = app::TrF("strDbNoTable", {std::string(table.name)});
        return false;
    }
    const std::vector<std::string> columns = db_.TableColumns(table.name);
    for (const auto& f : table.fields) {
        const bool present = std::any_of(columns.begin(), columns.end(), [&](const std::string& c) {
            return base::EqualsIgnoreCase(c, f.name);
        });
        if (!present) {
            lastOpenError_ = app::TrF("strDbUnknownField", {std::string(table.name), std::string(f.name)});
            return false;
        }
    }
    return true;
}

int TdmData::OpenTableChecked(std::string_view table, bool verify, bool repair, bool forceIndexRebuild) {
    lastOpenError_.clear();
    const TableDef* def = FindTable(table);
    if (def == nullptr) {
        lastOpenError_ = app::TrF("strDbUnknownTable", {std::string(table)});
        return 1;
    }
    openTables_.erase(std::string(def->name));

    bool damaged = false;
    bool unreadableFile = false;
    try {
        Connect();
    } catch (const DbError& e) {
        lastOpenError_ = e.what();
        unreadableFile = e.IsCorruption();
    }
    if (!db_.IsOpen()) {
        if (lastOpenError_.empty()) lastOpenError_ = app::TrF("strDbNoDatabase", {DatabaseFile().string()});
        return unreadableFile && (verify || repair) ? 2 : 1;
    }

    if (verify) {
        try {
            std::string report;
            if (!db_.CheckTable(def->name, false, &report)) {
                damaged = true;
                lastOpenError_ = report;
            }
        } catch (const DbError& e) {
            lastOpenError_ = e.what();
            // "no such table" is a missing table, not damage.
            damaged = e.IsCorruption();
            if (!damaged) {
                try {
                    damaged = db_.TableExists(def->name);
                } catch (const DbError&) {
                    damaged = true;
                }
            }
        }
    }
    if (repair) {
        damaged = false;
        try {
            if (!RepairTable(*def, forceIndexRebuild)) damaged = true;
        } catch (const RebuildFailed&) {
            throw;
        } catch (const std::exception& e) {
            damaged = true;
            lastOpenError_ = e.what();
        }
    }

    // A table known to be damaged is not worked on: it stays closed until repaired.
    bool opened = false;
    if (!damaged) {
        try {
            opened = TableLooksOpen(*def);
        } catch (const DbError& e) {
            lastOpenError_ = e.what();
            if (e.IsCorruption()) damaged = true;
        }
    }
    if (!opened) return damaged ? 2 : 1;
    if (!db_.IsReadOnly()) {
        // A database written before an index joined the schema gets it now; without it the
        // database works all the same, only slower, so a failure is logged and opening goes on.
        try {
            if (CreateMissingIndexes(db_, *def) > 0) app::Log("Indexes of " + std::string(def->name) + " created");
        } catch (const DbError& e) {
            app::Log(std::string("Indexes of ") + std::string(def->name) + " not created: " + e.what());
        }
    }
    openTables_.insert(std::string(def->name));
    lastOpenError_.clear();
    return 0;
}

bool TdmData::WholeFileSound() {
    try {
        const auto names = CurrentTableNames();
        const std::vector<TableDamage> damage = CheckTables(db_, names).value_or(std::vector<TableDamage>{});
        if (damage.empty()) return true;
        lastOpenError_ = damage.front().report;
    } catch (const DbError& e) {
        lastOpenError_ = e.what();
    }
    return false;
}

bool TdmData::RepairTable(const TableDef& table, bool forceIndexRebuild) {
    if (!db_.TableExists(table.name)) {
        lastOpenError_ = app::TrF("strDbNoTable", {std::string(table.name)});
        return false;
    }
    if (WholeFileSound()) {
        if (forceIndexRebuild) ReindexKeptWhenSound(table);
        return WholeFileSound();
    }
    // Damage confined to the indexes is mended by rebuilding them.
    if (ReindexKeptWhenSound(table)) return true;
    RebuildFile();
    return WholeFileSound();
}

// The rebuilt indexes are committed only when the whole file is sound with them: rebuilt from
// damaged rows, or written over pages a damaged free list hands out, they are rolled back and
// the file stays as it was.
bool TdmData::ReindexKeptWhenSound(const TableDef& table) {
    try {
        Transaction tx(db_);
        db_.Reindex(table.name);
        if (!WholeFileSound()) return false;
        tx.Commit();
        return true;
    } catch (const DbError& e) {
        lastOpenError_ = e.what();
        return false;
    }
}

// The damaged file is kept beside under a numbered ".damaged" name and its content replaced by
// every row that could be read (see RebuildDatabaseFile).
void TdmData::RebuildFile() {
    if (readOnly_) throw vmx::Error(app::TrF("strDbReadOnly", {DatabaseFile().string()}));
    try {
        lastRepair_ = RebuildDatabaseFile(Db());
    } catch (const std::exception& e) {
        throw RebuildFailed(e.what());
    }
    damagedCopy_ = lastRepair_->damagedCopy;
    app::Log(DescribeRepair(DatabaseFile(), *lastRepair_));
}

bool TdmData::RepairFile() {
    if (WholeFileSound()) return true;
    RebuildFile();
    return WholeFileSound();
}

void TdmData::OpenAllTables(app::Prompter& prompter) {
    try {
        Connect();
    } catch (const DbError&) {
        // Reported per table below, where a repair can be offered.
    }
    readOnly_ = false;
    // The journal makes a crash of this program harmless to the file, so a full check, which
    // reads the whole file, is left to the background unless the last session did not close
    // the database. Connecting and the table lookups below read the header and the schema.
    const bool full = !db_.IsOpen() || !ClosedCleanly();
    lastOpenFull_ = full;
    std::vector<TableDamage> damage;
    bool checked = false;
    if (full && db_.IsOpen()) {
        try {
            damage = CheckAllTables();
            checked = true;
        } catch (const DbError&) {
            // The check cannot run (busy, unreadable): each table is checked as it opens.
        }
    }
    // A rebuild for one damaged entry mends the whole file.
    const std::optional<std::filesystem::path> copyBefore = damagedCopy_;
    const auto stillDamaged = [&] { return damagedCopy_ == copyBefore || !WholeFileSound(); };
    // Damage no table of ours holds is repaired before the tables open.
    for (const TableDamage& d : damage) {
        if (FindTable(d.table) != nullptr || !stillDamaged()) continue;
        lastOpenError_ = d.report;
        RepairAsked(d.table, prompter);
    }
    for (auto name : CurrentTableNames()) {
        const auto found = std::find_if(damage.begin(), damage.end(), [&](const TableDamage& d) { return d.table == name; });
        if (found != damage.end() && stillDamaged()) {
            lastOpenError_ = found->report;
            RepairAsked(name, prompter);
        } else if (OpenTableChecked(name, full && !checked, false, false) != 0) {
            RepairAsked(name, prompter);
        }
        if (db_.IsOpen()) {
            readOnly_ = readOnly_ || !FileWritable(DatabaseFile(), folder_) || db_.IsReadOnly();
        }
    }
    if (!readOnly_ && AllTablesOpen()) SetInUseMark(true);
}

// Asks whether to repair the table (lastOpenError_ says why) and repairs it, until it opens or
// the answer is No (vmx::SilentCancel). Damage outside our tables (the auto-increment counters,
// the file's page list) is repaired by rebuilding the file. A rebuild is reported: what was
// kept, what was lost.
void TdmData::RepairAsked(std::string_view name, app::Prompter& prompter) {
    const bool table = FindTable(name) != nullptr;
    const auto problem = [&] {
        return name == kWholeFile ? app::TrF("strDbFileDamaged", {lastOpenError_})
                                  : app::TrF("strDbOpenTableError", {std::string(name), lastOpenError_});
    };
    for (int attempts = 0;; ++attempts) {
        const std::string text = problem() + "\r\n" + app::Tr("strDbAskRepair");
        if (prompter.Ask({app::MessageKind::Error, "strDbAskRepair", text, {app::Button::Yes, app::Button::No}}) !=
            app::Button::Yes) {
            throw vmx::SilentCancel();
        }
        if (attempts >= kMaxRepairAttempts)
            throw vmx::Error(problem());
        const std::optional<std::filesystem::path> copyBefore = damagedCopy_;
        const bool repaired = table ? OpenTableChecked(name, false, true, true) == 0 : RepairFile();
        if (lastRepair_ && damagedCopy_ != copyBefore) {
            prompter.ShowInfo("strDbRepairDone", DescribeRepair(DatabaseFile(), *lastRepair_));
        }
        if (repaired) return;
    }
}

void TdmData::OfferRepair(const std::vector<TableDamage>& damage, app::Prompter& prompter) {
    const std::optional<std::filesystem::path> copyBefore = damagedCopy_;
    for (const TableDamage& d : damage) {
        // A rebuild for an earlier entry mends the whole file.
        if (damagedCopy_ != copyBefore && WholeFileSound()) break;
        lastOpenError_ = d.report;
        RepairAsked(d.table, prompter);
    }
}

void TdmData::Flush() noexcept {
    try {
        if (db_.IsOpen() && db_.InTransaction()) sqlite3_db_cacheflush(db_.Handle());
    } catch (...) {
    }
}

void TdmData::FlushAll() noexcept {
    std::lock_guard lock(gContextsMutex);
    for (TdmData* context : Contexts()) context->Flush();
}

// ---------------------------------------------------------------------------------------------
// Rows

std::int64_t TdmData::InsertRow(std::string_view table, const Row& values, RowHooks hooks) {
    const TableDef& def = TableOf(table);
    std::vector<Resolved> row = Resolve(def, values);
    if (hooks == RowHooks::Apply) {
        const double now = base::NowDayCount();
        for (const auto& f : def.fields) {
            if (!f.newRowText.empty()) Put(row, def, f.name, std::string(f.newRowText), true);
            switch (f.stamp) {
                case DateStamp::None:
                    break;
                case DateStamp::Created:
                    Put(row, def, f.name, now, true);
                    break;
                case DateStamp::Modified:
                    Put(row, def, f.name, now, false);
                    break;
                case DateStamp::Dated:
                    if (Resolved* given = Find(row, f.name); given == nullptr || IsNull(given->value))
                        Put(row, def, f.name, now, false);
                    break;
            }
        }
    }
    RefuseNullRequired(def, row, true);

    std::string sql = "INSERT INTO " + std::string(def.name);
    if (row.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (const auto& r : row) {
            names += (names.empty() ? "" : ", ") + std::string(r.field->name);
            marks += marks.empty() ? "?" : ", ?";
        }
        sql += " (" + names + ") VALUES (" + marks + ")";
    }
    SqliteDb& db = Db();
    Statement st(db, sql);
    for (std::size_t i = 0; i < row.size(); ++i) st.Bind(static_cast<int>(i + 1), row[i].value);
    st.Run();
    return def.AutoIncField().empty() ? 0 : db.LastInsertId();
}

int TdmData::UpdateWhere(std::string_view table, const Row& values, const Row& where, RowHooks hooks) {
    const TableDef& def = TableOf(table);
    std::vector<Resolved> row = Resolve(def, values);
    std::vector<Value> whereParams;
    const std::string whereSql = WhereClause(def, where, whereParams);
    RefuseNullRequired(def, row, false);

    std::string assignments;
    std::vector<Value> params;
    for (const auto& r : row) {
        assignments += (assignments.empty() ? "" : ", ") + std::string(r.field->name) + " = ?";
        params.push_back(r.value);
    }
    if (hooks == RowHooks::Apply) {
        const double now = base::NowDayCount();
        auto set = [&](std::string_view field, std::string expression, Value v) {
            if (Resolved* given = Find(row, field)) {
                // Replace the writer's own value.
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (&row[i] == given) params[i] = std::move(v);
                }
                return;
            }
            assignments += (assignments.empty() ? "" : ", ") + std::string(field) + " = " + expression;
            params.push_back(std::move(v));
        };
        for (const auto& f : def.fields) {
            if (f.stamp == DateStamp::Modified) {
                set(f.name, "?", now);
            } else if (f.stamp == DateStamp::Dated) {
                const Resolved* given = Find(row, f.name);
                if (given == nullptr) {
                    set(f.name, "COALESCE(" + std::string(f.name) + ", ?)", now);
                } else if (IsNull(given->value)) {
                    set(f.name, "?", now);
                }
            }
        }
    }
    if (assignments.empty()) return 0;

    Statement st(Db(), "UPDATE " + std::string(def.name) + " SET " + assignments + whereSql);
    int index = 1;
    for (const auto& v : params) st.Bind(index++, v);
    for (const auto& v : whereParams) st.Bind(index++, v);
    st.Run();
    return Db().Changes();
}

std::vector<Row> SelectRows(SqliteDb& db, const TableDef& table, std::string_view condition,
                            const std::vector<Value>& params) {
    std::string columns;
    for (const auto& f : table.fields) columns += (columns.empty() ? "" : ", ") + std::string(f.name);
    Statement st(db, "SELECT " + columns + " FROM " + std::string(table.name) + std::string(condition) +
                         " ORDER BY rowid");
    int index = 1;
    for (const auto& v : params) st.Bind(index++, v);
    std::vector<Row> rows;
    while (st.Step()) {
        Row row;
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            row.push_back({std::string(table.fields[i].name), st.Get(static_cast<int>(i))});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> TdmData::SelectWhere(std::string_view table, const Row& where) {
    const TableDef& def = TableOf(table);
    std::vector<Value> params;
    const std::string whereSql = WhereClause(def, where, params);
    return SelectRows(Db(), def, whereSql, params);
}

std::int64_t TdmData::CountWhere(std::string_view table, const Row& where) {
    const TableDef& def = TableOf(table);
    std::vector<Value> params;
    const std::string whereSql = WhereClause(def, where, params);
    Statement st(Db(), "SELECT COUNT(*) FROM " + std::string(def.name) + whereSql);
    int index = 1;
    for (const auto& v : params) st.Bind(index++, v);
    st.Step();
    return st.GetInt(0);
}

int TdmData::DeleteWhere(std::string_view table, const Row& where, Cascade cascade) {
    const TableDef& def = TableOf(table);
    std::vector<Value> params;
    // Unknown fields are refused before anything starts.
    const std::string whereSql = WhereClause(def, where, params);
    Transaction tx(Db());
    int deleted = 0;
    if (IsLevelTable(def) && cascade == Cascade::SetWise) {
        ClearScratch();
        Statement st(db_, "INSERT INTO temp.vmx_doomed (LVL, ID) SELECT ?, ID FROM " + std::string(def.name) +
                              whereSql);
        st.BindInt(1, def.level);
        int index = 2;
        for (const auto& v : params) st.Bind(index++, v);
        st.Run();
        deleted = DeleteCollectedSubtrees(def.level);
    } else {
        deleted = DeleteRows(def, where);
    }
    tx.Commit();
    return deleted;
}

int TdmData::DeleteNodes(int level, std::span<const std::int64_t> ids) {
    const TableDef& def = TableOf(LevelTableName(level));
    if (ids.empty()) return 0;
    Transaction tx(Db());
    ClearScratch();
    {
        Statement st(db_, "INSERT OR IGNORE INTO temp.vmx_doomed (LVL, ID) SELECT ?, ID FROM " +
                              std::string(def.name) + " WHERE ID = ?");
        for (std::int64_t id : ids) {
            st.BindInt(1, level).BindInt(2, id).Run();
            st.Reset();
        }
    }
    const int deleted = DeleteCollectedSubtrees(level);
    tx.Commit();
    return deleted;
}

// A scratch table of the connection, (level, ID) of every node going; it lives in the temporary
// database, so it never reaches the file and a rollback empties it too.
void TdmData::ClearScratch() {
    db_.Exec(
        "CREATE TEMP TABLE IF NOT EXISTS vmx_doomed (LVL INTEGER NOT NULL, ID INTEGER NOT NULL, "
        "PRIMARY KEY (LVL, ID)) WITHOUT ROWID");
    db_.Exec("DELETE FROM temp.vmx_doomed");
}

int TdmData::DeleteCollectedSubtrees(int level) {
    // The subtree, level by level: the children of everything collected one level up.
    for (int child = level + 1; child < kLevelCount; ++child) {
        Statement st(db_, "INSERT OR IGNORE INTO temp.vmx_doomed (LVL, ID) SELECT ?, ID FROM " +
                              std::string(LevelTableName(child)) +
                              " WHERE PID IN (SELECT ID FROM temp.vmx_doomed WHERE LVL = ?)");
        st.BindInt(1, child).BindInt(2, child - 1).Run();
    }
    // The same dependents as the row-by-row cascade, deepest level first as that one goes.
    const std::string collected = " IN (SELECT ID FROM temp.vmx_doomed WHERE LVL = ?)";
    int deleted = 0;
    for (int k = kLevelCount - 1; k >= level; --k) {
        auto run = [&](const std::string& sql) {
            Statement st(db_, sql);
            st.BindInt(1, k).BindInt(2, k).Run();
        };
        run("DELETE FROM PictureLinks WHERE PTYPE = ? AND PID" + collected);
        run("DELETE FROM Alarms WHERE PTYPE = ? AND PID" + collected);
        if (k == kLevelRoute || k == kLevelPoint) run("DELETE FROM InfoLevel WHERE TYPE = ? AND PID" + collected);
        run("DELETE FROM ReportsData WHERE NODE_TYPE = ? AND NODE_ID" + collected);
        run("DELETE FROM DeletedNodes WHERE TYPE = ? AND ID" + collected);
        Statement st(db_, "DELETE FROM " + std::string(LevelTableName(k)) + " WHERE ID" + collected);
        st.BindInt(1, k).Run();
        if (k == level) deleted = db_.Changes();
    }
    db_.Exec("DELETE FROM temp.vmx_doomed");
    return deleted;
}

int TdmData::DeleteRows(const TableDef& table, const Row& where) {
    std::vector<Value> params;
    const std::string whereSql = WhereClause(table, where, params);
    const bool cascades = IsLevelTable(table) || !table.dependents.empty();
    if (!cascades) {
        Statement st(db_, "DELETE FROM " + std::string(table.name) + whereSql);
        int index = 1;
        for (const auto& v : params) st.Bind(index++, v);
        st.Run();
        return db_.Changes();
    }

    // Row by row, each with what depends on it.
    std::vector<std::int64_t> ids;
    {
        Statement st(db_, "SELECT ID FROM " + std::string(table.name) + whereSql + " ORDER BY ID");
        int index = 1;
        for (const auto& v : params) st.Bind(index++, v);
        while (st.Step()) ids.push_back(st.GetInt(0));
    }
    int deleted = 0;
    for (std::int64_t id : ids) {
        DeleteDependents(table, id);
        Statement st(db_, "DELETE FROM " + std::string(table.name) + " WHERE ID = ?");
        st.BindInt(1, id).Run();
        deleted += db_.Changes();
    }
    return deleted;
}

void TdmData::DeleteDependents(const TableDef& table, std::int64_t id) {
    for (const DependentDef& d : table.dependents) DeleteRows(GetTable(d.table), {{std::string(d.key), id}});
    if (!IsLevelTable(table)) return;
    const std::int64_t level = table.level;
    if (level < kLevelCount - 1) DeleteRows(GetTable(LevelTableName(table.level + 1)), {{"PID", id}});
    DeleteRows(GetTable("PictureLinks"), {{"PID", id}, {"PTYPE", level}});
    DeleteRows(GetTable("Alarms"), {{"PID", id}, {"PTYPE", level}});
    if (level == kLevelRoute || level == kLevelPoint) DeleteRows(GetTable("InfoLevel"), {{"TYPE", level}, {"PID", id}});
    DeleteRows(GetTable("ReportsData"), {{"NODE_ID", id}, {"NODE_TYPE", level}});
    DeleteRows(GetTable("DeletedNodes"), {{"ID", id}, {"TYPE", level}});
}

// ---------------------------------------------------------------------------------------------
// Level filters

void TdmData::SetLevelFilters(const std::array<std::vector<std::int64_t>, kLevelCount>& lists) {
    for (int level = 0; level < kLevelCount; ++level) {
        auto ids = lists[static_cast<std::size_t>(level)];
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        levelFilters_[static_cast<std::size_t>(level)] = std::move(ids);
    }
}

bool TdmData::HasLevelFilter(int level) const {
    return level >= 0 && level < kLevelCount && !levelFilters_[static_cast<std::size_t>(level)].empty();
}

bool TdmData::PassesLevelFilter(int level, std::int64_t id) const {
    if (!HasLevelFilter(level)) return true;
    const auto& ids = levelFilters_[static_cast<std::size_t>(level)];
    return std::binary_search(ids.begin(), ids.end(), id);
}

TdmData::FilterClause TdmData::LevelFilterClause(int level, std::string_view idColumn) const {
    FilterClause clause;
    if (!HasLevelFilter(level)) return clause;
    const TableDef& def = GetTable(LevelTableName(level));
    const FieldDef& column = FieldOf(def, idColumn);  // only a field of the level's own table
    clause.params = levelFilters_[static_cast<std::size_t>(level)];
    clause.sql = std::string(column.name) + " IN (";
    for (std::size_t i = 0; i < clause.params.size(); ++i) clause.sql += i == 0 ? "?" : ",?";
    clause.sql += ")";
    return clause;
}

}  // namespace vmx::storage
