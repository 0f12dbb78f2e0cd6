#include "base/mantissa.h"

#include <cmath>

#include "base/rounding.h"

namespace vmx::base {

double MantissaValue(std::uint16_t mantissa, std::uint8_t exponent) {
    return std::ldexp(static_cast<double>(mantissa), -static_cast<int>(exponent));
}

Mantissa EncodeMantissa(double value) {
    if (!(value > 0.0)) return {0, 32};  // also NaN
    if (std::isinf(value)) return {0xFFFF, 0};
    int k = 0;
    std::frexp(value, &k);  // value = f * 2^k with f in [0.5, 1)
    // value * 2^e >= 2^15 first holds for k + e == 16.
    int e = 16 - k;
    if (e < 0) e = 0;
    if (e > 255) e = 255;  // too small to normalise: the mantissa keeps what the exponent allows
    const std::int64_t m = RoundHalfEven(std::ldexp(value, e));
    if (m <= 0xFFFF) return {static_cast<std::uint16_t>(m), static_cast<std::uint8_t>(e)};
    if (e > 0) {
        // Rounded up to 65536 * 2^-e: the same value is 32768 * 2^-(e-1), exactly.
        return {0x8000, static_cast<std::uint8_t>(e - 1)};
    }
    // Above the largest representable number: keep the largest one rather than wrapping.
    return {0xFFFF, 0};
}

}  // namespace vmx::base
