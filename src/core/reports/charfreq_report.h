#pragma once
// The characteristic-frequency report: for each FFT measurement whose point has a linear mask,
// the level of every defect type at its lines and their harmonics, the share of the threshold
// zone each level reaches and, per type, the combined level with the advice of its zone.
#include <array>
#include <string>

#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// A level's zone against thresholds T1 <= T2 <= T3 and the share of it, percent rounded half to
// even: up to T1 of T1, up to T2 of T2 - T1 above T1, up to T3 of T3 - T2 above T2, beyond T3
// of 100 - T2 above T2.
struct ZoneShare {
    int zone = 1;
    double share = 0;
};
ZoneShare DefectZoneShare(double level, const std::array<int, 3>& thresholds);

// The full form prints every harmonic row under its type row; the brief form the type rows only.
Document BuildCharFreqReport(const ReportInput& in);
Document BuildCharFreqBriefReport(const ReportInput& in);

}  // namespace vmx::reports
