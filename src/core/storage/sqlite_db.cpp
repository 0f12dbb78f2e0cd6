/*
 * Wraps SQLite connections, prepared statements and transactions so that failures surface as
 * logged DbErrors. SQL goes through Statement, which compiles it, takes the bindings and is
 * stepped row by row; Exec and the catalogue queries are built on it, and Transaction in turn on
 * Exec. Errors flow back through ThrowLast, which reads the codes the connection still holds, so
 * no other call on that connection may come between a failure and it. Statement and Transaction
 * refer to the SqliteDb object itself, which therefore has to stay in place while they live.
 */
#include "storage/sqlite_db.h"

#include <sqlite3.h>

#include <atomic>
#include <utility>

#include "app/log.h"
#include "app/texts.h"
#include "storage/integrity.h"

namespace vmx::storage {

namespace {

constexpr int kBusyTimeoutMs = 1500;
constexpr int kBusyRetryMs = 10;

// The busy timeout, telling the background checks of this program to let go of the file at
// every retry (a check that was just starting misses a single call).
extern "C" int WaitWhileBusy(void*, int retries) {
    LetBackgroundChecksGo();
    // SQLite passes how often it has already asked for this lock, so the wait is counted, not
    // timed: calls 0 to 149 sleep 10 ms each, and at 150 (150 * 10 = 1500) the 0 makes the blocked
    // call fail with SQLITE_BUSY.
    if (retries * kBusyRetryMs >= kBusyTimeoutMs) return 0;
    sqlite3_sleep(kBusyRetryMs);
    return 1;
}

// The connection's own message is more precise, but it belongs to the last failure there. It is
// used only when that failure has the code being reported; otherwise the generic text for the code
// is taken.
std::string EngineMessage(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// SQLite keeps one error per connection, so its "stack" has a single entry.
app::EngineErrorEntry EntryOf(int extendedCode, int systemErrno, const std::string& text) {
    app::EngineErrorEntry entry;
    // The low byte of an extended code is the primary code and the detail sits above it: 266
    // (SQLITE_IOERR_READ) gives category 10 and subcode 1.
    entry.code = extendedCode;
    entry.category = extendedCode & 0xFF;
    entry.subcode = (extendedCode >> 8) & 0xFF;
    entry.nativeCode = systemErrno;
    entry.message = text;
    return entry;
}

}  // namespace

// Logs on construction, so an error that is caught and dropped still leaves a trace. The entry
// carries `text`, the message with its context; EngineMessage() keeps the engine's bare words.
DbError::DbError(int extendedCode, int systemErrno, std::string engineMessage, const std::string& text)
    : app::EngineError(text, {EntryOf(extendedCode, systemErrno, text)}),
      extendedCode_(extendedCode),
      systemErrno_(systemErrno),
      engineMessage_(std::move(engineMessage)) {
    app::Log(app::FormatEngineError(Entries()));
}

bool DbError::IsCorruption() const {
    const int primary = PrimaryCode();
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
        // early.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// ---------------------------------------------------------------------------------------------
// SqliteDb

SqliteDb::SqliteDb(const std::filesystem::path& file, OpenMode mode) {
    Open(file, mode);
}

SqliteDb::~SqliteDb() {
    Close();
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)) {}

// Closes its own connection before taking over the other one. Without the self-check, assigning an
// object to itself would close the connection it should keep.
SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

void SqliteDb::Open(const std::filesystem::path& file, OpenMode mode) {
    // An open object may be opened again; since the old connection goes first, a failed open
    // leaves the object closed.
    Close();
    // NOMUTEX drops SQLite's lock per connection, so two threads must not use one connection or
    // its statements at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    sqlite3* handle = nullptr;
    const std::string name = file.string();
    const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails and keeps the reason in it, so
        // codes and message are copied before the handle is closed. Without a handle only rc is
        // left.
        const int extended = handle != nullptr ? sqlite3_extended_errcode(handle) : rc;
        const int sysErr = handle != nullptr ? sqlite3_system_errno(handle) : 0;
        std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close_v2(handle);
        throw DbError(extended, sysErr, message, message + " (" + name + ")");
    }
    sqlite3_extended_result_codes(handle, 1);
    db_ = handle;
    file_ = file;
    try {
        sqlite3_busy_handler(db_, WaitWhileBusy, nullptr);
        Exec("PRAGMA foreign_keys = OFF");
        // Setting the journal mode can write to the file (a WAL database is converted), so it is
        // skipped for a connection that cannot write, including one that asked for writing and
        // fell back to read-only.
        if (mode != OpenMode::ReadOnly && !IsReadOnly()) {
            Exec("PRAGMA journal_mode = DELETE");
        }
        Exec("PRAGMA synchronous = FULL");
    } catch (...) {
        // When Open runs inside the constructor, a throw means the destructor never runs, so the
        // handle has to be released here.
        Close();
        throw;
    }
}

void SqliteDb::Close() noexcept {
    if (db_ != nullptr) {
        // Statements are owned by Statement objects; close_v2 defers until they are gone.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteDb::IsReadOnly() const {
    return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

// Builds the error from the connection's state and `rc`. It also serves failures that SQLite
// itself did not record, such as an unknown parameter name, where `rc` is chosen by the caller.
void SqliteDb::ThrowLast(int rc, std::string_view what) const {
    const int extended = db_ != nullptr ? sqlite3_extended_errcode(db_) : rc;
    // The connection's code is taken only if its primary code agrees with rc: for rc 10 a stored
    // 266 is kept as the finer one, while for rc 1 a leftover 266 is ignored.
    const int code = (extended & 0xFF) == (rc & 0xFF) ? extended : rc;
    const int sysErr = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    std::string message = EngineMessage(db_, code);
    std::string text = message;
    if (!what.empty()) text += " (" + std::string(what) + ")";
    // Our rows never reuse a key, so a clash on one means a damaged file, as does corruption:
    // say so in words the user can act on, with the engine's message for the log.
    const int primary = code & 0xFF;
    // Only clashes on the row key count as damage; a clash on another UNIQUE index (2067) keeps
    // the engine's wording.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_CONSTRAINT_PRIMARYKEY ||
        code == SQLITE_CONSTRAINT_ROWID) {
        text = app::TrF("strDbDamaged", {file_.string()}) + " (" + text + ")";
    }
    throw DbError(code, sysErr, message, text);
}

// Compiles only the first statement of the text, so pass one statement per call. Rows it returns
// are stepped over and dropped.
void SqliteDb::Exec(std::string_view sql) {
    Statement st(*this, sql);
    st.Run();
}

std::int64_t SqliteDb::LastInsertId() const {
    return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqliteDb::Changes() const {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

// Autocommit is off from BEGIN to COMMIT or ROLLBACK. SQLite turns it back on when it rolls back
// by itself, which is how ~Transaction notices that nothing is left to undo.
bool SqliteDb::InTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

bool SqliteDb::TableExists(std::string_view table) {
    Statement st(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    st.BindText(1, table);
    return st.Step();
}

std::vector<std::string> SqliteDb::ListTables() {
    // The underscore is a LIKE wildcard, hence the escape: without it a table named sqliteXdata
    // would be left out along with SQLite's internal ones.
    Statement st(*this,
                 "SELECT name FROM sqlite_master WHERE type = 'table' "
                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.GetText(0));
    return out;
}

std::vector<std::string> SqliteDb::TableColumns(std::string_view table) {
    Statement st(*this, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    st.BindText(1, table);
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.GetText(0));
    return out;
}

// Includes the indexes SQLite creates by itself for UNIQUE and PRIMARY KEY constraints
// (sqlite_autoindex_...).
std::vector<std::string> SqliteDb::TableIndexes(std::string_view table) {
    Statement st(*this,
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                 "ORDER BY name");
    st.BindText(1, table);
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.GetText(0));
    return out;
}

namespace {
// An undamaged database answers with the single row "ok", which leaves the report empty; other
// rows are findings, joined by line breaks. If a step throws, `report` stays untouched.
bool ReadCheckReport(Statement& st, std::string* report) {
    std::string text;
    bool ok = true;
    while (st.Step()) {
        const std::string line = st.GetText(0);
        if (line == "ok") continue;
        ok = false;
        if (!text.empty()) text += "\n";
        text += line;
    }
    if (report != nullptr) *report = text;
    return ok;
}
}  // namespace

// The quick form skips comparing the index contents with the table, so it is faster but can miss
// an index that disagrees with its rows.
bool SqliteDb::CheckTable(std::string_view table, bool quick, std::string* report) {
    Statement st(*this,
                 quick ? "SELECT * FROM pragma_quick_check(?)" : "SELECT * FROM pragma_integrity_check(?)");
    st.BindText(1, table);
    return ReadCheckReport(st, report);
}

bool SqliteDb::CheckFile(std::string* report) {
    Statement st(*this, "PRAGMA integrity_check");
    return ReadCheckReport(st, report);
}

void SqliteDb::Reindex(std::string_view table) {
    // The name is spliced only in the catalogue's own spelling of an existing table.
    Statement find(*this, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    find.BindText(1, table);
    if (!find.Step()) ThrowLast(SQLITE_ERROR, "no such table: " + std::string(table));
    const std::string name = find.GetText(0);
    Exec("REINDEX " + QuoteIdentifier(name));
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(SqliteDb& db, std::string_view sql) : db_(&db) {
    if (!db.IsOpen()) throw DbError(SQLITE_MISUSE, 0, "database is not open", "database is not open");
    // The length is passed, so the SQL needs no terminating zero.
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        db.ThrowLast(rc, sql);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

namespace {
void CheckBind(SqliteDb& db, int rc) {
    if (rc != SQLITE_OK) db.ThrowLast(rc, "bind");
}
}  // namespace

// Parameters can be bound only before the first Step or after a Reset; in between SQLite answers
// SQLITE_MISUSE, which CheckBind throws.
Statement& Statement::BindInt(int index, std::int64_t value) {
    CheckBind(*db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::BindDouble(int index, double value) {
    CheckBind(*db_, sqlite3_bind_double(stmt_, index, value));
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step. A
// view with a null data pointer binds NULL, not an empty text.
Statement& Statement::BindText(int index, std::string_view value) {
    CheckBind(*db_,
              sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> value) {
    // A zero-length blob is a blob, not NULL.
    if (value.empty()) {
        CheckBind(*db_, sqlite3_bind_zeroblob(stmt_, index, 0));
    } else {
        CheckBind(*db_, sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
    }
    return *this;
}

Statement& Statement::BindNull(int index) {
    CheckBind(*db_, sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::Bind(int index, const Value& value) {
    struct Visitor {
        Statement& st;
        int index;
        void operator()(std::monostate) { st.BindNull(index); }
        void operator()(std::int64_t v) { st.BindInt(index, v); }
        void operator()(double v) { st.BindDouble(index, v); }
        void operator()(const std::string& v) { st.BindText(index, v); }
        void operator()(const Blob& v) { st.BindBlob(index, v); }
    };
    std::visit(Visitor{*this, index}, value);
    return *this;
}

int Statement::ParameterIndex(std::string_view name) const {
    // SQLite wants a zero-terminated name, which a string_view does not promise. It returns 0 for
    // an unknown name, as real indexes start at 1.
    const std::string key(name);
    const int index = sqlite3_bind_parameter_index(stmt_, key.c_str());
    if (index == 0) db_->ThrowLast(SQLITE_RANGE, "no parameter " + key);
    return index;
}

Statement& Statement::BindInt(std::string_view name, std::int64_t value) {
    return BindInt(ParameterIndex(name), value);
}
Statement& Statement::BindDouble(std::string_view name, double value) {
    return BindDouble(ParameterIndex(name), value);
}
Statement& Statement::BindText(std::string_view name, std::string_view value) {
    return BindText(ParameterIndex(name), value);
}
Statement& Statement::BindBlob(std::string_view name, std::span<const std::uint8_t> value) {
    return BindBlob(ParameterIndex(name), value);
}
Statement& Statement::BindNull(std::string_view name) {
    return BindNull(ParameterIndex(name));
}
Statement& Statement::Bind(std::string_view name, const Value& value) {
    return Bind(ParameterIndex(name), value);
}

// Stop at the first false: another Step without Reset would run the statement again from the
// start.
bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const char* sql = sqlite3_sql(stmt_);
    // Leave the statement reusable, then report the step's own error.
    const int extended = sqlite3_extended_errcode(db_->Handle());
    db_->ThrowLast(extended != SQLITE_OK ? extended : rc, sql != nullptr ? sql : "");
}

void Statement::Run() {
    while (Step()) {
    }
}

// Keeps the bindings. The code sqlite3_reset returns is only that of the last step, which Step has
// already thrown, so it is ignored.
void Statement::Reset() {
    sqlite3_reset(stmt_);
}

void Statement::ClearBindings() {
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::ColumnName(int col) const {
    const char* name = sqlite3_column_name(stmt_, col);
    return name != nullptr ? name : "";
}

std::vector<std::string> Statement::ColumnNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < ColumnCount(); ++i) out.push_back(ColumnName(i));
    return out;
}

// Ask before reading the value: once SQLite has converted a column, its reported type is
// undefined.
bool Statement::IsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

// SQLite converts instead of failing: NULL reads as 0 and the text "12abc" as 12. Use IsNull or
// Get where the difference matters.
std::int64_t Statement::GetInt(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double Statement::GetDouble(int col) const {
    return sqlite3_column_double(stmt_, col);
}

std::string Statement::GetText(int col) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // The size is asked after the text, so it counts the UTF-8 bytes just produced; using it keeps
    // zero bytes inside the text.
    const int size = sqlite3_column_bytes(stmt_, col);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::string_view Statement::GetTextView(int col) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    const int size = sqlite3_column_bytes(stmt_, col);
    return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// NULL and a zero-length blob both come back empty; Get tells them apart by the column type.
Blob Statement::GetBlob(int col) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    const int size = sqlite3_column_bytes(stmt_, col);
    if (data == nullptr || size <= 0) return {};
    return Blob(data, data + size);
}

Value Statement::Get(int col) const {
    switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_INTEGER:
            return GetInt(col);
        case SQLITE_FLOAT:
            return GetDouble(col);
        case SQLITE_TEXT:
            return GetText(col);
        case SQLITE_BLOB:
            return GetBlob(col);
        default:
            return std::monostate{};
    }
}

// ---------------------------------------------------------------------------------------------
// Transaction

namespace {
// Shared by the connections of the process, hence atomic. Distinct names matter because SQLite
// resolves a savepoint name to the most recent match.
std::atomic<unsigned> gSavepointCounter{0};
}

Transaction::Transaction(SqliteDb& db) : db_(db) {
    if (db_.InTransaction()) {
        nested_ = true;
        savepoint_ = "vmx_sp_" + std::to_string(++gSavepointCounter);
        db_.Exec("SAVEPOINT " + savepoint_);
    } else {
        // Takes the write lock at once, so waiting for another writer happens here and not halfway
        // through the changes.
        db_.Exec("BEGIN IMMEDIATE");
    }
}

// Undoes the work unless Commit succeeded. Exceptions are swallowed, as one leaving a destructor
// would end the program.
Transaction::~Transaction() {
    if (done_ || !db_.IsOpen()) return;
    try {
        if (nested_) {
            if (db_.InTransaction()) {
                db_.Exec("ROLLBACK TO " + savepoint_);
                // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE
                // removes it.
                db_.Exec("RELEASE " + savepoint_);
            }
        } else if (db_.InTransaction()) {
            db_.Exec("ROLLBACK");
        }
    } catch (...) {
        // The engine may already have rolled back by itself (disk full, I/O error).
    }
}

// done_ is set only after the SQL succeeded, so a failed commit is still rolled back by the
// destructor. A nested commit merely merges into the outer transaction, whose rollback still
// discards it.
void Transaction::Commit() {
    if (done_) return;
    if (nested_) {
        db_.Exec("RELEASE " + savepoint_);
    } else {
        db_.Exec("COMMIT");
    }
    done_ = true;
}

}  // namespace vmx::storage
