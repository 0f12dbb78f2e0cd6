#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vmx::base {

// CRC-16/ARC: initial 0, reflected polynomial 0xA001, no final inversion.
// Link frames, memory blocks and measurement slots. Pass the previous value to continue.
std::uint16_t Crc16Arc(std::span<const std::uint8_t> data, std::uint16_t crc = 0);
std::uint16_t Crc16Arc(std::string_view data, std::uint16_t crc = 0);

// The route-file checksum: the same polynomial value 0xA001, processed most significant bit
// first, initial 0, no inversion ("abc" gives 0x8394).
std::uint16_t Crc16Msb(std::span<const std::uint8_t> data, std::uint16_t crc = 0);
std::uint16_t Crc16Msb(std::string_view data, std::uint16_t crc = 0);

// The common CRC-32 (reflected 0xEDB88320, initial all ones, final complement), continuable:
// Crc32(b, Crc32(a)) == Crc32(a + b).
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace vmx::base
