#pragma once
// What the graph window draws over a record's chart, as printed chart series: the point's spectrum
// mask and linear-mask lines from a database, and the window's whole view of the record it prints.
#include <span>
#include <vector>

#include "app/interaction.h"
#include "graphs/overlays.h"
#include "graphs/spectrum_view.h"
#include "records/chart_model.h"
#include "reports/report_input.h"
#include "storage/dm_data.h"

namespace vmx::reports {

// A source for ReportInput::maskSeries: the point's spectrum mask that fits the record in the
// record's quantity (dB when asked), or with `linear` the point's active linear-mask lines at the
// point's rotation speed (TACHO). 1/3-octave and FFT spectra only, as the window draws them.
MaskSeriesSource DatabaseMaskSeries(storage::TdmData& data);

// Vertical lines in their colours: one series per colour, in the order the colours first appear.
std::vector<ChartSeries> VerticalLineSeries(std::span<const graphs::OverlayLine> lines);

// The window's view for the chart report: `view`'s mode, dB, value rule, orders and spectrum mask,
// the lines it draws (linear-mask or defect-formula lines), its middle line and, for spectra, the
// general level of its band.
ShownChart WindowChart(const graphs::SpectrumView& view, std::span<const graphs::OverlayLine> lines,
                       std::span<const records::ChartPoint> middleLine);
// The view of a record as the window opens it: the record's own quantity, no dB, the point's
// spectrum mask and active linear-mask lines, the middle line of an envelope spectrum, the level of
// the whole range. Questions (none are expected on opening) go to `prompter`.
ShownChart OpenedWindowChart(storage::TdmData& data, app::Prompter& prompter, const records::TNodeData& rec,
                             bool threeLineValues);

}  // namespace vmx::reports
