#pragma once
#include <cstdint>

namespace vmx::base {

// Rounding of a real to a whole number: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int64_t RoundHalfEven(double value);

}  // namespace vmx::base
