/*
 * Sorts levels into zones 1 to 4, finds the thresholds that apply to a measuring point and
 * computes the initial value of a bearing. ThresholdsOf tries the point's own type, then type 1,
 * then the settings; FromType fills the result for the first two. The zone functions test from the
 * lowest threshold up and expect t1 <= t2 <= t3.
 */
#include "diagnostics/levels.h"

#include <cmath>

#include "base/rounding.h"
#include "storage/diagnostics_rows.h"

namespace vmx::diagnostics {
namespace {

LevelThresholds FromType(const storage::LevelTypeRow& row, LevelThresholds::Source source) {
    LevelThresholds t;
    t.source = source;
    t.typeId = row.id;
    t.name = row.name;
    for (std::size_t i = 0; i < 3; ++i) {
        // An empty dBm threshold becomes 0 here, while an empty dBc threshold stays nullopt so
        // that it can be told from a real 0.
        t.dbm[i] = row.dbm[i].value_or(0);
        t.dbc[i] = row.dbc[i];
    }
    t.dbmRecommend = row.dbmRecommend;
    t.dbcRecommend = row.dbcRecommend;
    return t;
}

}  // namespace

int ZoneOf(double value, double t1, double t2, double t3) {
    if (value < t1) return 1;
    if (value < t2) return 2;
    if (value <= t3) return 3;
    return 4;
}

// A level equal to a threshold stays in the lower zone: at 10, 20, 30 a level of 10 is zone 1,
// where ZoneOf gives 2. With three zero thresholds, level 0 is zone 1 here but zone 3 there. NaN
// fails the comparisons and ends in zone 4.
int DefectZoneOf(double level, double t1, double t2, double t3) {
    if (level <= t1) return 1;
    if (level <= t2) return 2;
    if (level <= t3) return 3;
    return 4;
}

LevelThresholds ThresholdsOf(storage::TdmData& data, std::int64_t pointId) {
    // A point whose type row cannot be read falls through to the default type, just like a point
    // without a type.
    if (const auto typeId = storage::PointLevelTypeId(data, pointId)) {
        if (const auto row = storage::ReadLevelType(data, *typeId)) {
            return FromType(*row, LevelThresholds::Source::PointType);
        }
    }
    if (const auto row = storage::ReadLevelType(data, 1)) return FromType(*row, LevelThresholds::Source::DefaultType);
    const app::BearingSettings& d = data.GetInfoLevelDefaults();
    LevelThresholds t;
    t.source = LevelThresholds::Source::Settings;
    t.dbm = {d.dBm1, d.dBm2, d.dBm3};
    t.dbc = {d.dBc1, d.dBc2, std::nullopt};
    return t;
}

std::optional<int> InitialValue(double diameter, double rpm) {
    if (diameter * rpm == 0) return std::nullopt;
    // For 10 mm and 3160 rpm the power is 1 and the quotient 10, so v is 20 and the result 15. A
    // negative diameter or speed gives NaN, which the next line turns into nullopt.
    const double v = 20 * std::log10(std::pow(0.1 * diameter, 0.625) * rpm / 316);
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int>(base::RoundHalfEven(v)) - 5;
}

bool IsBuiltInBearingType(int ltype) { return ltype >= 0 && ltype <= 11; }
// Negative types, which the defect types use, are refused here too.
bool CanDeleteLevelType(int ltype) { return ltype > 11; }

}  // namespace vmx::diagnostics
