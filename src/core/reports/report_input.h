#pragma once
// What a report is built from: the decoded records of the selection, the settings every report
// reads, and the extra input of the tree, picture and catalogue reports.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "records/parameter_list.h"
#include "reports/document.h"
#include "reports/report_options.h"

namespace vmx::storage {
class TdmData;
}

namespace vmx::reports {

struct ReportSettings {
    bool printParameters = true;  // PrintParametersPage
    std::string logoFile;         // LogoFilename
    int paperOrientation = 0;     // PaperOrientation: 0 portrait, 1 landscape
    int printMethod = 0;          // PrintMethod: see kPrintMethodChoices
};

// The settings choices of PrintMethod by stored value (text keys): 0 draws the flatness pictures
// as lines and texts on a printer or in a PDF ("metafile"), 1 as bitmaps. Older settings pages
// labelled 0 "bitmap"; the stored meaning is what the reports always used, so the labels follow it.
inline constexpr const char* kPrintMethodChoices[] = {"rptPrintMethodVector", "rptPrintMethodBitmap"};

struct CatalogueOptions {
    std::set<int> kinds{3, 4, 6, 8};  // the checked kinds
    bool masks = true;
    bool decibels = false;
    bool properties = true;
    bool linearMasks = true;
    bool coloured = true;
    bool nameOnly = false;  // name and path only (with properties)
    int columns = 1;        // charts side by side on a page
    bool operator==(const CatalogueOptions&) const = default;
};

// Series of the point's masks drawn over a record's chart (spectrum masks, linear masks); the
// storage side provides them, the catalogue asks only when its options want masks.
using MaskSeriesSource = std::function<std::vector<ChartSeries>(const records::TNodeData&, bool dB, bool linear)>;

// The graph window's view of the record whose chart it prints: unit mode, dB and FFT value rule,
// what it draws over the record (spectrum mask, linear-mask or defect lines, middle line) and the
// general level of its band (both captions empty for kinds without one).
struct ShownChart {
    int mode = 0;
    bool dB = false;
    bool threeLineValues = false;
    double ordersRpm = 0;  // X in orders of this speed; 0: in Hz
    std::vector<ChartSeries> overlays;
    std::string levelCaption, rangeCaption;
};

struct ReportInput {
    std::vector<const records::TNodeData*> records;  // open records (Loaded set)
    records::MaskNames* masks = nullptr;             // for the parameter lists; may be null
    MaskSeriesSource maskSeries;                     // may be empty
    ReportSettings settings;
    std::vector<TreeRow> tree;  // the tree report's rows in display order
    CatalogueOptions catalogue;
    std::optional<Chart> chart;  // the chart report's chart when it is not drawn from a record
    // The chart report's record as the graph window shows it, and the measurement's remark printed
    // under the chart; either may be empty.
    std::function<std::optional<ShownChart>(const records::TNodeData&)> shownChart;
    std::function<std::string(const records::TNodeData&)> remark;
    // The options of the FFT, 1/3-octave and APFC reports (their dialogs' pages).
    MeasurementOptions fftOptions, octaveOptions, apfcOptions;
    // The database the records come from, for what a report reads beside them (thresholds,
    // masks, rotation speeds, the points' report settings); null: those parts are left out.
    storage::TdmData* data = nullptr;
    int estimationCriterion = 0;  // EstimationCriterion: 0 modulation depth, 1 offset
    // The bearing defects report prints the records of this period only (day counts, both ends in).
    std::optional<std::pair<double, double>> period;
};

}  // namespace vmx::reports
