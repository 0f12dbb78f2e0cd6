#pragma once
// Parts every report shares: the title band with its logo, the parameter and attribute lists,
// record tables turned into printed tables, and number texts.
#include <string>
#include <string_view>

#include "records/node_data.h"
#include "records/record_table.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// A new document with its title band; portrait unless `landscape`.
Document NewDocument(const std::string& title, const ReportSettings& settings, bool landscape = false);

// "Parameters - " + the record's path, then its parameter list.
KeyValueList ParametersList(const records::TNodeData& rec, records::MaskNames* masks);
// The attributes of the record's point (the nearest node that has them).
KeyValueList AttributesList(const records::TNodeData& rec);

// A cell of a record table as printed: numbers through `picture`, texts as they are.
std::string CellText(const records::Cell& cell, std::string_view picture = "0.###");

// Whether a record is a measurement of one of `kinds` that is not a template; else the reason.
std::optional<std::string> SkipReason(const records::TNodeData& rec, std::initializer_list<int> kinds);

}  // namespace vmx::reports
