/*
 * Keeps the table layout of the current database version as data and turns it into SQL. The
 * definitions are built once, on first use, and stay unchanged for the rest of the run, so the
 * pointers, references and spans handed out by the lookups remain valid. CreateTableStatements
 * writes one definition out as text; CreateTables runs that text for several tables in one
 * transaction, and CreateMissingIndexes picks single index statements out of it. A changed
 * definition therefore alters new files and the answers of the lookups together.
 */
#include "storage/schema.h"

#include <algorithm>
#include <array>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

namespace {

using F = FieldType;

// The required flag stays false because SQLite assigns the key itself: the column becomes the row
// ID, and no NOT NULL is written beside PRIMARY KEY.
FieldDef Auto(std::string_view name) {
    return {name, F::AutoInc, 0, false};
}
FieldDef Int(std::string_view name, bool required = false) {
    return {name, F::Integer, 0, required};
}
FieldDef Small(std::string_view name, bool required = false) {
    return {name, F::SmallInt, 0, required};
}
FieldDef Word(std::string_view name, bool required = false) {
    return {name, F::Word, 0, required};
}
FieldDef Real(std::string_view name) {
    return {name, F::Float, 0, false};
}
// With the default stamp this is a plain date and time that the writer leaves alone; Created and
// Modified below only fix the stamp.
FieldDef Stamp(std::string_view name, DateStamp stamp = DateStamp::None) {
    return {name, F::DateTime, 0, false, stamp};
}
FieldDef Created(std::string_view name) {
    return Stamp(name, DateStamp::Created);
}
FieldDef Modified(std::string_view name) {
    return Stamp(name, DateStamp::Modified);
}
FieldDef Day(std::string_view name) {
    return {name, F::Date, 0, false};
}
FieldDef Bool(std::string_view name) {
    return {name, F::Boolean, 0, false};
}
// The size lives in the definition only. SqlType gives plain TEXT, so SQLite itself does not hold
// a value to this length.
FieldDef Str(std::string_view name, int size, bool required = false, std::string_view newRowText = {}) {
    return {name, F::String, size, required, DateStamp::None, newRowText};
}
FieldDef Memo(std::string_view name) {
    return {name, F::Memo, 0, false};
}
FieldDef Bytes(std::string_view name, bool required = false) {
    return {name, F::Blob, 0, required};
}

// Gives the bare bool of the field helpers a readable name in the table lists below.
constexpr bool kRequired = true;

// Index names are database-wide in SQLite, so each carries its table's name; the name the
// program knows it by is kept as `logical`.
std::vector<TableDef> BuildTables() {
    // Entries are filled by position: name, fields, indexes, level, dependents, and for an index
    // name, logical name, fields, unique, noCase. An index name must begin with its table's name,
    // since CreateTableStatements cuts off that many characters when it renames a table.
    std::vector<TableDef> t;
    t.push_back({"Alarms",
                 {Int("PID", kRequired), Small("PTYPE", kRequired), Auto("ID"), Int("X"), Int("Y"),
                  Str("REMARK", 250)},
                 {{"Alarms_PID_PTYPE_ID", "", {"PID", "PTYPE", "ID"}, false, true}}});
    t.push_back({"Attributes",
                 {Int("ID", kRequired), Word("RECTYPE", kRequired), Word("VERID"), Bytes("DATA")},
                 {{"Attributes_PRIMARY", "", {"ID", "RECTYPE"}, true, false}}});
    t.push_back({"Config",
                 {Str("device_id", 10), Str("db_ver", 10), Int("db_crc"), Int("db_type"), Int("db_state")},
                 {{"Config_PRIMARY", "", {"device_id"}, true, false}}});
    t.push_back({"DeletedNodes",
                 {Int("ID", kRequired), Int("TYPE", kRequired)},
                 {{"DeletedNodes_PRIMARY", "", {"ID", "TYPE"}, true, false}}});
    t.push_back({"ElVozWorkOut", {Int("ID"), Day("DATE"), Real("WorkOut")}, {}});
    // The empty index list has to be written out so that the 0 lands in `level`. This is the top
    // of the plant tree and the one level table without a PID field.
    t.push_back({"Factory",
                 {Auto("ID"), Str("NAME", 50, kRequired), Created("CREATION_DATE"), Modified("MODIFICATION_DATE"),
                  Memo("REMARK"), Str("UPPERPATH", 200), Bool("ISFOLDER")},
                 {},
                 0});
    t.push_back(
        {"InfoLevel",
         {Int("ID"), Int("PID"), Int("TYPE"), Str("Name", 20), Real("DBM1"), Real("DBM2"), Real("DBM3"),
          Real("DBC1"), Real("DBC2"), Real("DBC3"), Int("POINTS_TO_ROUND"), Modified("DATE")},
         {{"InfoLevel_TYPE_ID", "", {"TYPE", "ID"}, false, false}}});
    // ID is an ordinary integer here, so the writer has to supply it; nothing numbers these rows
    // automatically.
    t.push_back({"InfoLevelTypes",
                 {Int("ID"), Small("LTYPE"), Str("Name", 50), Real("DBM1"), Real("DBM2"), Real("DBM3"),
                  Real("DBC1"), Real("DBC2"), Real("DBC3"), Memo("DBMRECOMMEND1"), Memo("DBMRECOMMEND2"),
                  Memo("DBMRECOMMEND3"), Memo("DBMRECOMMEND4"), Memo("DBCRECOMMEND1"), Memo("DBCRECOMMEND2"),
                  Memo("DBCRECOMMEND3"), Memo("DBCRECOMMEND4"), Bytes("DData")},
                 {}});
    t.push_back({"Location",
                 {Auto("ID"), Int("PID", kRequired), Small("ALARM"), Str("NAME", 50, kRequired),
                  Created("CREATION_DATE"), Modified("MODIFICATION_DATE"), Memo("REMARK"), Real("TACHO"),
                  Bool("ISFOLDER")},
                 {{"Location_PID_ID", "PID_ID", {"PID", "ID"}, false, true}},
                 3});
    t.push_back({"MaskLinks",
                 {Int("PID", kRequired), Int("MID", kRequired)},
                 {{"MaskLinks_PID_MID", "", {"PID", "MID"}, false, true}}});
    // DataTypeName and DataSubTypeName are calculated from DataType/DataSubType, not stored.
    t.push_back({"Masks",
                 {Stamp("Date", DateStamp::Dated), Str("Name", 100, kRequired, "(Noname)"), Small("MinFrq"),
                  Int("MaxFrq"), Int("LinesCount", kRequired), Auto("ID"), Small("Type", kRequired),
                  Small("DataType"), Small("DataSubType"), Bytes("Data")},
                 {{"Masks_ID_Type", "", {"ID", "Type"}, false, true}},
                 -1,
                 {{"MaskLinks", "MID"}}});
    // Field order matters for reading: SQLite stores a row's values in column order, so Name and
    // IS_TEMPLATE lie behind the possibly large DATA blob.
    t.push_back({"Measurements",
                 {Auto("ID"), Int("PID", kRequired), Small("TYPE", kRequired), Small("ALARM"),
                  Created("CREATION_DATE"), Modified("MODIFICATION_DATE"), Bool("COMPESSED"), Memo("REMARK"),
                  Memo("DATA_REMARK"), Bytes("DATA"), Str("Name", 100), Bool("IS_TEMPLATE"), Bytes("HEADER")},
                 {{"Measurements_PID_ID_DATE", "PID_ID_DATE", {"PID", "ID", "CREATION_DATE"}, false, false},
                  {"Measurements_PID_TYPE_DATE", "", {"PID", "TYPE", "CREATION_DATE"}, false, true},
                  // Everything a tree shows of a measurement: loading a tree reads this index alone
                  // and never the rows, whose values come before their names.
                  {"Measurements_Tree", "", {"ID", "PID", "Name", "ALARM", "IS_TEMPLATE"}, false, false}},
                 4});
    t.push_back({"PictureLinks",
                 {Int("SX", kRequired), Int("SY", kRequired), Int("EX", kRequired), Int("EY", kRequired),
                  Bool("ZOOMED"), Memo("REMARK"), Int("PID", kRequired), Small("PTYPE", kRequired),
                  Int("ID", kRequired)},
                 {{"PictureLinks_PID_PTYPE_ID", "", {"PID", "PTYPE", "ID"}, false, true}}});
    t.push_back({"Pictures",
                 {Auto("ID"), Str("NAME", 250, kRequired, "[Unnamed picture]"), Memo("REMARK"),
                  Bytes("DATA", kRequired)},
                 {},
                 -1,
                 {{"PictureLinks", "ID"}}});
    // The only index with noCase that holds a text field: REP_ID values differing just in ASCII
    // letter case count as equal in it.
    t.push_back({"ReportsData",
                 {Str("REP_ID", 15, kRequired), Int("NODE_TYPE", kRequired), Int("NODE_ID", kRequired),
                  Bytes("NODE_DATA")},
                 {{"ReportsData_REP_NODE", "", {"REP_ID", "NODE_TYPE", "NODE_ID"}, false, true}}});
    t.push_back({"Routes",
                 {Auto("ID"), Int("PID", kRequired), Str("NAME", 50, kRequired), Created("CREATION_DATE"),
                  Modified("MODIFICATION_DATE"), Memo("REMARK"), Bool("ISFOLDER")},
                 {{"Routes_PID_ID", "PID_ID", {"PID", "ID"}, false, true}},
                 2});
    t.push_back({"WMBSetup",
                 {Str("NAME", 11, kRequired), Auto("ID"), Real("N11"), Real("BEAR11"), Real("N12"),
                  Real("BEAR12"), Real("N21"), Real("BEAR21"), Real("N22"), Real("BEAR22"), Real("N31"),
                  Real("BEAR31"), Real("N32"), Real("BEAR32")},
                 {}});
    t.push_back({"Workshop",
                 {Auto("ID"), Int("PID", kRequired), Str("NAME", 50, kRequired), Created("CREATION_DATE"),
                  Modified("MODIFICATION_DATE"), Memo("REMARK"), Bool("ISFOLDER")},
                 {{"Workshop_PID_ID", "PID_ID", {"PID", "ID"}, false, true}},
                 1});
    return t;
}

// A function-local static is initialised once even when several threads arrive together. The list
// is const afterwards, which is what lets FindTable hand out pointers into it.
const std::vector<TableDef>& Tables() {
    static const std::vector<TableDef> tables = BuildTables();
    return tables;
}

// The names are repeated in a vector of their own because CurrentTableNames needs them side by
// side in memory for its span. They keep the order of BuildTables.
const std::vector<std::string_view>& Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& t : Tables()) out.push_back(t.name);
        return out;
    }();
    return names;
}

