#include "reports/registry.h"

#include <algorithm>

#include "records/kinds.h"
#include "reports/alignment_report.h"
#include "reports/balancing_report.h"
#include "app/texts.h"
#include "reports/small_reports.h"

namespace vmx::reports {

std::string ReportKind::Name() const { return app::Tr(nameKey); }

bool ReportKind::Accepts(int kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

std::span<const ReportKind> AllReports() {
    using namespace records;
    static const std::vector<ReportKind> reports = {
        {"balancing", "rptNameBalancing", ReportSource::Records, {DataKindBalance}, BuildBalancingReport},
        {"alignment", "rptNameAlignment", ReportSource::Records, {DataKindAlignment}, BuildAlignmentReport},
        {"tree", "rptNameTree", ReportSource::Tree, {}, BuildTreeReport},
        {"catalogue", "rptNameCatalogue", ReportSource::Records,
         {DataKindOctave, DataKindFft, DataKindSignal, DataKindApfc}, BuildCatalogueReport},
        {"chart", "rptNameChart", ReportSource::Records,
         {DataKindOctave, DataKindFft, DataKindSignal, DataKindApfc}, BuildChartReport},
    };
    return reports;
}

const ReportKind* FindReport(std::string_view id) {
    for (const ReportKind& r : AllReports())
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace vmx::reports
