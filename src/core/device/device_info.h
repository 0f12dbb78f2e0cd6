#pragma once
// The description of a probed device: the instrument's 32-byte information block (little-endian)
// and what drive detection adds.
#include <array>
#include <cstdint>
#include <string>

namespace vmx::device {

inline constexpr std::size_t kInfoBlockSize = 32;

struct DeviceInfoRecord {
    std::array<std::uint8_t, kInfoBlockSize> info{};
    std::uint32_t driveSizeKb = 0;
    std::uint32_t driveFreeKb = 0;
    std::string rootPath;  // up to 250 characters
    std::uint8_t found = 0;

    std::uint16_t MemorySizeKb() const { return U16(0); }
    std::uint16_t FreeMemory128() const { return U16(2); }     // units of 128 bytes
    std::uint16_t MainBattery() const { return U16(4); }       // units of 0.1 V
    std::uint16_t BackupBattery() const { return U16(6); }     // units of 0.1 V
    std::array<std::uint8_t, 6> ClockNumbers() const;
    std::string ClockText() const;                             // "%d/%d/%d %d:%d:%d"
    std::uint16_t ReservedPages() const { return U16(14); }    // 32-KB pages without measurements
    std::uint32_t SerialNumber() const;
    std::uint16_t NewerMemorySizeKb() const { return U16(22); }
    std::uint8_t NewerLayout() const { return info[30]; }

private:
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(info[at] | (info[at + 1] << 8));
    }
};

// Nine decimal digits with leading zeros.
std::string SerialNumberText(std::uint32_t serial);

}  // namespace vmx::device
