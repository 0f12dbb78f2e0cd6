#pragma once
// The queries of the diagnostics that the generic row access of TdmData cannot express.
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

// The masks linked to a point, in link order.
struct PointMaskRow {
    std::int64_t id = 0;
    int type = 0;
    int dataType = 0;
    int dataSubType = 0;
    std::string name;
};
std::vector<PointMaskRow> PointMasks(TdmData& data, std::int64_t pointId);

}  // namespace vmx::storage
