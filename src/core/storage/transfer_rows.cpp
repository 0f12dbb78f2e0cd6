/*
 * Carries single rows from a source database to a target one, where the same node, mask or picture
 * has another ID. Lookups run their own SQL through Connection(ctx), while the copy functions go
 * through SelectWhere, UpdateWhere and InsertRow with RowHooks::Skip. Several of them share one
 * pattern: update by key, then insert when the update reports 0 rows. The caller carries IDs from
 * one step to the next: the result of CopyPictureByName goes into WritePictureLink, that of
 * CopyMaskRow into AddMaskLinkOnce. ReplaceTableFrom alone opens a WriteTransaction here.
 */
#include "storage/transfer_rows.h"

#include <algorithm>

#include "base/error.h"
#include "base/oem_text.h"
#include "storage/row_access.h"
#include "storage/schema.h"
#include "storage/write_transaction.h"

namespace vmx::storage {

namespace {

bool IsAscii(std::string_view s) {
    // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass
    // the test. Empty text counts as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Table(int level) {
    // The level is checked before the lookup because the name is pasted into SQL text; a table
    // name cannot be a bound parameter.
    CheckLevel(level);
    return std::string(LevelTableName(level));
}

// Names of a whole table compared in code: the engine folds only ASCII letters.
std::optional<std::int64_t> FirstNamed(SqliteDb& db, const std::string& sql, std::optional<std::int64_t> parent,
                                       std::string_view name) {
    // The query must give the ID in column 0 and the name in column 1, and hold one placeholder
    // exactly when `parent` is set. Its ORDER BY decides which of several equal names wins.
    Statement st(db, sql);
    if (parent) st.BindInt(1, *parent);
    while (st.Step()) {
        if (base::EqualsIgnoreCase(st.GetTextView(1), name)) return st.GetInt(0);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> FindNamesake(TdmData& ctx, int level, std::int64_t parentId, std::string_view name) {
    const std::string table = Table(level);
    SqliteDb& db = Connection(ctx);
    const std::string nameField = level == kLevelMeasurement ? "Name" : "NAME";
    const std::string byParent = level == kLevelPlant ? "" : " WHERE PID = ?";
    // "Pump 1" is left to the engine's query, while a name with a Cyrillic letter needs the scan
    // below, since NOCASE would miss a match that differs in the case of that letter.
    if (IsAscii(name)) {
        // Equal ignoring case is equal ignoring ASCII case when one side is ASCII only.
        const std::string where = level == kLevelPlant ? " WHERE " : " WHERE PID = ? AND ";
        Statement st(db, "SELECT ID FROM " + table + where + nameField + " = ? COLLATE NOCASE ORDER BY ID LIMIT 1");
        int i = 1;
        // A plant query has no PID placeholder, so the name is parameter 1 there and parameter 2
        // on the other levels.
        if (level != kLevelPlant) st.BindInt(i++, parentId);
        st.BindText(i, name);
        if (st.Step()) return st.GetInt(0);
        return std::nullopt;
    }
    // The missing WHERE and the nullopt parent must go together: a PID placeholder left unbound
    // would be NULL and match no row.
    return FirstNamed(db, "SELECT ID, " + nameField + " FROM " + table + byParent + " ORDER BY ID",
                      level == kLevelPlant ? std::nullopt : std::optional<std::int64_t>(parentId), name);
}

int NodeNameLength(int level) {
    const TableDef& def = GetTable(LevelTableName(level));
    const FieldDef* f = def.Field(level == kLevelMeasurement ? "Name" : "NAME");
    // 0 means that the level's table defines no name field.
    return f != nullptr ? f->size : 0;
}

std::vector<NodeKey> DeletedNodeKeys(TdmData& ctx) {
    std::vector<NodeKey> out;
    Statement st(Connection(ctx), "SELECT ID, TYPE FROM DeletedNodes ORDER BY TYPE, ID");
    while (st.Step()) out.push_back({static_cast<int>(st.GetInt(1)), st.GetInt(0)});
    return out;
}

std::int64_t PlantRowCount(TdmData& ctx) {
    Statement st(Connection(ctx),
                 "SELECT (SELECT COUNT(*) FROM Factory) + (SELECT COUNT(*) FROM Workshop) + (SELECT COUNT(*) FROM "
                 "Routes) + (SELECT COUNT(*) FROM Location) + (SELECT COUNT(*) FROM Measurements)");
    return st.Step() ? st.GetInt(0) : 0;
}

void CopyReportSettings(TdmData& source, TdmData& target, int level, std::int64_t sourceId, std::int64_t targetId) {
    for (const Row& row : SelectWhere(source, "ReportsData", {{"NODE_ID", sourceId}, {"NODE_TYPE", level}})) {
        const Value* rep = FindValue(row, "REP_ID");
        const Value* data = FindValue(row, "NODE_DATA");
        // A row without REP_ID cannot be keyed in the target, so it is passed over.
        if (rep == nullptr) continue;
        const Row key{{"REP_ID", *rep}, {"NODE_ID", targetId}, {"NODE_TYPE", level}};
        // A missing NODE_DATA still writes a default Value, so an existing target row does not
        // keep its old data.
        const Row values{{"NODE_DATA", data != nullptr ? *data : Value{}}};
        if (UpdateWhere(target, "ReportsData", values, key, RowHooks::Skip) == 0) {
            Row all = key;
            all.insert(all.end(), values.begin(), values.end());
            InsertRow(target, "ReportsData", all, RowHooks::Skip);
        }
    }
}

void CopyNodeMarkers(TdmData& source, TdmData& target, int level, std::int64_t sourceId, std::int64_t targetId) {
    for (const Row& row : SelectWhere(source, "Alarms", {{"PID", sourceId}, {"PTYPE", level}})) {
        Row values;
        for (const char* f : {"X", "Y", "REMARK"}) {
            if (const Value* v = FindValue(row, f)) values.push_back({f, *v});
        }
        // The key holds no marker ID. If the source node has two markers and the target none, the
        // first is inserted and the second then overwrites that same row.
        const Row key{{"PID", targetId}, {"PTYPE", level}};
        if (UpdateWhere(target, "Alarms", values, key, RowHooks::Skip) == 0) {
            Row all = key;
            all.insert(all.end(), values.begin(), values.end());
            InsertRow(target, "Alarms", all, RowHooks::Skip);
        }
    }
}

std::vector<std::int64_t> LinkedMaskIds(TdmData& ctx, std::int64_t pointId) {
    std::vector<std::int64_t> out;
    // Link order is rowid order, which follows insertion as long as rowids grow.
    Statement st(Connection(ctx), "SELECT MID FROM MaskLinks WHERE PID = ? ORDER BY rowid");
    st.BindInt(1, pointId);
    while (st.Step()) out.push_back(st.GetInt(0));
    return out;
}

std::vector<std::int64_t> UnlinkedMaskIds(TdmData& ctx) {
    std::vector<std::int64_t> out;
    // NOT EXISTS also copes with a link whose MID is NULL; NOT IN would then return no masks at
    // all.
    Statement st(Connection(ctx),
                 "SELECT ID FROM Masks WHERE NOT EXISTS (SELECT 1 FROM MaskLinks WHERE MaskLinks.MID = Masks.ID) "
                 "ORDER BY ID");
    while (st.Step()) out.push_back(st.GetInt(0));
    return out;
}

std::int64_t MaskCount(TdmData& ctx) { return CountWhere(ctx, "Masks", {}); }

std::optional<std::int64_t> FindMaskNamed(TdmData& ctx, std::string_view name) {
    return FirstNamed(Connection(ctx), "SELECT ID, Name FROM Masks ORDER BY ID", std::nullopt, name);
}

std::string FreeMaskName(TdmData& ctx, std::string_view name) {
    const int size = GetTable("Masks").Field("Name")->size;
    std::string stem(name);
    std::string candidate = stem;
    // The test is whether an ID was found, not its value, so a mask with ID 0 also makes the name
    // taken.
    for (int k = 1; FindMaskNamed(ctx, candidate); ++k) {
        const std::string suffix = "_" + std::to_string(k);
        // Each try cuts the original stem, so suffixes do not pile up. With a field of 10, a taken
        // "Compressor" gives "Compress_1" (room 8) and, at k = 10, "Compres_10" (room 7). The
        // clamp to 0 keeps a suffix longer than the field from turning into a huge unsigned
        // length.
        const std::size_t room = static_cast<std::size_t>(std::max<int>(0, size - static_cast<int>(suffix.size())));
        candidate = base::Utf8Left(stem, room) + suffix;
    }
    return candidate;
}

std::int64_t CopyMaskRow(TdmData& source, TdmData& target, std::int64_t sourceId, std::string_view name,
                         std::optional<std::int64_t> replaceId) {
    const std::vector<Row> rows = SelectWhere(source, "Masks", {{"ID", sourceId}});
    if (rows.empty()) throw vmx::Error("mask " + std::to_string(sourceId));
    Row values;
    for (const FieldValue& fv : rows.front()) {
        // The ID belongs to the source's numbering and the name is the caller's choice, so neither
        // is taken from the row.
        if (base::EqualsIgnoreCase(fv.field, "ID") || base::EqualsIgnoreCase(fv.field, "Name")) continue;
        values.push_back(fv);
    }
    values.push_back({"Name", std::string(name)});
    if (replaceId) {
        UpdateWhere(target, "Masks", values, {{"ID", *replaceId}}, RowHooks::Skip);
        return *replaceId;
    }
    return InsertRow(target, "Masks", values, RowHooks::Skip);
}

void AddMaskLinkOnce(TdmData& ctx, std::int64_t pointId, std::int64_t maskId) {
    const Row link{{"PID", pointId}, {"MID", maskId}};
    // Copying the same point again therefore adds no second row for the pair.
    if (CountWhere(ctx, "MaskLinks", link) == 0) InsertRow(ctx, "MaskLinks", link, RowHooks::Skip);
}

std::vector<PictureLinkRow> PictureLinksOf(TdmData& ctx, int level, std::int64_t nodeId) {
    std::vector<PictureLinkRow> out;
    for (Row& row : SelectWhere(ctx, "PictureLinks", {{"PID", nodeId}, {"PTYPE", level}})) {
        // In this table ID is the picture's ID, and the node is given by PID and PTYPE. A link
        // whose ID is not an integer is left out.
        const Value* id = FindValue(row, "ID");
        if (id == nullptr || !std::holds_alternative<std::int64_t>(*id)) continue;
        // `id` points into `row`. Braced initialisers run left to right, so the number is read
        // before the row is moved away.
        out.push_back({std::get<std::int64_t>(*id), std::move(row)});
    }
    return out;
}

std::optional<std::int64_t> CopyPictureByName(TdmData& source, TdmData& target, std::int64_t sourceId) {
    const std::vector<Row> rows = SelectWhere(source, "Pictures", {{"ID", sourceId}});
    if (rows.empty()) return std::nullopt;
    Row values;
    std::string name;
    for (const FieldValue& fv : rows.front()) {
        if (base::EqualsIgnoreCase(fv.field, "ID")) continue;
        if (base::EqualsIgnoreCase(fv.field, "NAME")) {
            if (const auto* s = std::get_if<std::string>(&fv.value)) name = *s;
        }
        values.push_back(fv);
    }
    std::optional<std::int64_t> existing;
    {
        Statement st(Connection(target), "SELECT ID FROM Pictures WHERE NAME = ? ORDER BY ID LIMIT 1");
        st.BindText(1, name);
        if (st.Step()) existing = st.GetInt(0);
    }
    if (existing) {
        UpdateWhere(target, "Pictures", values, {{"ID", *existing}}, RowHooks::Skip);
        return existing;
    }
    return InsertRow(target, "Pictures", values, RowHooks::Skip);
}

void WritePictureLink(TdmData& target, const PictureLinkRow& link, int level, std::int64_t nodeId,
                      std::int64_t pictureId) {
    Row values;
    for (const FieldValue& fv : link.fields) {
        if (base::EqualsIgnoreCase(fv.field, "ID") || base::EqualsIgnoreCase(fv.field, "PID") ||
            base::EqualsIgnoreCase(fv.field, "PTYPE")) {
            continue;
        }
        values.push_back(fv);
    }
    // The source's picture ID could name a different picture in the target, so the link gets the
    // ID passed in.
    values.push_back({"ID", pictureId});
    const Row key{{"PID", nodeId}, {"PTYPE", level}};
    if (UpdateWhere(target, "PictureLinks", values, key, RowHooks::Skip) == 0) {
        Row all = key;
        all.insert(all.end(), values.begin(), values.end());
        InsertRow(target, "PictureLinks", all, RowHooks::Skip);
    }
}

void ReplaceTableFrom(TdmData& source, TdmData& target, std::string_view table) {
    const TableDef& def = GetTable(table);
    // The source is read in full before anything is deleted, so a failed read leaves the target's
    // rows in place.
    const std::vector<Row> rows = SelectWhere(source, def.name, {});
    WriteTransaction tx(target);
    Connection(target).Exec("DELETE FROM " + std::string(def.name));
    for (const Row& row : rows) InsertRow(target, def.name, row, RowHooks::Skip);
    // Reached only when every insert has succeeded; the delete and the new rows take effect
    // together.
    tx.Commit();
}

}  // namespace vmx::storage
