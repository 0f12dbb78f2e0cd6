#pragma once
// The summary report: each chosen frequency of a point followed through the point's measurements,
// one row per measurement with its level there and how strong its harmonics, subharmonics and
// sidebands are against it, then a chart of the level over the measurements.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/document.h"
#include "reports/report_input.h"
#include "reports/summary_settings.h"

namespace vmx::reports {

// Tabs of the report: the four frequency tables, then bearing measurements.
inline constexpr int kSummaryBearingTab = 4;

// The level of a spectrum at a frequency: the root of the sum of squares of the record's own
// quantity over the line nearest to it and its existing neighbours (the lower line on a tie).
double LevelAtFrequency(const records::TNodeData& rec, double hz);

// The extra strength in percent of the whole: round(sqrt(sum of squares of `others`) / base x 100),
// 0 when base is 0.
int ExtraPercent(double base, const std::vector<double>& others);

struct SummaryValueRow {
    std::string date;
    double value = 0;
    std::string valstr;
    std::array<std::string, 3> extras;  // "yes(12%)" under the headers, in their order
};
struct SummaryFrequency {
    double freq = 0;
    std::string descr;
    std::array<std::string, 3> heads;
    std::vector<SummaryValueRow> rows;
};
struct SummaryTab {
    int tab = 0;
    std::string unit;
    std::vector<SummaryFrequency> frequencies;
};
struct SummaryPoint {
    std::int64_t id = 0;
    std::string name;
    PointFrequencies settings;
    std::vector<SummaryTab> tabs;  // only those that print a frequency
};

// Which tab a measurement belongs to: 0..2 FFT spectra of that quantity, 3 envelope FFT spectra,
// 4 bearing measurements; -1 for none.
int SummaryTabOf(const records::TNodeData& rec);

// The point's printed tabs from its settings and its measurements (in list order).
std::vector<SummaryTab> SummaryTabsOf(const PointFrequencies& settings,
                                      const std::vector<const records::TNodeData*>& measurements);

Document SummaryDocument(const std::vector<SummaryPoint>& points, const ReportSettings& settings);
// The points of the records (with the database's stored settings of each), in order.
Document BuildSummaryReport(const ReportInput& in);

}  // namespace vmx::reports
