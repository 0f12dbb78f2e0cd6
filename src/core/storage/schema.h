#pragma once
// The tables of a database of the current version: fields in their stored order, required
// flags, string lengths and indexes. Everything that builds SQL from a table or field name takes
// the name from here, never from a caller's text.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/plant_levels.h"

namespace vmx::storage {

class SqliteDb;

enum class FieldType {
    AutoInc,   // INTEGER PRIMARY KEY AUTOINCREMENT: assigned on insert, never reused
    Integer,   // 32-bit signed
    SmallInt,  // 16-bit signed
    Word,      // 16-bit unsigned
    Float,     // double
    DateTime,  // REAL: days since 1899-12-30, fraction = time of day
    Date,      // REAL day count without time
    Boolean,   // INTEGER 0/1
    String,    // TEXT of at most `size` characters (cut by the writer)
    Memo,      // TEXT of any length
    Blob,      // BLOB
};

// The moment the writer stamps into a date field by itself (unless told to copy rows as they are).
enum class DateStamp {
    None,
    Created,   // a new row, unless the writer gives the field (a null it gives stays null)
    Modified,  // every write
    Dated,     // a new row or a write giving null; a write leaving it out fills it only when null
};

struct FieldDef {
    std::string_view name;
    FieldType type;
    int size = 0;  // characters, for String
    bool required = false;
    DateStamp stamp = DateStamp::None;
    std::string_view newRowText = {};  // the text a new row gets when the writer leaves it out
};

// Rows of another table that go when a row of this one is deleted: those whose `key` is its ID.
struct DependentDef {
    std::string_view table;
    std::string_view key;
};

struct IndexDef {
    std::string_view name;     // the index's name in the file (index names are database-wide)
    std::string_view logical;  // the name the program knows it by ("PID_ID"), empty when none
    std::vector<std::string_view> fields;
    bool unique = false;
    bool noCase = false;  // text fields of the index compare ignoring case
};

struct TableDef {
    std::string_view name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    int level = -1;  // 0..4 for the plant tree tables
    std::vector<DependentDef> dependents;  // besides the cascade of the plant tree tables

    // Field by name, ignoring case; nullptr when the table has none.
    const FieldDef* Field(std::string_view fieldName) const;
    // The table has memo or blob fields (it had a blob file beside its data file).
    bool HasBlobFields() const;
    // Name of the auto-increment field, empty when none.
    std::string_view AutoIncField() const;
};

// The 18 tables of the current version ("3.6"), in alphabetical order.
std::span<const std::string_view> CurrentTableNames();
// Table by name, ignoring case; nullptr when unknown.
const TableDef* FindTable(std::string_view name);
// Table by name; throws vmx::Error when unknown.
const TableDef& GetTable(std::string_view name);

// The five plant levels, Factory (kLevelPlant) to Measurements (kLevelMeasurement).
using ::vmx::kLevelCount;
std::string_view LevelTableName(int level);

// CREATE TABLE / CREATE INDEX statements of one table; `as` renames the table (and its index
// names) for building a fresh copy beside the original.
std::vector<std::string> CreateTableStatements(const TableDef& table, std::string_view as = {});

// Creates one table with its indexes (in its own transaction, or joining a running one).
void CreateTable(SqliteDb& db, std::string_view name);
// Creates several tables in one transaction.
void CreateTables(SqliteDb& db, std::initializer_list<std::string_view> names);
void CreateTables(SqliteDb& db, std::span<const std::string_view> names);
// Creates every table of the current version in one transaction.
void CreateSchema(SqliteDb& db);
// Creates the indexes of the table that the database lacks (it was written before they joined
// the schema). Returns how many were created.
int CreateMissingIndexes(SqliteDb& db, const TableDef& table);

}  // namespace vmx::storage
