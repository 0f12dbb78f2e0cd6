/*
 * Turns a decoded record into one plain series by building its chart and taking the chart's main
 * curve, so exported values match the displayed ones.
 */
#include "export/record_series.h"

#include "records/kinds.h"

namespace vmx::xport {

bool HasSeries(int kind) {
    return kind == records::DataKindOctave || kind == records::DataKindFft || kind == records::DataKindSignal;
}

RecordSeries SeriesOf(const records::TNodeData& rec, int quantity, bool dB) {
    RecordSeries s;
    s.time = rec.DataKind == records::DataKindSignal;
    s.quantity = rec.DataKind == records::DataKindFft && quantity >= 0 ? quantity : rec.Quantity;
    records::RecordChart chart = records::BuildRecordChart(rec, s.quantity, dB, false);
    // An empty chart has no main series to index; the caller then gets no points.
    if (chart.Empty()) return s;
    s.dB = chart.dB;
    s.unit = chart.leftTitle;
    s.points = std::move(chart.series[static_cast<std::size_t>(chart.mainSeries)]);
    return s;
}

}  // namespace vmx::xport
