#pragma once
// The values of a spectrum or time signal as the other exchange formats carry them: abscissa and
// ordinate pairs with their quantity and units, the same values the record's chart shows.
#include <string>
#include <vector>

#include "records/chart_model.h"
#include "records/node_data.h"

namespace vmx::xport {

struct RecordSeries {
    bool time = false;     // a time signal: x in milliseconds, else frequencies in Hz
    int quantity = 0;      // A, V or S of the values
    bool dB = false;       // the values are levels in dB
    std::string unit;      // of the values: "dB" or the quantity's unit
    std::vector<records::ChartPoint> points;
};

// Kinds with such a series: 1/3-octave and FFT spectra and time signals.
bool HasSeries(int kind);

// An FFT spectrum in `quantity` (-1: the record's own), in dB when asked; a 1/3-octave spectrum
// in its own quantity, in dB when asked; a time signal as it was measured.
RecordSeries SeriesOf(const records::TNodeData& rec, int quantity, bool dB);

}  // namespace vmx::xport
