#pragma once
// The reports of the main window's "Print" for the spectrum-like kinds and slide bearings, the
// list of overall levels, and the one report of every kind of a selection.
#include <vector>

#include "records/node_data.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// The lines of an FFT value table the value filter keeps (row indices), with the options' unit
// (the record's own quantity when none) and deviation; every row when the filter is off.
std::vector<bool> FftRowsShown(const records::TNodeData& rec, const MeasurementOptions& o);

// The root of the sum of squares of a quantity's lines as the value table lists them; in dB when
// asked.
double LinesRms(const records::TNodeData& rec, int quantity, bool dB);

// FFT spectra: value table (dB as chosen, filtered by value), summary, the lines' RMS of A, V
// and S, the parameters; the averages after the records or alone, as the options say.
Document BuildFftReport(const ReportInput& in);
// 1/3-octave spectra, laid out in the options' number of columns.
Document BuildOctaveReport(const ReportInput& in);
Document BuildApfcReport(const ReportInput& in);
Document BuildSlideBearingReport(const ReportInput& in);
// One row per FFT or 1/3-octave record: path, the RMS of its quantity, the peak-to-peak value.
Document BuildLevelListReport(const ReportInput& in);
// Every report the selection's kinds have, one after another (each starting a page).
Document BuildMeasurementsReport(const ReportInput& in);

}  // namespace vmx::reports