// Several field types share one SQLite type, so the 16-bit ranges, the 0/1 of a Boolean and the
// string length cannot be read back from the file's column types.
std::string_view SqlType(FieldType type) {
    switch (type) {
        case F::AutoInc:
        case F::Integer:
        case F::SmallInt:
        case F::Word:
        case F::Boolean:
            return "INTEGER";
        case F::Float:
        case F::DateTime:
        case F::Date:
            return "REAL";
        case F::String:
        case F::Memo:
            return "TEXT";
        case F::Blob:
            return "BLOB";
    }
    // Reached only by a value outside the enumeration; the switch names every type and has no
    // default, so compilers can warn when a new one is not handled.
    return "BLOB";
}

}  // namespace

// The pointer leads into this table's own `fields`, so it lives as long as the definition and no
// longer than an unchanged vector.
const FieldDef* TableDef::Field(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (base::EqualsIgnoreCase(f.name, fieldName)) return &f;
    }
    return nullptr;
}

bool TableDef::HasBlobFields() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldDef& f) { return f.type == F::Memo || f.type == F::Blob; });
}

// Returns the first match. SQLite allows one primary key per table, so a definition must not hold
// two such fields.
std::string_view TableDef::AutoIncField() const {
    for (const auto& f : fields) {
        if (f.type == F::AutoInc) return f.name;
    }
    return {};
}

