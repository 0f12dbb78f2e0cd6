/*
 * Gives views of a record's amplitudes and frequencies, cut to the same number of lines. The spans
 * point into the record, so it has to outlive them and keep its arrays unchanged.
 */
#include "diagnostics/spectrum_values.h"

#include <algorithm>

#include "records/kinds.h"

namespace vmx::diagnostics {
namespace {

// The smallest of three counts: 400 announced, 390 values and 401 frequencies give 390. A negative
// PointCount gives 0.
std::size_t Lines(const records::TNodeData& rec, std::size_t held) {
    return std::min(static_cast<std::size_t>(std::max(rec.PointCount, 0)), std::min(held, rec.X.size()));
}

}  // namespace

std::span<const double> Amplitudes(const records::TNodeData& rec, int mode) {
    using namespace records;
    if (rec.DataKind == DataKindOctave) return std::span(rec.OctaveValues).first(Lines(rec, rec.OctaveValues.size()));
    if (rec.DataKind != DataKindFft && rec.DataKind != DataKindSignal) return {};
    const ValueArray* values = mode == QuantityA ? &rec.A : mode == QuantityV ? &rec.V
                                        : mode == QuantityS ? &rec.S : nullptr;
    if (values == nullptr) return {};
    return std::span(*values).first(Lines(rec, values->size()));
}

std::span<const double> Frequencies(const records::TNodeData& rec, int mode) {
    // Cannot run past X, because Lines already limited the amplitude count by its size.
    return std::span(rec.X).first(Amplitudes(rec, mode).size());
}

}  // namespace vmx::diagnostics
