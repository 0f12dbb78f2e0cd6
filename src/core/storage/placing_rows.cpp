#include "storage/placing_rows.h"

#include <array>

#include "base/oem_text.h"
#include "storage/plant_rows.h"
#include "base/plant_levels.h"

namespace vmx::storage {

std::string StoredNodeName(int level, std::string_view name) {
    CheckLevel(level);
    const FieldDef* field = GetTable(LevelTableName(level)).Field("NAME");
    const auto size = static_cast<std::size_t>(field != nullptr ? field->size : 0);
    if (size == 0 || base::Utf8Length(name) <= size) return std::string(name);
    return base::Utf8Left(name, size);
}

struct PlacingRows::Impl {
    std::array<std::optional<Statement>, kLevelCount> find;
};

PlacingRows::PlacingRows(TdmData& ctx) : ctx_(ctx), impl_(std::make_unique<Impl>()) {}

PlacingRows::~PlacingRows() = default;

std::optional<std::int64_t> PlacingRows::FindChild(int level, std::int64_t parentId, std::string_view name) {
    CheckLevel(level);
    auto& st = impl_->find[static_cast<std::size_t>(level)];
    if (!st) {
        const std::string table(LevelTableName(level));
        st.emplace(ctx_.Db(), level == kLevelPlant ? "SELECT ID FROM " + table + " WHERE NAME = ? ORDER BY ID LIMIT 1"
                                         : "SELECT ID FROM " + table + " WHERE PID = ? AND NAME = ? ORDER BY ID LIMIT 1");
    }
    st->Reset();
    const std::string stored = StoredNodeName(level, name);
    if (level == kLevelPlant) {
        st->BindText(1, stored);
    } else {
        st->BindInt(1, parentId).BindText(2, stored);
    }
    std::optional<std::int64_t> id;
    if (st->Step()) id = st->GetInt(0);
    st->Reset();
    return id;
}

std::int64_t PlacingRows::CreateChild(int level, std::int64_t parentId, std::string_view name) {
    return CreateNode(ctx_, level, StoredNodeName(level, name), parentId);
}

std::string PlacingRows::AutoName(int level) {
    return storage::AutoName(ctx_, level);
}

std::int64_t PlacingRows::AddMeasurement(const MeasurementRow& m) {
    return StoreMeasurement(ctx_, m);
}

void PlacingRows::ReplaceMeasurement(std::int64_t id, const MeasurementRow& m) {
    SqliteDb& db = ctx_.Db();
    Transaction tx(db);
    for (const char* sql : {"DELETE FROM PictureLinks WHERE PID = ? AND PTYPE = 4",
                            "DELETE FROM Alarms WHERE PID = ? AND PTYPE = 4",
                            "DELETE FROM ReportsData WHERE NODE_ID = ? AND NODE_TYPE = 4",
                            "DELETE FROM DeletedNodes WHERE ID = ? AND TYPE = 4"}) {
        Statement st(db, sql);
        st.BindInt(1, id).Run();
    }
    storage::ReplaceMeasurement(ctx_, id, m);
    tx.Commit();
}

void ClearPlant(TdmData& ctx) {
    SqliteDb& db = ctx.Db();
    Transaction tx(db);
    // Fixed names of our own schema; tables the database lacks are left alone.
    for (const char* table : {"Factory", "Workshop", "Routes", "Location", "Measurements", "PictureLinks", "Alarms",
                              "ReportsData", "DeletedNodes", "Attributes", "InfoLevel", "MaskLinks"}) {
        if (db.TableExists(table)) db.Exec(std::string("DELETE FROM ") + table);
    }
    tx.Commit();
}

}  // namespace vmx::storage
