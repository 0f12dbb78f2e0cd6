/*
 * Keeps one table of report descriptions, each with an id, a text key, the measurement kinds it
 * takes and the function that builds its document. AllReports hands the table out, FindReport
 * searches it by id, and ReportOfKind turns a measurement kind into an id and goes through the
 * same search. Callers get pointers into this table and run a report through its build member.
 */
#include "reports/registry.h"

#include <algorithm>

#include "records/kinds.h"
#include "reports/alignment_report.h"
#include "reports/balancing_report.h"
#include "reports/bearing_report.h"
#include "reports/charfreq_report.h"
#include "reports/measurement_reports.h"
#include "reports/summary_report.h"
#include "app/texts.h"
#include "reports/small_reports.h"

namespace vmx::reports {

std::string ReportKind::Name() const { return app::Tr(nameKey); }

// An empty list accepts no kind, so the tree report answers false here for every number.
bool ReportKind::Accepts(int kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

std::span<const ReportKind> AllReports() {
    using namespace records;
    // Built on the first call and kept until the program ends, so the span and the pointers taken
    // from it stay valid. One kind may stand in several rows: DataKindFft is in "catalogue",
    // "chart", "fft", "levels" and more.
    static const std::vector<ReportKind> reports = {
        {"balancing", "rptNameBalancing", ReportSource::Records, {DataKindBalance}, BuildBalancingReport},
        {"alignment", "rptNameAlignment", ReportSource::Records, {DataKindAlignment}, BuildAlignmentReport},
        {"tree", "rptNameTree", ReportSource::Tree, {}, BuildTreeReport},
        {"catalogue", "rptNameCatalogue", ReportSource::Records,
         {DataKindOctave, DataKindFft, DataKindSignal, DataKindApfc}, BuildCatalogueReport},
        {"chart", "rptNameChart", ReportSource::Records,
         {DataKindOctave, DataKindFft, DataKindSignal, DataKindApfc}, BuildChartReport},
        {"measurements", "rptNameMeasurements", ReportSource::Records,
         {DataKindBearing, DataKindOctave, DataKindFft, DataKindApfc, DataKindSlideBearing}, BuildMeasurementsReport},
        {"fft", "rptNameFft", ReportSource::Records, {DataKindFft}, BuildFftReport},
        {"octave", "rptNameOctave", ReportSource::Records, {DataKindOctave}, BuildOctaveReport},
        {"apfc", "rptNameApfc", ReportSource::Records, {DataKindApfc}, BuildApfcReport},
        {"slide-bearings", "rptNameSlideBearing", ReportSource::Records, {DataKindSlideBearing}, BuildSlideBearingReport},
        {"bearings", "rptNameBearings", ReportSource::Records, {DataKindBearing}, BuildBearingReport},
        {"levels", "rptNameLevels", ReportSource::Records, {DataKindOctave, DataKindFft}, BuildLevelListReport},
        {"charfreq", "rptNameCharFreq", ReportSource::Records, {DataKindFft}, BuildCharFreqReport},
        {"charfreq-brief", "rptNameCharFreqBrief", ReportSource::Records, {DataKindFft}, BuildCharFreqBriefReport},
        {"summary", "rptNameSummary", ReportSource::Records, {DataKindTacho, DataKindBearing, DataKindFft},
         BuildSummaryReport},
    };
    return reports;
}

const ReportKind* ReportOfKind(int kind) {
    using namespace records;
    // These ids must match the table's spelling; a mistyped one still compiles and yields nullptr
    // at run time. A kind that stands in several rows gets the report of its own, so DataKindFft
    // gives "fft" and not "charfreq".
    const char* id = kind == DataKindBearing        ? "bearings"
                     : kind == DataKindOctave       ? "octave"
                     : kind == DataKindFft          ? "fft"
                     : kind == DataKindBalance      ? "balancing"
                     : kind == DataKindApfc         ? "apfc"
                     : kind == DataKindSlideBearing ? "slide-bearings"
                     : kind == DataKindAlignment    ? "alignment"
                                                    : "";
    return FindReport(id);
}

const ReportKind* FindReport(std::string_view id) {
    for (const ReportKind& r : AllReports())
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace vmx::reports
