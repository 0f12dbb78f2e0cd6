#include "storage/diagnostics_rows.h"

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

std::vector<PointMaskRow> PointMasks(TdmData& data, std::int64_t pointId) {
    Statement st(data.Db(),
                 "SELECT m.ID, m.Type, m.DataType, m.DataSubType, m.Name FROM MaskLinks l "
                 "JOIN Masks m ON m.ID = l.MID WHERE l.PID = ? ORDER BY l.MID");
    st.BindInt(1, pointId);
    std::vector<PointMaskRow> rows;
    while (st.Step()) {
        PointMaskRow r;
        r.id = st.GetInt(0);
        r.type = static_cast<int>(st.GetInt(1));
        r.dataType = st.IsNull(2) ? 0 : static_cast<int>(st.GetInt(2));
        r.dataSubType = st.IsNull(3) ? 0 : static_cast<int>(st.GetInt(3));
        r.name = st.IsNull(4) ? std::string() : st.GetText(4);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace vmx::storage
