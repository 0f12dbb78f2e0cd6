#pragma once
// The rows of the diagnostics: bearing-condition types and the level rows of points, defect
// types, and the point a measurement hangs on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/dm_data.h"

namespace vmx::storage {

// Every InfoLevelTypes row of a defect type (LTYPE < 0), all fields, in the table's own order.
std::vector<Row> DefectTypeRows(TdmData& data);

// The smallest negative LTYPE of InfoLevelTypes; nullopt when there is no defect type.
std::optional<std::int64_t> SmallestDefectLtype(TdmData& data);

// The point (PID) of a measurement; nullopt when the measurement does not exist.
std::optional<std::int64_t> MeasurementPointId(TdmData& data, std::int64_t measurementId);

// A bearing-condition type (InfoLevelTypes): three dBm and three dBc thresholds, each empty when
// the row leaves it null, and the recommendation texts of the four zones.
struct LevelTypeRow {
    std::int64_t id = 0;
    int ltype = 0;
    std::string name;
    std::array<std::optional<double>, 3> dbm{};
    std::array<std::optional<double>, 3> dbc{};
    std::array<std::string, 4> dbmRecommend;
    std::array<std::string, 4> dbcRecommend;
    Blob defectLines;  // DData: the formula lines of a defect type
};
std::optional<LevelTypeRow> ReadLevelType(TdmData& data, std::int64_t typeId);
// The defect types (LTYPE < 0) or the bearing-condition types (LTYPE >= 0), in the table's order.
std::vector<LevelTypeRow> LevelTypes(TdmData& data, bool defectTypes);
// Writes every field of the type: a row with ID 0 is appended under the next free ID. Returns
// the row's ID.
std::int64_t SaveLevelType(TdmData& data, const LevelTypeRow& row);
// False when there is no such type.
bool DeleteLevelType(TdmData& data, std::int64_t typeId);

// The type ID that the point's level row (InfoLevel, TYPE 3) names; nullopt when the point has
// no such row or it names none.
std::optional<std::int64_t> PointLevelTypeId(TdmData& data, std::int64_t pointId);
// Every point carries its own level row: made (type 1, the context's InfoLevel defaults) when
// missing. True when it was made.
bool EnsurePointLevels(TdmData& data, std::int64_t pointId);

}  // namespace vmx::storage
