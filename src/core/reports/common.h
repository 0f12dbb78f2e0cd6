#pragma once
// Parts every report shares: the title band with its logo, the parameter and attribute lists,
// record tables turned into printed tables, and number texts.
#include <functional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "records/node_data.h"
#include "records/record_table.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// The page settings of the program's settings every report prints with.
ReportSettings ReportSettingsOf(const app::ProgramSettings& s);

// A new document with its title band; portrait unless `landscape`.
Document NewDocument(const std::string& title, const ReportSettings& settings, bool landscape = false);

// "Parameters - " + the record's path, then its parameter list.
KeyValueList ParametersList(const records::TNodeData& rec, records::MaskNames* masks);
// The attributes of the record's point (the nearest node that has them).
KeyValueList AttributesList(const records::TNodeData& rec);

// A cell of a record table as printed: numbers through `picture`, texts as they are.
std::string CellText(const records::Cell& cell, std::string_view picture = "0.###");

// The visible columns of a record table as a printed table, the rows for which `keep` holds (all
// when it is empty); numbers through "0.####", the "Date" column as date and time.
Table PrintedTable(const records::RecordTable& t, const std::function<bool(std::size_t row)>& keep = {});
// The visible columns of a record table's first row as caption and value pairs.
KeyValueList PrintedSummary(const records::RecordTable& t);

// Whether a record is a measurement of one of `kinds` that is not a template; else the reason.
std::optional<std::string> SkipReason(const records::TNodeData& rec, std::initializer_list<int> kinds);

}  // namespace vmx::reports
