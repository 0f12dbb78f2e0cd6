#include "storage/placing_rows.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "base/oem_text.h"
#include "storage/plant_rows.h"
#include "storage/row_access.h"
#include "base/plant_levels.h"

namespace vmx::storage {

std::string StoredNodeName(int level, std::string_view name) {
    CheckLevel(level);
    // Names from instruments and folders: a control character or a byte that is not text must
    // neither reach a terminal nor break the JSON of every later listing.
    const std::string clean = base::SanitizeText(name);
    const FieldDef* field = GetTable(LevelTableName(level)).Field("NAME");
    const auto size = static_cast<std::size_t>(field != nullptr ? field->size : 0);
    if (size == 0 || base::Utf8Length(clean) <= size) return clean;
    return base::Utf8Left(clean, size);
}

// The children of one parent, name -> first ID, read once per parent and kept up to date by
// this placing's own inserts. Asking the database for each name instead scans every sibling row
// (names are stored after the blobs) and makes placing a large route file quadratic.
using ChildNames = std::unordered_map<std::string, std::int64_t>;

struct PlacingRows::Impl {
    std::map<std::pair<int, std::int64_t>, ChildNames> children;
};

PlacingRows::PlacingRows(TdmData& ctx) : ctx_(ctx), impl_(std::make_unique<Impl>()) {}

PlacingRows::~PlacingRows() = default;

namespace {

ChildNames& Children(TdmData& ctx, std::map<std::pair<int, std::int64_t>, ChildNames>& cache, int level,
                     std::int64_t parentId) {
    if (level == kLevelPlant) parentId = 0;
    auto [it, added] = cache.try_emplace({level, parentId});
    if (!added) return it->second;
    const std::string table(LevelTableName(level));
    Statement st(Connection(ctx), level == kLevelPlant ? "SELECT ID, NAME FROM " + table + " ORDER BY ID"
                                                : "SELECT ID, NAME FROM " + table + " WHERE PID = ? ORDER BY ID");
    if (level != kLevelPlant) st.BindInt(1, parentId);
    while (st.Step()) it->second.try_emplace(st.GetText(1), st.GetInt(0));
    return it->second;
}

// The measurement with its name as stored; copied only when the name changes.
const MeasurementRow& WithStoredName(const MeasurementRow& m, MeasurementRow& scratch) {
    std::string stored = StoredNodeName(kLevelMeasurement, m.name);
    if (stored == m.name) return m;
    scratch = m;
    scratch.name = std::move(stored);
    return scratch;
}

}  // namespace

std::optional<std::int64_t> PlacingRows::FindChild(int level, std::int64_t parentId, std::string_view name) {
    CheckLevel(level);
    const ChildNames& names = Children(ctx_, impl_->children, level, parentId);
    const auto it = names.find(StoredNodeName(level, name));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::int64_t PlacingRows::CreateChild(int level, std::int64_t parentId, std::string_view name) {
    const std::string stored = StoredNodeName(level, name);
    const std::int64_t id = CreateNode(ctx_, level, stored, parentId);
    Children(ctx_, impl_->children, level, parentId).try_emplace(stored, id);
    return id;
}

std::string PlacingRows::AutoName(int level) {
    return storage::AutoName(ctx_, level);
}

std::optional<std::int64_t> PlacingRows::FindSameMeasurement(std::int64_t pointId, int kind, double creationDate,
                                                             std::span<const std::uint8_t> header,
                                                             std::span<const std::uint8_t> data) {
    // Empty data are stored as null: a reading keeps its value in the header.
    Statement st(Connection(ctx_), data.empty() ? "SELECT ID FROM Measurements WHERE PID = ? AND TYPE = ? AND "
                                           "CREATION_DATE = ? AND DATA IS NULL AND HEADER = ? ORDER BY ID LIMIT 1"
                                         : "SELECT ID FROM Measurements WHERE PID = ? AND TYPE = ? AND "
                                           "CREATION_DATE = ? AND DATA = ? ORDER BY ID LIMIT 1");
    st.BindInt(1, pointId).BindInt(2, kind).BindDouble(3, creationDate).BindBlob(4, data.empty() ? header : data);
    if (!st.Step()) return std::nullopt;
    return st.GetInt(0);
}

std::int64_t PlacingRows::AddMeasurement(const MeasurementRow& m) {
    MeasurementRow scratch;
    const MeasurementRow& row = WithStoredName(m, scratch);
    const std::int64_t id = StoreMeasurement(ctx_, row);
    Children(ctx_, impl_->children, kLevelMeasurement, m.pointId).try_emplace(row.name, id);
    return id;
}

void PlacingRows::ReplaceMeasurement(std::int64_t id, const MeasurementRow& m) {
    SqliteDb& db = Connection(ctx_);
    Transaction tx(db);
    for (const char* sql : {"DELETE FROM PictureLinks WHERE PID = ? AND PTYPE = 4",
                            "DELETE FROM Alarms WHERE PID = ? AND PTYPE = 4",
                            "DELETE FROM ReportsData WHERE NODE_ID = ? AND NODE_TYPE = 4",
                            "DELETE FROM DeletedNodes WHERE ID = ? AND TYPE = 4"}) {
        Statement st(db, sql);
        st.BindInt(1, id).Run();
    }
    MeasurementRow scratch;
    storage::ReplaceMeasurement(ctx_, id, WithStoredName(m, scratch));
    tx.Commit();
    // The row may have changed its name (placed again in another language): the point's names
    // are read afresh when next needed.
    impl_->children.erase({kLevelMeasurement, m.pointId});
}

void ClearPlant(TdmData& ctx) {
    SqliteDb& db = Connection(ctx);
    Transaction tx(db);
    // Fixed names of our own schema; tables the database lacks are left alone.
    for (const char* table : {"Factory", "Workshop", "Routes", "Location", "Measurements", "PictureLinks", "Alarms",
                              "ReportsData", "DeletedNodes", "Attributes", "InfoLevel", "MaskLinks"}) {
        if (db.TableExists(table)) db.Exec(std::string("DELETE FROM ") + table);
    }
    tx.Commit();
}

}  // namespace vmx::storage
