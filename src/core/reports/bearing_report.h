#pragma once
// The bearing defects report: per bearing measurement its dBm and dBc against the thresholds of
// its point, the zones with their texts and bars.
#include <array>
#include <string>

#include "diagnostics/levels.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// A level against three thresholds: its zone (1..4), the share of the zone it fills (0..1; the
// fourth zone is always full) and its bar colour (red from T2, yellow from T1, else green).
struct ZoneBar {
    int zone = 1;
    double share = 0;
    Rgb colour = 0;
};
ZoneBar ZoneBarOf(double level, int zone, double t1, double t2, double t3);

// The text of a bearing record's two zones: the type's own texts, else the built-in ones (with
// the lubrication recommendations of zones 2 and 3).
std::string BearingResultText(const diagnostics::LevelThresholds& t, int dbmZone, int dbcZone);

Document BuildBearingReport(const ReportInput& in);

}  // namespace vmx::reports
