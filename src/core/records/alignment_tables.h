#pragma once
// The value-table and summary-table rows of alignment records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// `FieldType` of the rows the user may edit in place.
inline constexpr std::int64_t kEditableFieldType = 6;
inline constexpr const char* kFlatnessToleranceField = "AlignHeader:19607";
// Stores a number typed into an editable row into the record (as the single-precision value the
// instrument keeps). False when the record has no such field: a pointer of another kind, or a
// container too short to hold the flatness tolerance.
bool SetAlignmentField(TNodeData& rec, std::string_view fieldPointer, double value);
// The value an editable row shows after an edit: what the record keeps (single precision).
double AlignmentFieldValue(const TNodeData& rec, std::string_view fieldPointer);
// A number typed into an editable row: surrounding blanks ignored, "," or "." as the decimal
// separator. nullopt unless the whole text is one finite number.
std::optional<double> ParseAlignmentNumber(std::string_view text);

// Points of bore and straightness records.
struct LinePoints {
    int count = 0;          // R, at most 150
    int highestSplice = 0;  // above 0: points with the missing mark are left out
    bool spliceMode = false;
};
LinePoints ReadLinePoints(const TNodeData& rec);
bool PointMissing(const TNodeData& rec, const LinePoints& lp, int n);

}  // namespace vmx::records
