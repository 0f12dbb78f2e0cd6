/*
 * Loads, saves and deletes bearing-condition and defect types in InfoLevelTypes, and finds or
 * creates the InfoLevel row that ties a point to one of them. A negative LTYPE marks a defect
 * type; zero and above is a bearing-condition type. Lookups run their own SELECT on the context's
 * connection, and both type readers share one column list and one row converter. Saving maps the
 * same struct back to named fields, so a new column has to be added to the list, the converter and
 * the save together.
 */
#include "storage/diagnostics_rows.h"

#include "base/plant_levels.h"
#include "storage/row_access.h"
#include "storage/write_transaction.h"

namespace vmx::storage {

std::vector<Row> DefectTypeRows(TdmData& data) {
    // The condition starts with a space because SelectRows appends it directly to the table name.
    return SelectRows(Connection(data), GetTable("InfoLevelTypes"), " WHERE LTYPE < 0");
}

std::optional<std::int64_t> SmallestDefectLtype(TdmData& data) {
    Statement st(Connection(data), "SELECT MIN(LTYPE) FROM InfoLevelTypes WHERE LTYPE < 0");
    // MIN over no matching rows still yields one row, holding NULL, so the null test is what
    // detects "no defect type".
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

std::optional<std::int64_t> MeasurementPointId(TdmData& data, std::int64_t measurementId) {
    Statement st(Connection(data), "SELECT PID FROM Measurements WHERE ID = ?");
    st.BindInt(1, measurementId);
    // A measurement whose PID is NULL gives nullopt too, just like a missing one.
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

namespace {

// LevelTypeOf reads these columns by position, so their order is fixed; the trailing space lets a
// WHERE follow.
const char* const kLevelTypeColumns =
    "SELECT ID, LTYPE, Name, DBM1, DBM2, DBM3, DBC1, DBC2, DBC3, DBMRECOMMEND1, DBMRECOMMEND2, "
    "DBMRECOMMEND3, DBMRECOMMEND4, DBCRECOMMEND1, DBCRECOMMEND2, DBCRECOMMEND3, DBCRECOMMEND4, DData "
    "FROM InfoLevelTypes ";

LevelTypeRow LevelTypeOf(const Statement& st) {
    auto number = [&st](int column) -> std::optional<double> {
        if (st.IsNull(column)) return std::nullopt;
        return st.GetDouble(column);
    };
    auto text = [&st](int column) { return st.IsNull(column) ? std::string() : st.GetText(column); };
    LevelTypeRow row;
    // A NULL ID reads as 0, which SaveLevelType takes as a new type.
    row.id = st.IsNull(0) ? 0 : st.GetInt(0);
    row.ltype = st.IsNull(1) ? 0 : static_cast<int>(st.GetInt(1));
    row.name = text(2);
    // Thresholds sit in columns 3 to 5 (dBm) and 6 to 8 (dBc): i = 2 reads 5 and 8.
    for (int i = 0; i < 3; ++i) {
        row.dbm[static_cast<std::size_t>(i)] = number(3 + i);
        row.dbc[static_cast<std::size_t>(i)] = number(6 + i);
    }
    // Texts follow in 9 to 12 and 13 to 16, which leaves DData at 17.
    for (int i = 0; i < 4; ++i) {
        row.dbmRecommend[static_cast<std::size_t>(i)] = text(9 + i);
        row.dbcRecommend[static_cast<std::size_t>(i)] = text(13 + i);
    }
    if (!st.IsNull(17)) row.defectLines = st.GetBlob(17);
    return row;
}

Value Optional(const std::optional<double>& v) { return v ? Value(*v) : Value(); }

}  // namespace

std::optional<LevelTypeRow> ReadLevelType(TdmData& data, std::int64_t typeId) {
    // Should several rows share the ID, the one with the lowest rowid is taken.
    Statement st(Connection(data), std::string(kLevelTypeColumns) + "WHERE ID = ? ORDER BY rowid LIMIT 1");
    st.BindInt(1, typeId);
    if (!st.Step()) return std::nullopt;
    return LevelTypeOf(st);
}

std::vector<LevelTypeRow> LevelTypes(TdmData& data, bool defectTypes) {
    // A row with a NULL LTYPE satisfies neither comparison and appears in neither list.
    Statement st(Connection(data), std::string(kLevelTypeColumns) +
                                (defectTypes ? "WHERE LTYPE < 0 ORDER BY rowid" : "WHERE LTYPE >= 0 ORDER BY rowid"));
    std::vector<LevelTypeRow> rows;
    while (st.Step()) rows.push_back(LevelTypeOf(st));
    return rows;
}

std::int64_t SaveLevelType(TdmData& data, const LevelTypeRow& type) {
    Row values = {{"LTYPE", std::int64_t{type.ltype}}, {"Name", type.name}};
    static const char* const kDbm[] = {"DBM1", "DBM2", "DBM3"};
    static const char* const kDbc[] = {"DBC1", "DBC2", "DBC3"};
    static const char* const kDbmText[] = {"DBMRECOMMEND1", "DBMRECOMMEND2", "DBMRECOMMEND3", "DBMRECOMMEND4"};
    static const char* const kDbcText[] = {"DBCRECOMMEND1", "DBCRECOMMEND2", "DBCRECOMMEND3", "DBCRECOMMEND4"};
    for (std::size_t i = 0; i < 3; ++i) {
        values.push_back({kDbm[i], Optional(type.dbm[i])});
        values.push_back({kDbc[i], Optional(type.dbc[i])});
    }
    for (std::size_t i = 0; i < 4; ++i) {
        values.push_back({kDbmText[i], type.dbmRecommend[i]});
        values.push_back({kDbcText[i], type.dbcRecommend[i]});
    }
    // Empty lines are stored as NULL, which LevelTypeOf reads back as empty.
    values.push_back({"DData", type.defectLines.empty() ? Value() : Value(type.defectLines)});
    WriteTransaction tx(data);
    std::int64_t id = type.id;
    if (id == 0) {
        // The highest ID plus one: 1, 2, 7 give 8, gaps stay unused, and an empty table gives 1.
        Statement next(Connection(data), "SELECT COALESCE(MAX(ID), 0) + 1 FROM InfoLevelTypes");
        next.Step();
        id = next.GetInt(0);
        values.push_back({"ID", id});
        InsertRow(data, "InfoLevelTypes", values);
    } else {
        UpdateWhere(data, "InfoLevelTypes", values, {{"ID", id}});
    }
    tx.Commit();
    return id;
}

bool DeleteLevelType(TdmData& data, std::int64_t typeId) {
    return DeleteWhere(data, "InfoLevelTypes", {{"ID", typeId}}) > 0;
}

std::optional<std::int64_t> PointLevelTypeId(TdmData& data, std::int64_t pointId) {
    // InfoLevel.ID holds the type's ID, not a key of the row. Routes have rows here too, so PID
    // alone could match a route with the same number.
    Statement st(Connection(data), "SELECT ID FROM InfoLevel WHERE TYPE = ? AND PID = ? ORDER BY rowid LIMIT 1");
    st.BindInt(1, kLevelPoint).BindInt(2, pointId);
    if (!st.Step() || st.IsNull(0)) return std::nullopt;
    return st.GetInt(0);
}

bool EnsurePointLevels(TdmData& data, std::int64_t pointId) {
    Statement has(Connection(data), "SELECT 1 FROM InfoLevel WHERE PID = ? AND TYPE = ?");
    has.BindInt(1, pointId).BindInt(2, kLevelPoint);
    // An existing row is left as it is, so repeated calls do not overwrite a point's own levels.
    if (has.Step()) return false;
    const app::BearingSettings& d = data.GetInfoLevelDefaults();
    InsertRow(data, "InfoLevel",
              {{"PID", pointId},
               {"TYPE", std::int64_t{kLevelPoint}},
               {"ID", std::int64_t{1}},
               {"DBM1", d.dBm1},
               {"DBM2", d.dBm2},
               {"DBM3", d.dBm3},
               {"DBC1", d.dBc1},
               {"DBC2", d.dBc2},
               // A smoothing width of 0 means 1.
               {"POINTS_TO_ROUND", std::int64_t{d.PointsToRound == 0 ? 1 : d.PointsToRound}}});
    return true;
}

}  // namespace vmx::storage
