#pragma once
// The two tables through which a decoded record is shown: the value table (one row per line,
// band, point or plane) and the summary table (overall values).
#include <optional>

#include "records/node_data.h"
#include "records/record_table.h"

namespace vmx::records {

// Empty tables with every column (captions in the active language), all hidden.
RecordTable MakeValueTable();
RecordTable MakeSummaryTable();

// Append the record's rows and make visible exactly the columns the record's kind fills.
// With `dB` the spectrum amplitudes are shown in decibels.
void FillValueTable(RecordTable& table, const TNodeData& rec, bool dB);
void FillSummaryTable(RecordTable& table, const TNodeData& rec, bool dB);

// The condition of a bearing record: 1 good, 2 warning, 3 alarm.
int BearingCondition(const TNodeData& rec);

// The FFT phase of 1-based line k in degrees, or no value.
std::optional<std::int64_t> FftPhase(const TNodeData& rec, int line);

}  // namespace vmx::records
