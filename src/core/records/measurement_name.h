#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vmx::records {

// The default name of a measurement: its creation time "yyyy/mm/dd hh:nn:ss", " - " and the kind
// name, with the FFT suffix (integrator mode and line count) or the alignment program name.
// `header` is the stored HEADER blob (the alignment container for alignment records).
std::string MeasurementName(int kind, std::span<const std::uint8_t> header, double creationDate);

// The same with a prefix text in place of the time; flatness records also get the plane shape.
std::string MeasurementName(int kind, std::span<const std::uint8_t> header, std::string_view prefix);

}  // namespace vmx::records
