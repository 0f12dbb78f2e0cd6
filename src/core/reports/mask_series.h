#pragma once
// The spectrum mask of a record's point as a chart series, from a database.
#include "reports/report_input.h"
#include "storage/dm_data.h"

namespace vmx::reports {

// A source for ReportInput::maskSeries: the point's spectrum mask that fits the record in the
// record's quantity (dB when asked). Linear masks are not drawn yet (none is returned for them).
MaskSeriesSource DatabaseMaskSeries(storage::TdmData& data);

}  // namespace vmx::reports
