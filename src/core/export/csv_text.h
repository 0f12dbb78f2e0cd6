#pragma once
// A measurement as comma-separated text for other tools: a few header lines (path, date, unit,
// rotation speed), the column names, then one line per value. Numbers are written with "." and as
// many digits as give the value back exactly.
#include <string>
#include <string_view>

#include "export/record_series.h"
#include "records/node_data.h"

namespace vmx::xport {

// `rpm`: the point's rotation speed, 0 when unknown.
std::string CsvText(const records::TNodeData& rec, const RecordSeries& series, double rpm);

// The date in `pattern` (see base::FormatDayCount); empty for a day count out of range.
std::string DateText(std::string_view pattern, double dayCount);
// The shortest text that reads back as the same double.
std::string ExactNumber(double value);

}  // namespace vmx::xport
