#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vmx::records {

// The default name of a measurement: its creation time "yyyy/mm/dd hh:nn:ss", " - " and the kind
// name, with the FFT suffix (integrator mode and line count) or the alignment program name.
// `header` is the stored HEADER blob (the alignment container for alignment records).
std::string MeasurementName(int kind, std::span<const std::uint8_t> header, double creationDate);

}  // namespace vmx::records
