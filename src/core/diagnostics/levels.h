#pragma once
// Bearing-condition levels: zones of dBm, dBc and defect levels against three thresholds, the
// thresholds of a measuring point, and the initial value dBi of a bearing measurement.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/dm_data.h"

namespace vmx::diagnostics {

// dBm and dBc: 1 below T1, 2 from T1 below T2, 3 from T2 up to T3, 4 above T3.
int ZoneOf(double value, double t1, double t2, double t3);
// Defect levels: 1 up to T1, 2 up to T2, 3 up to T3, 4 above.
int DefectZoneOf(double level, double t1, double t2, double t3);

// Thresholds and texts of a bearing-condition type.
struct LevelThresholds {
    enum class Source { PointType, DefaultType, Settings };
    Source source = Source::Settings;
    std::int64_t typeId = 0;  // InfoLevelTypes.ID, 0 for the settings defaults
    std::string name;
    std::array<double, 3> dbm{};
    // A threshold the type leaves empty is nullopt; zones read it as 0, as the table did.
    std::array<std::optional<double>, 3> dbc{};
    std::array<std::string, 4> dbmRecommend;  // empty for the settings defaults (the report fills them)
    std::array<std::string, 4> dbcRecommend;

    int DbmZone(double dbmValue) const { return ZoneOf(dbmValue, dbm[0], dbm[1], dbm[2]); }
    int DbcZone(double dbcValue) const {
        return ZoneOf(dbcValue, dbc[0].value_or(0), dbc[1].value_or(0), dbc[2].value_or(0));
    }
};

// The type named by the point's InfoLevel row (TYPE 3), else the type with ID 1, else the
// context's defaults for new InfoLevel rows (dBm 15, 30, 40 and dBc 10, 25 unless set).
LevelThresholds ThresholdsOf(storage::TdmData& data, std::int64_t pointId);

// dBi = round(20 log10((0.1 D)^0.625 n / 316)) - 5, halves to even; D the shaft diameter in mm,
// n the speed in rpm. nullopt when D n is 0 or the value is undefined (a negative input).
std::optional<int> InitialValue(double diameter, double rpm);

// Types with LTYPE 0..11 are built in; no type with LTYPE 11 or below may be deleted.
bool IsBuiltInBearingType(int ltype);
bool CanDeleteLevelType(int ltype);

}  // namespace vmx::diagnostics
