#include "base/rounding.h"

#include <cmath>
#include <limits>

namespace vmx::base {

std::int64_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    // Explicit rather than nearbyint so that a changed FPU rounding mode cannot alter results.
    const double lower = std::floor(value);
    const double diff = value - lower;  // exact
    double r = lower;
    if (diff > 0.5) {
        r = lower + 1.0;
    } else if (diff == 0.5) {
        r = (std::fmod(lower, 2.0) == 0.0) ? lower : lower + 1.0;
    }
    if (r >= kLimit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

}  // namespace vmx::base
