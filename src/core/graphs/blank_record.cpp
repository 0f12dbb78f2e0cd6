/*
 * Builds a record in memory with one flat amplitude on every line and a fixed declared range, so a
 * mask can be drawn where nothing was measured. The shape settles the line count first; the record
 * is created at that size, then filled by kind. The first and last X are taken at the end, since
 * they need the finished frequencies.
 */
#include "graphs/blank_record.h"

#include <algorithm>

#include "base/byte_order.h"
#include "records/kinds.h"

namespace vmx::graphs {

namespace {

void SetExtremes(records::TNodeData& rec, double lo, double hi) {
    rec.MinA = rec.MinV = rec.MinS = rec.MinValue = lo;
    rec.MaxA = rec.MaxV = rec.MaxS = rec.MaxValue = hi;
}

}  // namespace

records::TNodeData BlankSpectrum(const BlankSpectrumShape& shape, const std::string& name) {
    const bool octave = shape.dataType == records::DataKindOctave;
    const int mode = std::clamp(shape.mode, records::QuantityA, records::QuantityS);
    // A list longer than kMaxPointCount counts as none, and the lines are then spaced evenly.
    const bool onEntries = !octave && !shape.frequencies.empty() &&
                           shape.frequencies.size() <= static_cast<std::size_t>(records::kMaxPointCount);
    const int n = octave      ? static_cast<int>(records::kOctaveCentres.size())
                  : onEntries ? static_cast<int>(shape.frequencies.size())
                              : std::clamp(shape.lines, 1, records::kMaxPointCount);
    records::TNodeData rec =
        records::CreateEmptyRecord(octave ? records::DataKindOctave : records::DataKindFft, n, mode);
    rec.Name = name;
    rec.FreqMin = shape.minFrq;
    rec.FreqMax = shape.maxFrq;
    rec.LineCount = n;
    // The header's Fmax too: a double click places the cursor by it.
    base::PutU16(rec.Header, 64, static_cast<std::uint16_t>(std::clamp(shape.maxFrq, 0, 65535)));
    if (octave) {
        std::copy(records::kOctaveCentres.begin(), records::kOctaveCentres.end(), rec.X.begin());
        std::fill(rec.OctaveValues.begin(), rec.OctaveValues.end(), kBlankAmplitude);
        SetExtremes(rec, kBlankOctaveRangeMin, kBlankOctaveRangeMax);
    } else {
        // Widened to double before the subtraction, so far-apart 32-bit limits cannot overflow.
        // With limits 0 and 1000 and 400 lines the second line is at 2.5 and the last at 997.5,
        // short of the upper limit.
        const double span = static_cast<double>(shape.maxFrq) - shape.minFrq;
        for (int i = 0; i < n; ++i)
            rec.X[static_cast<std::size_t>(i)] = onEntries ? shape.frequencies[static_cast<std::size_t>(i)]
                                                           : static_cast<float>(shape.minFrq + span * i / n);
        for (auto* values : {&rec.A, &rec.V, &rec.S}) std::fill(values->begin(), values->end(), kBlankAmplitude);
        SetExtremes(rec, kBlankFftRangeMin, kBlankFftRangeMax);
    }
    rec.XFirst = rec.X.front();
    rec.XLast = rec.X[static_cast<std::size_t>(n - 1)];
    return rec;
}

}  // namespace vmx::graphs
