#pragma once
// Universal File Format dataset 58 (ASCII): the function record that signal-analysis tools
// exchange. A spectrum is a function of frequency, a time signal one of time (in seconds); the
// values are written in double precision, with an even abscissa when the points are evenly
// spaced and as pairs otherwise.
#include <string>

#include "export/record_series.h"
#include "records/node_data.h"

namespace vmx::xport {

// The dataset of one measurement; `number` is its function number in the file (from 1), `rpm`
// the point's rotation speed (0 when unknown).
std::string Uff58Text(const records::TNodeData& rec, const RecordSeries& series, int number, double rpm);

}  // namespace vmx::xport
