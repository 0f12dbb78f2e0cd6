/*
 * Decodes clock and serial number from the 32-byte information block and formats them as text.
 */
#include "device/device_info.h"

#include <fmt/format.h>

namespace vmx::device {

std::array<std::uint8_t, 6> DeviceInfoRecord::ClockNumbers() const {
    std::array<std::uint8_t, 6> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = info[8 + i];
    return c;
}

std::string DeviceInfoRecord::ClockText() const {
    auto c = ClockNumbers();
    return fmt::format("{}/{}/{} {}:{}:{}", c[0], c[1], c[2], c[3], c[4], c[5]);
}

std::uint32_t DeviceInfoRecord::SerialNumber() const {
    // Lowest byte first: 1, 2, 0, 0 gives 513. The casts keep the top byte from shifting into a
    // signed int.
    return static_cast<std::uint32_t>(info[16]) | static_cast<std::uint32_t>(info[17]) << 8 |
           static_cast<std::uint32_t>(info[18]) << 16 | static_cast<std::uint32_t>(info[19]) << 24;
}

std::string SerialNumberText(std::uint32_t serial) { return fmt::format("{:09d}", serial); }

}  // namespace vmx::device
