#pragma once
// Turning stored values into physical quantities: the import conversion of instrument readings,
// the decoding of converted and raw spectra, time signals and frequency responses, averaging of
// spectra and the numeric helpers of the views.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/node_data.h"

namespace vmx::records {

// Window constants c and d by window code (single-precision values).
float WindowC(int window);
float WindowD(int window);
// J: the sensor sensitivity of the header.
double SensitivityJ(const TNodeData& rec);
// K: the amplifier gain picked from the calibration block by the header's gain code.
double GainK(const TNodeData& rec);
// True when calibration byte 248 has bits 1 and 7 set.
bool CalibrationValid(std::span<const std::uint8_t, kCalibrationSize> cal);
// Writes the time-signal calibration defaults into the record's block.
void WriteCalibrationDefaults(TNodeData& rec);
// The FFT noise-reduction threshold line for an upper and lower frequency.
int NoiseThreshold(int freqMax, int freqMin);

struct ConvertedValues {
    std::vector<std::uint8_t> Data;  // stored after the calibration block
};

// Instrument readings (rec.Values of a freshly read record) to stored doubles. Kinds 7 and 8 pass
// unchanged. For displacement FFTs of newer instruments the header's overall level (offset 4) is
// rewritten in rec.Header.
std::vector<std::uint8_t> ConvertForStorage(TNodeData& rec, std::string_view instrumentVersion, bool noiseReduction);

// Decodes a loaded record: the converted path when its values are stored as doubles, else the raw
// path. Templates and kinds without values are left alone. Sets `Derived` when done.
void DecodeRecord(TNodeData& rec, bool noiseReduction);
void DecodeConverted(TNodeData& rec);
void DecodeRaw(bool noiseReduction, TNodeData& rec);

// Averages of decoded spectra (kinds 3 and 4; others are skipped), one per (kind, N, quantity).
// Method 0 arithmetic mean, 1 root of the sum of squares.
std::vector<TNodeData> AverageRecords(const std::vector<const TNodeData*>& records, int method);

// The value at 1-based line i, or with neighbours the root of the sum of squares of lines
// i-1..i+1 (within 1..n); converted to dB when asked.
double BandLevel(std::span<const double> values, int line, int n, int quantity, bool dB, bool withNeighbours);

// Least-squares polynomial of the chosen array (0 A, 1 V, 2 S) against X.
std::array<double, 7> PolynomialFit(const TNodeData& rec, int array, int degree);
double PolynomialValue(const std::array<double, 7>& coefficients, double x);

}  // namespace vmx::records
