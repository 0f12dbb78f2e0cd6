#pragma once
// A blank spectrum of a spectrum mask's shape: the record a mask is shown, made and edited over
// from a point's mask list, where no measurement of that shape need exist.
#include <cstdint>
#include <string>
#include <vector>

#include "records/node_data.h"

namespace vmx::graphs {

struct BlankSpectrumShape {
    int dataType = 0;                     // records::DataKindFft or records::DataKindOctave
    int mode = 0;                         // the quantity shown first and the mask's: A, V or S
    std::int32_t lines = 0;               // FFT lines; a 1/3-octave spectrum has its 34 bands
    std::int32_t minFrq = 0, maxFrq = 0;  // Hz, the frequency limits a mask is found by
    // FFT: the frequencies of a stored mask's entries, when the spectrum is shown for that mask.
    // Its lines then stand on them one for one, so that every entry is drawn and saved back
    // where it was, whatever the limits say.
    std::vector<float> frequencies;
};

// The amplitude of every line, and the amplitude range the record declares in each quantity
// (its extremes): wide enough to draw a mask in, as the window's mask steps are a percentage of it.
inline constexpr double kBlankAmplitude = 0.001;
inline constexpr double kBlankFftRangeMin = -100, kBlankFftRangeMax = 100;
inline constexpr double kBlankOctaveRangeMin = 0, kBlankOctaveRangeMax = 10;

// FFT: one line per given frequency, else `lines` lines (at least 1), line i (1-based) at minFrq + (maxFrq - minFrq) * (i - 1) / lines
// in single precision, as mask entries keep their frequencies, so that a mask saved over the
// record fits it again line for line. 1/3 octave: the 34 standard bands. Every quantity holds the
// blank amplitude. Not attached to any node (Id 0).
records::TNodeData BlankSpectrum(const BlankSpectrumShape& shape, const std::string& name);

}  // namespace vmx::graphs
