#pragma once
// The value-table and summary-table rows of alignment records.
#include "records/node_data.h"
#include "records/record_table.h"

namespace vmx::records {

void AddAlignmentValueColumns(RecordTable& table);
void AddAlignmentSummaryColumns(RecordTable& table);
void FillAlignmentValueRows(RecordTable& table, const TNodeData& rec);
void FillAlignmentSummaryRows(RecordTable& table, const TNodeData& rec);

// Points of bore and straightness records.
struct LinePoints {
    int count = 0;          // R, at most 150
    int highestSplice = 0;  // above 0: points with the missing mark are left out
    bool spliceMode = false;
};
LinePoints ReadLinePoints(const TNodeData& rec);
bool PointMissing(const TNodeData& rec, const LinePoints& lp, int n);

}  // namespace vmx::records
