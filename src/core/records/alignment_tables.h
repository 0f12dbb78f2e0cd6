#pragma once
// The value-table and summary-table rows of alignment records.
#include <string>

#include "records/node_data.h"
#include "records/record_table.h"

namespace vmx::records {

void AddAlignmentValueColumns(RecordTable& table);
void AddAlignmentSummaryColumns(RecordTable& table);
void FillAlignmentValueRows(RecordTable& table, const TNodeData& rec);
void FillAlignmentSummaryRows(RecordTable& table, const TNodeData& rec);

// The summary-table column of flatness grid column n ("AlX" followed by n); the summary filler
// adds the ones a record needs.
std::string FlatnessColumnName(int n);
// What the editable tolerance rows name in `FieldPointer`: the record's DATA value (bore and
// straightness) or the tolerance inside the container (flatness).
inline constexpr const char* kLineToleranceField = "AlignData";
inline constexpr const char* kFlatnessToleranceField = "AlignHeader:19607";

// Points of bore and straightness records.
struct LinePoints {
    int count = 0;          // R, at most 150
    int highestSplice = 0;  // above 0: points with the missing mark are left out
    bool spliceMode = false;
};
LinePoints ReadLinePoints(const TNodeData& rec);
bool PointMissing(const TNodeData& rec, const LinePoints& lp, int n);

}  // namespace vmx::records
