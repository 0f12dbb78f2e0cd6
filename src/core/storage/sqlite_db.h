#pragma once
// A thin RAII layer over SQLite: the connection, prepared statements and transactions.
// Every failure becomes a DbError that carries SQLite's codes and is written to the log.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vmx::storage {

using Blob = std::vector<std::uint8_t>;
// One field value as SQLite stores it; monostate is NULL.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

inline bool IsNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// A database engine failure. what() is the engine's message with the operation that failed.
class DbError : public app::EngineError {
public:
    DbError(int extendedCode, int systemErrno, std::string engineMessage, const std::string& text);
    int ExtendedCode() const { return extendedCode_; }
    int PrimaryCode() const { return extendedCode_ & 0xFF; }
    int SystemErrno() const { return systemErrno_; }
    const std::string& EngineMessage() const { return engineMessage_; }
    // True for SQLITE_CORRUPT / SQLITE_NOTADB: the file (or a page of it) is damaged.
    bool IsCorruption() const;

private:
    int extendedCode_;
    int systemErrno_;
    std::string engineMessage_;
};

enum class OpenMode {
    ReadWrite,  // the file must exist
    ReadOnly,   // the file must exist; nothing is ever written
    Create,     // read-write, created when missing
};

class SqliteDb {
public:
    SqliteDb() = default;
    SqliteDb(const std::filesystem::path& file, OpenMode mode);
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens with a rollback journal (journal_mode=DELETE), synchronous=FULL, a 1500 ms busy
    // timeout and foreign keys off. Throws DbError.
    void Open(const std::filesystem::path& file, OpenMode mode);
    void Close() noexcept;
    bool IsOpen() const { return db_ != nullptr; }
    // Opened read-only, or SQLite fell back to read-only because the file is not writable.
    bool IsReadOnly() const;
    const std::filesystem::path& File() const { return file_; }
    sqlite3* Handle() const { return db_; }

    // Runs SQL without parameters (schema statements, pragmas). Never pass text from outside.
    void Exec(std::string_view sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    // True while a transaction is open on this connection.
    bool InTransaction() const;

    // Throws the DbError of the last failure on this connection (logged), naming `what`.
    [[noreturn]] void ThrowLast(int rc, std::string_view what) const;

    // Catalogue helpers. Table names are bound or checked against the catalogue, never spliced.
    bool TableExists(std::string_view table);
    std::vector<std::string> ListTables();
    std::vector<std::string> TableColumns(std::string_view table);
    std::vector<std::string> TableIndexes(std::string_view table);
    // integrity_check (or quick_check) of one table and its indexes; false with the engine's
    // report when damage was found. Throws DbError when the check itself cannot run.
    bool CheckTable(std::string_view table, bool quick = false, std::string* report = nullptr);
    // integrity_check of the whole file: every table and index, and also the free list and
    // pages that belong to no table or to two.
    bool CheckFile(std::string* report = nullptr);
    // Rebuilds the indexes of one table.
    void Reindex(std::string_view table);

private:
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

// A table or column name quoted as an SQL identifier. Only for names of our own schema or names
// read back from the file's own catalogue.
std::string QuoteIdentifier(std::string_view name);

class Statement {
public:
    Statement(SqliteDb& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1; names include their prefix (":pid").
    Statement& BindInt(int index, std::int64_t value);
    Statement& BindDouble(int index, double value);
    Statement& BindText(int index, std::string_view value);
    Statement& BindBlob(int index, std::span<const std::uint8_t> value);
    Statement& BindNull(int index);
    Statement& Bind(int index, const Value& value);
    Statement& BindInt(std::string_view name, std::int64_t value);
    Statement& BindDouble(std::string_view name, double value);
    Statement& BindText(std::string_view name, std::string_view value);
    Statement& BindBlob(std::string_view name, std::span<const std::uint8_t> value);
    Statement& BindNull(std::string_view name);
    Statement& Bind(std::string_view name, const Value& value);
    int ParameterIndex(std::string_view name) const;  // throws DbError when unknown

    // true: a row is ready; false: done. Throws DbError.
    bool Step();
    // Step() to completion, for statements that return nothing.
    void Run();
    void Reset();
    void ClearBindings();

    // Columns count from 0.
    int ColumnCount() const;
    std::string ColumnName(int col) const;
    std::vector<std::string> ColumnNames() const;
    bool IsNull(int col) const;
    std::int64_t GetInt(int col) const;
    double GetDouble(int col) const;
    std::string GetText(int col) const;
    // The text as sqlite3 holds it: valid until the next Step, Reset or read of the column as
    // another type. For reading many rows without a string each.
    std::string_view GetTextView(int col) const;
    Blob GetBlob(int col) const;
    Value Get(int col) const;

private:
    SqliteDb* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when destroyed without Commit(). Opened while another
// transaction runs on the connection it becomes a savepoint inside it, so nested operations join
// the running transaction and a failure in them undoes only their own part unless it propagates.
class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    bool Nested() const { return nested_; }

private:
    SqliteDb& db_;
    bool nested_ = false;
    bool done_ = false;
    std::string savepoint_;
};

}  // namespace vmx::storage
