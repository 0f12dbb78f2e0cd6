#include "diagnostics/levels.h"

#include <cmath>

#include "base/rounding.h"

namespace vmx::diagnostics {
namespace {

std::optional<double> Number(const storage::Row& row, std::string_view field) {
    const storage::Value* v = storage::FindValue(row, field);
    if (!v) return std::nullopt;
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    return std::nullopt;
}

std::string Text(const storage::Row& row, std::string_view field) {
    const storage::Value* v = storage::FindValue(row, field);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

std::optional<storage::Row> TypeById(storage::TdmData& data, std::int64_t id) {
    auto rows = data.SelectWhere("InfoLevelTypes", {{"ID", id}});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

LevelThresholds FromType(const storage::Row& row, LevelThresholds::Source source) {
    LevelThresholds t;
    t.source = source;
    t.typeId = static_cast<std::int64_t>(Number(row, "ID").value_or(0));
    t.name = Text(row, "Name");
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        t.dbm[i] = Number(row, "DBM" + n).value_or(0);
        t.dbc[i] = Number(row, "DBC" + n);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        t.dbmRecommend[i] = Text(row, "DBMRECOMMEND" + n);
        t.dbcRecommend[i] = Text(row, "DBCRECOMMEND" + n);
    }
    return t;
}

}  // namespace

int ZoneOf(double value, double t1, double t2, double t3) {
    if (value < t1) return 1;
    if (value < t2) return 2;
    if (value <= t3) return 3;
    return 4;
}

int DefectZoneOf(double level, double t1, double t2, double t3) {
    if (level <= t1) return 1;
    if (level <= t2) return 2;
    if (level <= t3) return 3;
    return 4;
}

LevelThresholds ThresholdsOf(storage::TdmData& data, std::int64_t pointId) {
    const auto levels = data.SelectWhere("InfoLevel", {{"TYPE", std::int64_t{3}}, {"PID", pointId}});
    if (!levels.empty()) {
        if (const auto typeId = Number(levels.front(), "ID")) {
            if (auto row = TypeById(data, static_cast<std::int64_t>(*typeId))) {
                return FromType(*row, LevelThresholds::Source::PointType);
            }
        }
    }
    if (auto row = TypeById(data, 1)) return FromType(*row, LevelThresholds::Source::DefaultType);
    const storage::InfoLevelDefaults& d = data.GetInfoLevelDefaults();
    LevelThresholds t;
    t.source = LevelThresholds::Source::Settings;
    t.dbm = {d.dbm1, d.dbm2, d.dbm3};
    t.dbc = {d.dbc1, d.dbc2, std::nullopt};
    return t;
}

std::optional<int> InitialValue(double diameter, double rpm) {
    if (diameter * rpm == 0) return std::nullopt;
    const double v = 20 * std::log10(std::pow(0.1 * diameter, 0.625) * rpm / 316);
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int>(base::RoundHalfEven(v)) - 5;
}

bool IsBuiltInBearingType(int ltype) { return ltype >= 0 && ltype <= 11; }
bool CanDeleteLevelType(int ltype) { return ltype > 11; }

}  // namespace vmx::diagnostics
