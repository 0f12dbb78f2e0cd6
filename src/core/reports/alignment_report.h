#pragma once
// The alignment report: per alignment record a header with the instrument and units, the
// attributes, the parameters and the section of the record's program (sketch values, point tables
// with charts, or flatness tables and pictures).
#include <cstdint>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// Which symbol a value gets: 0 about zero (|v| < 0.01), 2 positive, 1 negative.
int SignClass(double v);
// A unit's serial number as printed: at least ten digits, zero-padded.
std::string SerialText(std::uint32_t serial);

// One printed flatness table: grid columns left..right and rows top..bottom.
struct FlatTableBlock {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FlatTableBlock&) const = default;
};
// How a grid of `columns` x `rows` is split into tables on paper of `orientation` (0 portrait,
// 1 landscape); row blocks run backwards for rectangular planes stored last row first.
std::vector<FlatTableBlock> FlatnessTableBlocks(int columns, int rows, bool circular, int orientation,
                                                bool rowsInStoredOrder);
// The pieces of the flatness pictures (without the draw type): at most 40 x 40 grid points for
// rectangular planes, sharing their boundary lines; a circular plane is one piece.
std::vector<FlatTableBlock> FlatnessPictureBlocks(int columns, int rows, bool circular, bool rowsInStoredOrder);

// The flatness picture of one piece: `drawType` 1 (grid, dimensions, spacing) or 2 (classes and
// deviations).
Drawing FlatnessDrawing(const records::TNodeData& rec, const FlatTableBlock& piece, int drawType, bool raster);

// The common vertical range of the bore and straightness charts.
struct AxisLimits {
    double min = 0, max = 0;
};
AxisLimits LineChartLimits(double minX, double minY, double maxX, double maxY, double tolerance);

Document BuildAlignmentReport(const ReportInput& in);

}  // namespace vmx::reports