std::span<const std::string_view> CurrentTableNames() {
    return Names();
}

const TableDef* FindTable(std::string_view name) {
    for (const auto& t : Tables()) {
        if (base::EqualsIgnoreCase(t.name, name)) return &t;
    }
    return nullptr;
}

// For callers that cannot go on without the table. In CreateTables the exception leaves the loop
// before Commit is reached.
const TableDef& GetTable(std::string_view name) {
    const TableDef* t = FindTable(name);
    if (t == nullptr) throw vmx::Error(app::TrF("strDbUnknownTable", {std::string(name)}));
    return *t;
}

// The position in the array must agree with `level` in BuildTables: 0 is Factory, 2 is Routes, 4
// is Measurements. With five levels, -1 and 5 both give an empty name.
std::string_view LevelTableName(int level) {
    static constexpr std::array<std::string_view, kLevelCount> kNames = {"Factory", "Workshop", "Routes",
                                                                         "Location", "Measurements"};
    if (level < 0 || level >= kLevelCount) return {};
    return kNames[static_cast<std::size_t>(level)];
}

// The order of the result is a contract: the CREATE TABLE statement comes first, then one
// statement per index in the order of `table.indexes`. CreateMissingIndexes counts on it.
std::vector<std::string> CreateTableStatements(const TableDef& table, std::string_view as) {
    const std::string name(as.empty() ? table.name : as);
    std::vector<std::string> out;
    std::string sql = "CREATE TABLE " + name + " (";
    bool first = true;
    for (const auto& f : table.fields) {
        if (!first) sql += ", ";
        first = false;
        sql += std::string(f.name) + " " + std::string(SqlType(f.type));
        // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so
        // SqlType must keep returning INTEGER for this type.
        if (f.type == F::AutoInc) sql += " PRIMARY KEY AUTOINCREMENT";
        if (f.required) sql += " NOT NULL";
    }
    sql += ")";
    out.push_back(std::move(sql));
    for (const auto& ix : table.indexes) {
        std::string indexName(ix.name);
        // Index names are unique across the file, so a copy beside the original needs its own.
        // With `as` = "Routes2", the 6 characters of "Routes" are cut from "Routes_PID_ID" and the
        // result is "Routes2_PID_ID".
        if (!as.empty()) indexName = name + indexName.substr(table.name.size());
        std::string s = std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + indexName +
                        " ON " + name + " (";
        for (std::size_t i = 0; i < ix.fields.size(); ++i) {
            if (i > 0) s += ", ";
            s += std::string(ix.fields[i]);
            const FieldDef* f = table.Field(ix.fields[i]);
            // The collation is added field by field, for text only. ReportsData_REP_NODE becomes
            // (REP_ID COLLATE NOCASE, NODE_TYPE, NODE_ID), while an index of numbers such as
            // Routes_PID_ID comes out unchanged despite its noCase flag.
            if (ix.noCase && f != nullptr && (f->type == F::String || f->type == F::Memo))
                s += " COLLATE NOCASE";
        }
        s += ")";
        out.push_back(std::move(s));
    }
    return out;
}

