#pragma once
// The reports that print what the user sees: the plant tree, a chart, a picture with its marker,
// and the catalogue of spectrum charts; and the chart of a record as printed data.
#include <optional>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::tree {
class PlantTree;
struct TreeNode;
}

namespace vmx::reports {

// The rows of a tree in display order: a node's children follow it while it is expanded, or
// always when `expandAll`. Placeholders are left out.
std::vector<TreeRow> TreeRowsOf(const tree::PlantTree& tree, bool expandAll);
// Only the subtree of `node`, the node first.
std::vector<TreeRow> TreeRowsOf(const tree::TreeNode& node, bool expandAll);

// The chart of a record: 1/3-octave bars, FFT lines, the time signal or the APFC amplitude and
// phase, in the record's quantity (dB when asked); an FFT spectrum in `mode` when given.
Chart RecordChart(const records::TNodeData& rec, bool dB, bool coloured, std::optional<int> mode = std::nullopt);

// The catalogue entry's properties: path and name, then unit, integrator mode and RMS text.
std::vector<std::string> CatalogueProperties(const records::TNodeData& rec, bool nameOnly);

Document BuildTreeReport(const ReportInput& in);
// The chart report of a record (the first one given) as the graph window shows it, with the
// general level of its band and the measurement's remark under the chart; or of `in.chart`
// without a record.
Document BuildChartReport(const ReportInput& in);
Document BuildCatalogueReport(const ReportInput& in);

struct PictureReportInput {
    std::string path;                  // the node's path
    std::vector<std::string> remarks;  // joined with blanks into the memo
    Picture picture;
    int width = 0, height = 0;  // the image's size in pixels
};
Document BuildPictureReport(const PictureReportInput& in, const ReportSettings& settings);

}  // namespace vmx::reports
