#pragma once
#include <cstdint>

namespace vmx::base {

// The instruments' number: an unsigned 16-bit mantissa and an 8-bit exponent,
// value = mantissa / 2^exponent.
struct Mantissa {
    std::uint16_t mantissa = 0;
    std::uint8_t exponent = 0;
    bool operator==(const Mantissa&) const = default;
};

double MantissaValue(std::uint16_t mantissa, std::uint8_t exponent);
inline double MantissaValue(Mantissa m) { return MantissaValue(m.mantissa, m.exponent); }

// x <= 0 gives mantissa 0, exponent 32; otherwise the smallest exponent e >= 0 with
// x * 2^e >= 32768 and the mantissa round(x * 2^e), halves to even (1.0 -> 32768, 15).
// A mantissa rounded up to 65536 is written as 32768 with the exponent one less (the same
// value); values of 65535.5 and more give 65535, 0; values too small for exponent 255 keep
// exponent 255 with a smaller mantissa.
Mantissa EncodeMantissa(double value);

}  // namespace vmx::base
