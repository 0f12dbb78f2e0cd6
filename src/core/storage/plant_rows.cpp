/*
 * Finds, creates, marks, purges and copies the rows of the plant tree, whose levels run from
 * plants (0) to measurements (4) with one table per level and PID pointing to the parent row.
 * Deletion takes two steps: MarkDeleted enters a node and its subtree in DeletedNodes, and a
 * second call, or a purge walking down from the plants, removes the rows. PlantRowReader streams
 * one level in ID order and flags marked rows from that same table. Functions that put a level
 * into a table name or array index check it with CheckLevel first.
 */
#include "storage/plant_rows.h"

#include <algorithm>
#include <unordered_set>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "records/headers.h"
#include "storage/diagnostics_rows.h"
#include "storage/row_access.h"
#include "storage/write_transaction.h"
#include "base/plant_levels.h"

namespace vmx::storage {

namespace {

// Table names come from the schema, never from a caller.
std::string Table(int level) {
    return std::string(LevelTableName(level));
}

// Indexed by level, so the order must stay plant to measurement.
constexpr const char* kUntitledKeys[kLevelCount] = {"strUntitledPlant", "strUntitledWorkshop", "strUntitledRoute",
                                                     "strUntitledPoint", "strUntitledMeasurement"};

// First column of the first row, nullopt when the query gives none. The queries order by ID, so
// among duplicate names the lowest ID wins.
std::optional<std::int64_t> FirstId(Statement& st) {
    if (!st.Step()) return std::nullopt;
    return st.GetInt(0);
}

// Marks (id, level) and every unmarked descendant below it, children first.
void MarkSubtree(SqliteDb& db, std::int64_t id, int level) {
    if (level < kLevelCount - 1) {
        const int child = level + 1;
        // This branch writes the last level as the literals Measurements and 4, so it holds only
        // while measurements are the lowest level.
        if (child == kLevelCount - 1) {
            // Measurements have no children: mark them all at once.
            Statement st(db,
                         "INSERT INTO DeletedNodes (ID, TYPE) SELECT m.ID, 4 FROM Measurements m "
                         "WHERE m.PID = ? AND NOT EXISTS (SELECT 1 FROM DeletedNodes d WHERE d.ID = m.ID AND "
                         "d.TYPE = 4)");
            st.BindInt(1, id).Run();
        } else {
            // The IDs are collected and the select is closed before recursing, because the
            // recursion inserts into DeletedNodes, the table this select tests. A child already
            // marked is left out together with everything below it.
            std::vector<std::int64_t> children;
            {
                Statement st(db, "SELECT c.ID FROM " + Table(child) +
                                     " c WHERE c.PID = ? AND NOT EXISTS (SELECT 1 FROM DeletedNodes d WHERE "
                                     "d.ID = c.ID AND d.TYPE = ?) ORDER BY c.ID");
                st.BindInt(1, id).BindInt(2, child);
                while (st.Step()) children.push_back(st.GetInt(0));
            }
            for (std::int64_t c : children) MarkSubtree(db, c, child);
        }
    }
    // The node's own mark comes last, after those of its descendants. OR IGNORE lets a node that
    // already has its mark pass without an error.
    Statement st(db, "INSERT OR IGNORE INTO DeletedNodes (ID, TYPE) VALUES (?, ?)");
    st.BindInt(1, id).BindInt(2, level).Run();
}

// Reads the statement to its end, so that callers can delete rows of the same table while they
// walk the list.
std::vector<std::int64_t> Ids(Statement& st) {
    std::vector<std::int64_t> out;
    while (st.Step()) out.push_back(st.GetInt(0));
    return out;
}

}  // namespace

// Throws for a level outside 0..4. It has to run before Table(level) or kUntitledKeys[level] is
// used.
void CheckLevel(int level) {
    if (level < 0 || level >= kLevelCount) throw vmx::Error(app::TrF("strTreeBadLevel", {level}));
}

// With `partial` the first row whose name starts with `name` is taken, otherwise the whole name
// must match. The search covers the whole level whatever the parent, and nodes marked as deleted
// are found too.
std::optional<std::int64_t> FindNodeByName(TdmData& ctx, int level, std::string_view name, bool partial) {
    CheckLevel(level);
    // A prefix is compared by characters, never with LIKE: names may hold % and _.
    Statement st(Connection(ctx), partial ? "SELECT ID FROM " + Table(level) +
                                         " WHERE substr(NAME, 1, ?) = ? ORDER BY ID LIMIT 1"
                                   : "SELECT ID FROM " + Table(level) + " WHERE NAME = ? ORDER BY ID LIMIT 1");
    if (partial) {
        // The length is in characters because SQLite's substr counts characters in text, not
        // bytes. For "Pump" it is 4, and the first four characters of "Pump 2" match. An empty
        // prefix matches the first row that has a name.
        st.BindInt(1, static_cast<std::int64_t>(base::Utf8Length(name))).BindText(2, name);
    } else {
        st.BindText(1, name);
    }
    return FirstId(st);
}

// The same search as FindNodeByName, limited to one parent. Plants have no parent, so `parentId`
// is ignored for them.
std::optional<std::int64_t> FindChildByName(TdmData& ctx, int level, std::int64_t parentId, std::string_view name,
                                            bool partial) {
    CheckLevel(level);
    if (level == kLevelPlant) return FindNodeByName(ctx, level, name, partial);
    Statement st(Connection(ctx), partial ? "SELECT ID FROM " + Table(level) +
                                         " WHERE PID = ? AND substr(NAME, 1, ?) = ? ORDER BY ID LIMIT 1"
                                   : "SELECT ID FROM " + Table(level) +
                                         " WHERE PID = ? AND NAME = ? ORDER BY ID LIMIT 1");
    st.BindInt(1, parentId);
    if (partial) {
        st.BindInt(2, static_cast<std::int64_t>(base::Utf8Length(name))).BindText(3, name);
    } else {
        st.BindText(2, name);
    }
    return FirstId(st);
}

// Steps through the rows of that exact name in ID order and returns the first whose ID is not in
// `skip`. With rows 3, 7 and 9 and a skip list of 3 and 7 the result is 9; nullopt when every
// match is skipped.
std::optional<std::int64_t> FindChildByNameExcept(TdmData& ctx, int level, std::int64_t parentId,
                                                  std::string_view name, std::span<const std::int64_t> skip) {
    CheckLevel(level);
    Statement st(Connection(ctx), level == kLevelPlant ? "SELECT ID FROM Factory WHERE NAME = ? ORDER BY ID"
                                      : "SELECT ID FROM " + Table(level) + " WHERE NAME = ? AND PID = ? ORDER BY ID");
    st.BindText(1, name);
    if (level > kLevelPlant) st.BindInt(2, parentId);
    while (st.Step()) {
        const std::int64_t id = st.GetInt(0);
        if (std::find(skip.begin(), skip.end(), id) == skip.end()) return id;
    }
    return std::nullopt;
}

// Inserts the row and, for a point, its level row in one transaction, so that neither is committed
// alone. The name is stored as given, without a check for duplicates, and `parentId` is ignored
// for plants.
std::int64_t CreateNode(TdmData& ctx, int level, std::string_view name, std::int64_t parentId) {
    CheckLevel(level);
    Row row{{"NAME", std::string(name)}};
    if (level > kLevelPlant) row.push_back({"PID", parentId});
    // A point is born with its level row, so that showing it later never has to write.
    WriteTransaction tx(ctx);
    const std::int64_t id = InsertRow(ctx, LevelTableName(level), row);
    if (level == kLevelPoint && ctx.IsTableOpen("InfoLevel")) EnsurePointLevels(ctx, id);
    tx.Commit();
    return id;
}

// The smallest free counter is sought over the whole level, not under one parent, and names of
// nodes marked as deleted still count as taken. With counters 1, 2 and 4 in use the result ends in
// 3.
std::string AutoName(TdmData& ctx, int level) {
    CheckLevel(level);
    const std::string& base = app::Tr(kUntitledKeys[level]);
    // The counters already taken: names that are the base followed by digits only.
    Statement st(Connection(ctx), "SELECT substr(NAME, ?) FROM " + Table(level) + " WHERE substr(NAME, 1, ?) = ?");
    // The local `base` does not hide the namespace here, since only namespaces and types are
    // considered before "::". SQLite counts positions from 1, so a base of 5 characters has its
    // tail starting at 6.
    const auto n = static_cast<std::int64_t>(base::Utf8Length(base));
    st.BindInt(1, n + 1).BindInt(2, n).BindText(3, base);
    std::unordered_set<std::int64_t> taken;
    while (st.Step()) {
        const std::string tail = st.GetText(0);
        // At most 18 digits always fit in 64 bits, so stoll below cannot overflow. A tail with a
        // leading zero is passed over because to_string never writes one: "01" does not occupy
        // counter 1.
        if (tail.empty() || tail.size() > 18 || tail.front() == '0') continue;
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        taken.insert(std::stoll(tail));
    }
    std::int64_t counter = 1;
    while (taken.count(counter) > 0) ++counter;
    return base + std::to_string(counter);
}

std::optional<NodeRowInfo> ReadNodeRow(TdmData& ctx, int level, std::int64_t id) {
    CheckLevel(level);
    // Plants select a literal 0 in place of PID, which keeps the column positions the same for
    // every level.
    Statement st(Connection(ctx), "SELECT ID, " + std::string(level == kLevelPlant ? "0" : "PID") + ", NAME FROM " + Table(level) +
                               " WHERE ID = ?");
    st.BindInt(1, id);
    if (!st.Step()) return std::nullopt;
    return NodeRowInfo{st.GetInt(0), st.GetInt(1), st.GetText(2)};
}

std::vector<NodeRowInfo> ReadChildRows(TdmData& ctx, int level, std::int64_t parentId) {
    CheckLevel(level);
    Statement st(Connection(ctx), level == kLevelPlant ? "SELECT ID, 0, NAME FROM Factory ORDER BY ID"
                                      : "SELECT ID, PID, NAME FROM " + Table(level) + " WHERE PID = ? ORDER BY ID");
    if (level > kLevelPlant) st.BindInt(1, parentId);
    std::vector<NodeRowInfo> out;
    while (st.Step()) out.push_back({st.GetInt(0), st.GetInt(1), st.GetText(2)});
    return out;
}

// nullopt stands for a missing row as well as for a row without a date, such as a template.
std::optional<double> NodeCreationDate(TdmData& ctx, int level, std::int64_t id) {
    CheckLevel(level);
    Statement st(Connection(ctx), "SELECT CREATION_DATE FROM " + Table(level) + " WHERE ID = ?");
    st.BindInt(1, id);
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetDouble(0);
}

bool RenameNode(TdmData& ctx, int level, std::int64_t id, std::string_view name) {
    CheckLevel(level);
    return UpdateWhere(ctx, LevelTableName(level), {{"NAME", std::string(name)}}, {{"ID", id}}) > 0;
}

// Moves a node by rewriting its PID; its children follow because they refer to its ID. Plants have
// no parent and are refused. `parentId` must be a row of the level above.
bool SetNodeParent(TdmData& ctx, int level, std::int64_t id, std::int64_t parentId) {
    CheckLevel(level);
    if (level == kLevelPlant) return false;
    return UpdateWhere(ctx, LevelTableName(level), {{"PID", parentId}}, {{"ID", id}}) > 0;
}

bool IsMarkedDeleted(TdmData& ctx, std::int64_t id, int level) {
    Statement st(Connection(ctx), "SELECT 1 FROM DeletedNodes WHERE ID = ? AND TYPE = ?");
    st.BindInt(1, id).BindInt(2, level);
    return st.Step();
}

// The first call on an existing node marks it with its subtree and returns false; a call on a
// marked node deletes its row and returns true. A node that is neither marked nor present changes
// nothing and gives false.
bool MarkDeleted(TdmData& ctx, std::int64_t id, int level) {
    CheckLevel(level);
    SqliteDb& db = Connection(ctx);
    Transaction tx(db);
    bool deleted = false;
    if (IsMarkedDeleted(ctx, id, level)) {
        DeleteWhere(ctx, LevelTableName(level), {{"ID", id}});
        deleted = true;
    } else if (ReadNodeRow(ctx, level, id)) {
        MarkSubtree(db, id, level);
    }
    tx.Commit();
    return deleted;
}

// Lifts the mark of this one node. Marks that MarkDeleted set on its descendants stay until they
// are lifted one by one.
void UnmarkDeleted(TdmData& ctx, std::int64_t id, int level) {
    Statement st(Connection(ctx), "DELETE FROM DeletedNodes WHERE ID = ? AND TYPE = ?");
    st.BindInt(1, id).BindInt(2, level).Run();
}

namespace {

// Purges below an unmarked node.
void PurgeChildren(TdmData& ctx, std::int64_t id, int level) {
    SqliteDb& db = Connection(ctx);
    const int child = level + 1;
    if (child >= kLevelCount) return;
    // Measurements are the lowest level, so the marked ones are deleted in one batch instead of
    // one call each.
    if (child == kLevelCount - 1) {
        Statement st(db,
                     "SELECT m.ID FROM Measurements m JOIN DeletedNodes d ON d.ID = m.ID AND d.TYPE = 4 "
                     "WHERE m.PID = ? ORDER BY m.ID");
        st.BindInt(1, id);
        const std::vector<std::int64_t> marked = Ids(st);
        ctx.DeleteNodes(kLevelCount - 1, marked);
        return;
    }
    Statement st(db, "SELECT ID FROM " + Table(child) + " WHERE PID = ? ORDER BY ID");
    st.BindInt(1, id);
    // Recurses through PurgeDeleted, which decides for each child whether to delete it or look
    // below it. Ids has read the whole list before the first row goes.
    for (std::int64_t c : Ids(st)) PurgeDeleted(ctx, c, child);
}

}  // namespace

// True only when the node itself was marked and deleted. For an unmarked node the purge goes on
// below it and the result is false even if descendants were removed. The recursion opens a
// WriteTransaction inside the caller's, so it depends on these being nestable.
bool PurgeDeleted(TdmData& ctx, std::int64_t id, int level) {
    CheckLevel(level);
    WriteTransaction tx(ctx);
    bool deleted = false;
    if (IsMarkedDeleted(ctx, id, level)) {
        // The node is known to be marked, so this call takes the deleting branch of MarkDeleted.
        deleted = MarkDeleted(ctx, id, level);
    } else {
        PurgeChildren(ctx, id, level);
    }
    tx.Commit();
    return deleted;
}

// Returns the number of plants removed, not of nodes: purging two marked points under an unmarked
// plant gives 0.
int PurgeAllDeleted(TdmData& ctx) {
    {
        // Nothing marked: no need to walk every plant's subtree.
        Statement any(Connection(ctx), "SELECT EXISTS (SELECT 1 FROM DeletedNodes)");
        if (any.Step() && any.GetInt(0) == 0) return 0;
    }
    WriteTransaction tx(ctx);
    int purged = 0;
    std::vector<std::int64_t> plants;
    {
        Statement st(Connection(ctx), "SELECT ID FROM Factory ORDER BY ID");
        plants = Ids(st);
    }
    for (std::int64_t p : plants) purged += PurgeDeleted(ctx, p, 0) ? 1 : 0;
    tx.Commit();
    return purged;
}

// A missing point and a point without an alarm both read as 0.
int StoredPointAlarm(TdmData& ctx, std::int64_t pointId) {
    Statement st(Connection(ctx), "SELECT ALARM FROM Location WHERE ID = ?");
    st.BindInt(1, pointId);
    if (!st.Step() || st.IsNull(0)) return 0;
    return static_cast<int>(st.GetInt(0));
}

bool StoreMeasurementAlarm(TdmData& ctx, std::int64_t measurementId, int value) {
    // IS DISTINCT FROM also compares nulls, so a null alarm is replaced even by 0, while a row
    // that already holds the value is not written. False therefore means either unchanged or no
    // such measurement.
    Statement st(Connection(ctx), "UPDATE Measurements SET ALARM = ? WHERE ID = ? AND ALARM IS DISTINCT FROM ?");
    st.BindInt(1, value).BindInt(2, measurementId).BindInt(3, value).Run();
    return Connection(ctx).Changes() > 0;
}

std::int64_t TemplateCount(TdmData& ctx) {
    Statement st(Connection(ctx), "SELECT COUNT(*) AS TEMPLCOUNT FROM Measurements WHERE IS_TEMPLATE <> 0");
    // COUNT without grouping gives exactly one row, so the result of the step needs no test. Rows
    // with a null IS_TEMPLATE are not counted.
    st.Step();
    return st.GetInt(0);
}

bool SetPointTacho(TdmData& ctx, std::int64_t pointId, double tacho) {
    return UpdateWhere(ctx, "Location", {{"TACHO", tacho}}, {{"ID", pointId}}) > 0;
}

// nullopt means that the point does not exist; a point without a stored value gives 0.0.
std::optional<double> GetPointTacho(TdmData& ctx, std::int64_t pointId) {
    Statement st(Connection(ctx), "SELECT TACHO FROM Location WHERE ID = ?");
    st.BindInt(1, pointId);
    if (!st.Step()) return std::nullopt;
    return st.IsNull(0) ? 0.0 : st.GetDouble(0);
}

std::optional<MeasurementInfo> GetMeasurementInfo(TdmData& ctx, std::int64_t measurementId) {
    Statement st(Connection(ctx), "SELECT IS_TEMPLATE, TYPE, CREATION_DATE, HEADER FROM Measurements WHERE ID = ?");
    st.BindInt(1, measurementId);
    if (!st.Step()) return std::nullopt;
    MeasurementInfo info;
    info.isTemplate = !st.IsNull(0) && st.GetInt(0) != 0;
    info.kind = static_cast<int>(st.GetInt(1));
    if (!st.IsNull(2)) info.creationDate = st.GetDouble(2);
    // The header is parsed only for kinds above 2; for the others quantity and line count keep
    // their defaults. Kind 4 takes its line count from the header, kind 3 has a fixed 34 and
    // higher kinds get 0.
    if (info.kind > 2) {
        const Blob header = st.GetBlob(3);
        const records::SignalHeader h(header);
        info.quantity = h.Quantity();
        info.lineCount = info.kind == 4 ? h.FftLineCount() : info.kind == 3 ? 34 : 0;
    }
    return info;
}

// Copies one row, without its children, between two databases or within one. The ID is not carried
// over, and the name and parent come from the arguments. With `replaceId` that row is rewritten
// and keeps its ID, otherwise a new row is appended; nullopt when the source row does not exist.
std::optional<std::int64_t> CopyNodeRow(TdmData& source, TdmData& target, int level, std::int64_t sourceId,
                                        std::int64_t parentId, std::string_view name,
                                        std::optional<std::int64_t> replaceId) {
    CheckLevel(level);
    const std::string_view table = LevelTableName(level);
    const std::vector<Row> rows = SelectWhere(source, table, {{"ID", sourceId}});
    if (rows.empty()) return std::nullopt;
    const TableDef& def = GetTable(table);
    const Value* isTemplate = FindValue(rows.front(), "IS_TEMPLATE");
    const bool templ = isTemplate != nullptr && std::holds_alternative<std::int64_t>(*isTemplate) &&
                       std::get<std::int64_t>(*isTemplate) != 0;
    Row values;
    for (const auto& fv : rows.front()) {
        const FieldDef* f = def.Field(fv.field);
        // Fields the schema does not know and the automatic ID are dropped, since the target
        // assigns its own IDs.
        if (f == nullptr || f->type == FieldType::AutoInc) continue;
        if (base::EqualsIgnoreCase(f->name, "PID") || base::EqualsIgnoreCase(f->name, "NAME")) continue;
        if (IsNull(fv.value)) {
            // A template has no moment of measurement; its copy must not get "now" instead.
            if (templ && f->name == "CREATION_DATE") values.push_back(fv);
            continue;
        }
        values.push_back(fv);
    }
    values.push_back({"NAME", std::string(name)});
    if (level > kLevelPlant) values.push_back({"PID", parentId});
    if (replaceId) {
        UpdateWhere(target, table, values, {{"ID", *replaceId}});
        return *replaceId;
    }
    return InsertRow(target, table, values);
}

// An upper bound for the number of rows, found without counting them: IDs 3, 4 and 9 give 9 - 3 +
// 1 = 7 for three rows. Gaps make it too high, never too low. An empty table gives 0.
std::int64_t LevelRowBound(TdmData& ctx, int level) {
    CheckLevel(level);
    // Each bound on its own: min and max together in one select scan the table.
    const std::string table = Table(level);
    Statement st(Connection(ctx), "SELECT (SELECT MIN(ID) FROM " + table + "), (SELECT MAX(ID) FROM " + table + ")");
    if (!st.Step() || st.IsNull(0)) return 0;
    return st.GetInt(1) - st.GetInt(0) + 1;
}

namespace detail {

struct PlantRowReader::Impl {
    TdmData& ctx;
    int level;
    Statement st;
    // Both sets are filled once in the constructor, so Next needs a hash lookup per row instead of
    // a query. Marks and masks changed after that do not show in a running reader.
    std::unordered_set<std::int64_t> deleted;
    std::unordered_set<std::int64_t> masked;
    Impl(TdmData& c, int lv, const std::string& sql) : ctx(c), level(lv), st(Connection(c), sql) {}
};

namespace {
// Next reads by position: ID, PID, NAME, then ALARM from points down and IS_TEMPLATE for
// measurements. A change to a column list must be matched there.
std::string ReaderSql(int level) {
    switch (level) {
        case 0: return "SELECT ID, 0, NAME FROM Factory ORDER BY ID";
        case 3: return "SELECT ID, PID, NAME, ALARM FROM Location ORDER BY ID";
        case 4: return "SELECT ID, PID, Name, ALARM, IS_TEMPLATE FROM Measurements ORDER BY ID";
        default: return "SELECT ID, PID, NAME FROM " + Table(level) + " ORDER BY ID";
    }
}
}  // namespace

PlantRowReader::PlantRowReader(TdmData& ctx, int level) {
    CheckLevel(level);
    impl_ = new Impl(ctx, level, ReaderSql(level));
    try {
        Statement d(Connection(ctx), "SELECT ID FROM DeletedNodes WHERE TYPE = ?");
        d.BindInt(1, level);
        while (d.Step()) impl_->deleted.insert(d.GetInt(0));
        if (level == kLevelPoint) {
            Statement m(Connection(ctx), "SELECT DISTINCT PID FROM MaskLinks");
            while (m.Step()) impl_->masked.insert(m.GetInt(0));
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the Impl has to be freed here.
        delete impl_;
        throw;
    }
}

PlantRowReader::~PlantRowReader() {
    delete impl_;
}

// Fills `row` with the next row that passes the level filter and returns false at the end. The
// row's ID is set before the filter is asked, so after false it may hold the ID of a row that was
// filtered out.
bool PlantRowReader::Next(PlantRow& row) {
    Impl& m = *impl_;
    while (m.st.Step()) {
        row.id = m.st.GetInt(0);
        if (!m.ctx.PassesLevelFilter(m.level, row.id)) continue;
        row.pid = m.st.GetInt(1);
        const std::string_view name = m.st.GetTextView(2);
        row.name.assign(name.data(), name.size());  // into the row's buffer, kept from row to row
        // A null reads as 0.
        row.alarm = m.level >= kLevelPoint ? static_cast<int>(m.st.GetInt(3)) : 0;
        row.isTemplate = m.level == kLevelMeasurement && m.st.GetInt(4) != 0;
        row.deleted = !m.deleted.empty() && m.deleted.count(row.id) > 0;
        row.hasMask = m.level == kLevelPoint && m.masked.count(row.id) > 0;
        return true;
    }
    return false;
}

}  // namespace detail

}  // namespace vmx::storage