// Judges by name alone: an index that exists under the right name but with other fields is kept as
// it is. No transaction is opened here, so a caller wanting all or nothing must bring its own.
int CreateMissingIndexes(SqliteDb& db, const TableDef& table) {
    const std::vector<std::string> statements = CreateTableStatements(table);
    int created = 0;
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        st.BindText(1, table.indexes[i].name);
        // A row means the index is already there.
        if (st.Step()) continue;
        // Statement 0 creates the table, hence the shift by one: Measurements_Tree is index 2 and
        // its SQL is statement 3.
        db.Exec(statements[i + 1]);
        ++created;
    }
    return created;
}

void CreateTable(SqliteDb& db, std::string_view name) {
    CreateTables(db, {name});
}

// The span only borrows the list's array, which lives until the caller's call has finished, long
// enough for the work below.
void CreateTables(SqliteDb& db, std::initializer_list<std::string_view> names) {
    CreateTables(db, std::span<const std::string_view>(names.begin(), names.size()));
}

// The other ways to create tables all end here. The statements carry no IF NOT EXISTS, so a table
// already present makes its statement fail, and Commit is then not reached.
void CreateTables(SqliteDb& db, std::span<const std::string_view> names) {
    Transaction tx(db);
    for (auto name : names) {
        for (const auto& sql : CreateTableStatements(GetTable(name))) db.Exec(sql);
    }
    tx.Commit();
}

void CreateSchema(SqliteDb& db) {
    CreateTables(db, CurrentTableNames());
}

}  // namespace vmx::storage
