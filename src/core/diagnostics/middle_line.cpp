/*
 * Derives a baseline from a spectrum by clipping its peaks to a first smoothed curve, smoothing
 * the result `passes` times, then shifting and scaling it.
 */
#include "diagnostics/middle_line.h"

#include <algorithm>

#include "diagnostics/spectrum_values.h"
#include "records/kinds.h"

namespace vmx::diagnostics {

bool HasMiddleLine(const records::TNodeData& rec) {
    return rec.DataKind == records::DataKindFft && rec.IntegratorMode == records::IntegratorEnvelope;
}

std::vector<double> MiddleLine(const records::TNodeData& rec, int mode, const MiddleLineParams& p) {
    const auto values = Amplitudes(rec, mode);
    const std::size_t n = values.size();
    if (n == 0) return {};
    std::vector<double> x(values.begin(), values.end());
    // Lines below the first displayed one carry no signal; they take its value.
    const std::size_t first = std::min<std::size_t>(rec.Signal().FirstLine(), n - 1);
    // Without this, the unused low lines would pull the start of the recursive smoothing away from
    // the real signal.
    std::fill(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(first), x[first]);

    std::vector<double> y(n);
    auto smooth = [&] {
        // Each value leans on the one before it. With k1 = 0.9 and k2 = 0.05, a step from 0 to 10
        // gives 0.5, then 0.45 + 1.0 = 1.45. y[0] is never rewritten and stays the seed.
        for (std::size_t k = 1; k < n; ++k) y[k] = p.k1 * y[k - 1] + p.k2 * (x[k] + x[k - 1]);
    };
    y[0] = x[0];
    smooth();
    // Cuts peaks down to the smoothed curve before the counted passes, so that narrow lines lift
    // the baseline less.
    for (std::size_t k = 0; k < n; ++k) x[k] = std::min(x[k], y[k]);
    for (int pass = 0; pass < p.passes; ++pass) {
        smooth();
        x = y;
    }
    for (std::size_t k = 0; k < first; ++k) y[k] *= 0.75;

    std::vector<double> out(n, 0.0);
    const std::size_t shift = static_cast<std::size_t>(std::max(p.shift, 0));
    for (std::size_t k = 0; k + shift < n; ++k) out[k] = p.squeeze * y[k + shift];
    return out;
}

}  // namespace vmx::diagnostics
