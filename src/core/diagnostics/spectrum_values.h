#pragma once
// The amplitudes of a decoded spectrum in one unit mode, cut to the lines the record has and
// its arrays really hold.
#include <span>

#include "records/node_data.h"

namespace vmx::diagnostics {

// FFT spectra and time signals: A, V or S by mode; 1/3-octave spectra: the band values whatever
// the mode. Empty for other kinds or a mode outside 0..2.
std::span<const double> Amplitudes(const records::TNodeData& rec, int mode);
// The frequencies of the same lines.
std::span<const double> Frequencies(const records::TNodeData& rec, int mode);

}  // namespace vmx::diagnostics
