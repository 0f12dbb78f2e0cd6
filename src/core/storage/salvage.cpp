#include "storage/salvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/oem_text.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

namespace {

struct CatalogEntry {
    std::string type;  // "table" or "index"
    std::string name;
    std::string table;
    std::string sql;
};

bool StartsWithIgnoreCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && base::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Only plain table and index definitions are taken over from the damaged file's catalogue;
// SQLite stores nothing else there for our databases.
bool IsPlainDefinition(const CatalogEntry& e) {
    if (e.type == "table") return StartsWithIgnoreCase(e.sql, "CREATE TABLE ");
    if (e.type == "index") {
        return StartsWithIgnoreCase(e.sql, "CREATE INDEX ") ||
               StartsWithIgnoreCase(e.sql, "CREATE UNIQUE INDEX ");
    }
    return false;
}

std::vector<CatalogEntry> ReadCatalog(SqliteDb& db) {
    Statement st(db,
                 "SELECT type, name, tbl_name, sql FROM main.sqlite_master "
                 "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    std::vector<CatalogEntry> out;
    while (st.Step()) {
        CatalogEntry e{st.GetText(0), st.GetText(1), st.GetText(2), st.GetText(3)};
        if (IsPlainDefinition(e)) out.push_back(std::move(e));
    }
    return out;
}

struct TableShape {
    std::vector<std::string> columns;
    bool rowidAlias = false;  // an INTEGER PRIMARY KEY column carries the rowid
    std::size_t keyColumn = 0;  // of the alias among `columns`
};

TableShape ShapeOf(SqliteDb& db, const std::string& table) {
    Statement st(db, "SELECT name, type, pk FROM main.pragma_table_info(?) ORDER BY cid");
    st.BindText(1, table);
    TableShape shape;
    int pkColumns = 0;
    bool integerPk = false;
    while (st.Step()) {
        shape.columns.push_back(st.GetText(0));
        if (st.GetInt(2) > 0) {
            ++pkColumns;
            integerPk = base::EqualsIgnoreCase(st.GetText(1), "INTEGER");
            shape.keyColumn = shape.columns.size() - 1;
        }
    }
    shape.rowidAlias = pkColumns == 1 && integerPk;
    return shape;
}

std::string ColumnList(const TableShape& shape) {
    std::string out;
    for (const auto& c : shape.columns) {
        if (!out.empty()) out += ", ";
        out += QuoteIdentifier(c);
    }
    return out;
}

// Whether a seek to the rows after `rowid` gets past the damaged pages.
bool SeekWorks(SqliteDb& db, const std::string& select, std::int64_t rowid) {
    try {
        Statement st(db, select);
        st.BindInt(1, rowid);
        st.Step();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Rowids of the table in key order, stepping over ranges that cannot be read.
void CollectRowidsByScan(SqliteDb& db, const std::string& qname, std::set<std::int64_t>& ids) {
    const std::string scan = "SELECT rowid FROM main." + qname + " WHERE rowid > ? ORDER BY rowid";
    const std::string probe = scan + " LIMIT 1";
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        try {
            Statement st(db, scan);
            st.BindInt(1, last);
            while (st.Step()) {
                last = st.GetInt(0);
                ids.insert(last);
            }
            return;
        } catch (const DbError&) {
        }
        if (last == std::numeric_limits<std::int64_t>::min()) last = 0;  // rowids of our tables are positive
        // Find the first key after `last` from which a seek works again: grow the step until it
        // does, then narrow down to the boundary.
        std::int64_t step = 1;
        while (!SeekWorks(db, probe, last + step)) {
            if (step > (kMax - last) / 2) return;
            step *= 2;
        }
        std::int64_t bad = last + step / 2;  // the seek fails here (or this is `last` itself)
        std::int64_t good = last + step;
        if (step == 1) bad = last;
        while (good - bad > 1) {
            const std::int64_t mid = bad + (good - bad) / 2;
            if (SeekWorks(db, probe, mid)) {
                good = mid;
            } else {
                bad = mid;
            }
        }
        last = good;
    }
}

// Rowids that the table's indexes still know, even where the table's own pages are damaged.
void CollectRowidsByIndexes(SqliteDb& db, const std::string& qname, const std::vector<CatalogEntry>& catalog,
                            const std::string& table, std::set<std::int64_t>& ids) {
    for (const auto& e : catalog) {
        if (e.type != "index" || !base::EqualsIgnoreCase(e.table, table)) continue;
        try {
            Statement st(db, "SELECT rowid FROM main." + qname + " INDEXED BY " + QuoteIdentifier(e.name));
            while (st.Step()) ids.insert(st.GetInt(0));
        } catch (const DbError&) {
            // A damaged index gives what it has.
        }
    }
}

bool IsConstraint(const DbError& e) { return e.PrimaryCode() == SQLITE_CONSTRAINT; }

bool IsKeyClash(const DbError& e) {
    return e.ExtendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY || e.ExtendedCode() == SQLITE_CONSTRAINT_ROWID;
}

void InsertValues(Statement& insert, const std::vector<Value>& values) {
    insert.Reset();
    for (std::size_t i = 0; i < values.size(); ++i) insert.Bind(static_cast<int>(i + 1), values[i]);
    insert.Run();
}

// Copies the values of the rows `read` yields into `insert`; returns the rows copied. A row whose
// key repeats one already copied (a damaged key) is kept all the same: it comes last, under a
// new key above every key copied, since its own key is lost.
std::int64_t CopyRows(Statement& read, Statement& insert, std::size_t keyValue) {
    std::int64_t copied = 0;
    std::vector<std::vector<Value>> repeated;
    while (read.Step()) {
        std::vector<Value> values;
        for (int c = 0; c < read.ColumnCount(); ++c) values.push_back(read.Get(c));
        try {
            InsertValues(insert, values);
        } catch (const DbError& e) {
            if (!IsKeyClash(e)) throw;
            repeated.push_back(std::move(values));
            continue;
        }
        ++copied;
    }
    for (auto& values : repeated) {
        values[keyValue] = std::monostate{};
        InsertValues(insert, values);
        ++copied;
    }
    return copied;
}

// Reads from `source` (never written: a write transaction that meets a damaged page cannot go
// on) and writes into `target`.
std::int64_t CopyTable(SqliteDb& source, SqliteDb& target, const CatalogEntry& table,
                       const std::vector<CatalogEntry>& catalog) {
    const std::string qname = QuoteIdentifier(table.name);
    const TableShape shape = ShapeOf(source, table.name);
    const std::string cols = ColumnList(shape);
    const std::string keyCols = shape.rowidAlias ? cols : "rowid, " + cols;
    std::string placeholders;
    const std::size_t valueCount = shape.columns.size() + (shape.rowidAlias ? 0 : 1);
    for (std::size_t i = 0; i < valueCount; ++i) placeholders += i == 0 ? "?" : ", ?";
    const std::string insertSql = "INSERT INTO " + qname + " (" + keyCols + ") VALUES (" + placeholders + ")";

    // Whole table at once when it reads cleanly.
    try {
        Transaction whole(target);
        Statement insert(target, insertSql);
        Statement read(source, "SELECT " + keyCols + " FROM main." + qname + " ORDER BY rowid");
        const std::int64_t copied = CopyRows(read, insert, shape.rowidAlias ? shape.keyColumn : 0);
        whole.Commit();
        return copied;
    } catch (const DbError& e) {
        if (!e.IsCorruption() && !IsConstraint(e)) throw;
    }

    // Row by row: every key that can be found, every row that can be read, every row the table
    // accepts (a damaged row can break a constraint; it is lost, the others are kept).
    std::set<std::int64_t> ids;
    CollectRowidsByScan(source, qname, ids);
    CollectRowidsByIndexes(source, qname, catalog, table.name, ids);
    Statement insert(target, insertSql);
    const std::string fetch = "SELECT " + keyCols + " FROM main." + qname + " WHERE rowid = ?";
    std::int64_t copied = 0;
    for (std::int64_t id : ids) {
        std::vector<Value> values;
        try {
            Statement read(source, fetch);
            read.BindInt(1, id);
            if (!read.Step()) continue;
            for (int c = 0; c < read.ColumnCount(); ++c) values.push_back(read.Get(c));
        } catch (const DbError&) {
            continue;  // this row is lost
        }
        try {
            InsertValues(insert, values);
        } catch (const DbError& e) {
            if (!IsConstraint(e)) throw;
            continue;
        }
        ++copied;
    }
    return copied;
}

// The auto-increment counters, so that IDs given before the damage are never given again.
void CopySequences(SqliteDb& source, SqliteDb& target) {
    std::vector<std::pair<std::string, std::int64_t>> sequences;
    try {
        Statement st(source, "SELECT name, seq FROM main.sqlite_sequence");
        while (st.Step()) sequences.emplace_back(st.GetText(0), st.GetInt(1));
    } catch (const DbError&) {
        return;  // counters unreadable: the fresh file continues from the highest ID copied
    }
    if (!target.TableExists("sqlite_sequence")) return;
    for (const auto& [name, seq] : sequences) {
        if (!target.TableExists(name)) continue;
        Statement up(target, "UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?");
        up.BindInt(1, seq).BindText(2, name).Run();
        if (target.Changes() == 0) {
            Statement ins(target, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
            ins.BindText(1, name).BindInt(2, seq).Run();
        }
    }
}

void RemoveFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::path journal = file;
    journal += "-journal";
    std::filesystem::remove(journal, ec);
}

}  // namespace

std::int64_t SalvageDatabase(SqliteDb& source, const std::filesystem::path& target) {
    RemoveFile(target);
    const std::vector<CatalogEntry> catalog = ReadCatalog(source);
    try {
        SqliteDb fresh(target, OpenMode::Create);
        // The same page size, so that the fresh content can be copied into the damaged file's
        // place page for page; the same in-use mark.
        for (const char* pragma : {"page_size", "user_version"}) {
            Statement st(source, std::string("PRAGMA main.") + pragma);
            if (st.Step()) fresh.Exec(std::string("PRAGMA ") + pragma + " = " + std::to_string(st.GetInt(0)));
        }
        Transaction tx(fresh);
        for (const auto& e : catalog) {
            if (e.type == "table") fresh.Exec(e.sql);
        }
        std::int64_t copied = 0;
        for (const auto& e : catalog) {
            if (e.type == "table") copied += CopyTable(source, fresh, e, catalog);
        }
        CopySequences(source, fresh);
        // Indexes last: they are built from the rows that made it.
        for (const auto& e : catalog) {
            if (e.type == "index") fresh.Exec(e.sql);
        }
        tx.Commit();
        return copied;
    } catch (...) {
        RemoveFile(target);
        throw;
    }
}

}  // namespace vmx::storage
