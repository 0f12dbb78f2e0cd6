#include "storage/diagnostics_rows.h"

#include "base/plant_levels.h"
#include "storage/row_access.h"

namespace vmx::storage {

std::vector<Row> DefectTypeRows(TdmData& data) {
    return SelectRows(data.Db(), GetTable("InfoLevelTypes"), " WHERE LTYPE < 0");
}

std::optional<std::int64_t> SmallestDefectLtype(TdmData& data) {
    Statement st(data.Db(), "SELECT MIN(LTYPE) FROM InfoLevelTypes WHERE LTYPE < 0");
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

std::optional<std::int64_t> MeasurementPointId(TdmData& data, std::int64_t measurementId) {
    Statement st(data.Db(), "SELECT PID FROM Measurements WHERE ID = ?");
    st.BindInt(1, measurementId);
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

std::optional<LevelTypeRow> ReadLevelType(TdmData& data, std::int64_t typeId) {
    Statement st(data.Db(),
                 "SELECT ID, LTYPE, Name, DBM1, DBM2, DBM3, DBC1, DBC2, DBC3, DBMRECOMMEND1, DBMRECOMMEND2, "
                 "DBMRECOMMEND3, DBMRECOMMEND4, DBCRECOMMEND1, DBCRECOMMEND2, DBCRECOMMEND3, DBCRECOMMEND4 "
                 "FROM InfoLevelTypes WHERE ID = ? ORDER BY rowid LIMIT 1");
    st.BindInt(1, typeId);
    if (!st.Step()) return std::nullopt;
    auto number = [&st](int column) -> std::optional<double> {
        if (st.IsNull(column)) return std::nullopt;
        return st.GetDouble(column);
    };
    auto text = [&st](int column) { return st.IsNull(column) ? std::string() : st.GetText(column); };
    LevelTypeRow row;
    row.id = st.IsNull(0) ? 0 : st.GetInt(0);
    row.ltype = st.IsNull(1) ? 0 : static_cast<int>(st.GetInt(1));
    row.name = text(2);
    for (int i = 0; i < 3; ++i) {
        row.dbm[static_cast<std::size_t>(i)] = number(3 + i);
        row.dbc[static_cast<std::size_t>(i)] = number(6 + i);
    }
    for (int i = 0; i < 4; ++i) {
        row.dbmRecommend[static_cast<std::size_t>(i)] = text(9 + i);
        row.dbcRecommend[static_cast<std::size_t>(i)] = text(13 + i);
    }
    return row;
}

std::optional<std::int64_t> PointLevelTypeId(TdmData& data, std::int64_t pointId) {
    Statement st(data.Db(), "SELECT ID FROM InfoLevel WHERE TYPE = ? AND PID = ? ORDER BY rowid LIMIT 1");
    st.BindInt(1, kLevelPoint).BindInt(2, pointId);
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

bool EnsurePointLevels(TdmData& data, std::int64_t pointId) {
    Statement has(data.Db(), "SELECT 1 FROM InfoLevel WHERE PID = ? AND TYPE = ?");
    has.BindInt(1, pointId).BindInt(2, kLevelPoint);
    if (has.Step()) return false;
    const InfoLevelDefaults& d = data.GetInfoLevelDefaults();
    InsertRow(data, "InfoLevel",
              {{"PID", pointId},
               {"TYPE", std::int64_t{kLevelPoint}},
               {"ID", std::int64_t{1}},
               {"DBM1", d.dbm1},
               {"DBM2", d.dbm2},
               {"DBM3", d.dbm3},
               {"DBC1", d.dbc1},
               {"DBC2", d.dbc2},
               // A smoothing width of 0 means 1.
               {"POINTS_TO_ROUND", std::int64_t{d.pointsToRound == 0 ? 1 : d.pointsToRound}}});
    return true;
}

}  // namespace vmx::storage
