/*
 * Computes two 16-bit checksums and the common CRC-32, each taking the previous result so that
 * data can be fed in pieces. The 16-bit ones look up tables built at compile time, one per bit
 * order, and the 32-bit one is left to zlib. Text overloads view the characters as bytes and share
 * the same loops.
 */
#include "base/crc.h"

#include <array>
#include <climits>

#include <zlib.h>

namespace vmx::base {

namespace {

constexpr std::uint16_t kPoly = 0xA001;

constexpr std::array<std::uint16_t, 256> MakeArcTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i);
        // Eight right shifts, one per bit of the index; entry 1 comes out as 0xC0C1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ kPoly) : static_cast<std::uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}

constexpr std::array<std::uint16_t, 256> MakeMsbTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        // The index starts in the high byte because this variant shifts left; entry 1 reaches
        // 0x8000 after seven shifts and ends as 0xA001.
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ kPoly) : static_cast<std::uint16_t>(c << 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kArcTable = MakeArcTable();
constexpr auto kMsbTable = MakeMsbTable();

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::uint16_t Crc16Arc(std::span<const std::uint8_t> data, std::uint16_t crc) {
    // The low byte of the CRC meets the data here; Crc16Msb uses the high byte, so the two tables
    // are not interchangeable.
    for (std::uint8_t b : data) crc = static_cast<std::uint16_t>((crc >> 8) ^ kArcTable[(crc ^ b) & 0xFF]);
    return crc;
}

std::uint16_t Crc16Arc(std::string_view data, std::uint16_t crc) { return Crc16Arc(AsBytes(data), crc); }

std::uint16_t Crc16Msb(std::span<const std::uint8_t> data, std::uint16_t crc) {
    for (std::uint8_t b : data) crc = static_cast<std::uint16_t>((crc << 8) ^ kMsbTable[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

std::uint16_t Crc16Msb(std::string_view data, std::uint16_t crc) { return Crc16Msb(AsBytes(data), crc); }

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    uLong c = crc;
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    // zlib takes an unsigned int length; feed huge buffers in pieces.
    while (left > 0) {
        // Half of UINT_MAX keeps each piece within uInt. Empty data skips the loop and returns crc
        // unchanged.
        const auto n = static_cast<uInt>(left > (UINT_MAX / 2) ? (UINT_MAX / 2) : left);
        c = crc32(c, p, n);
        p += n;
        left -= n;
    }
    return static_cast<std::uint32_t>(c);
}

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) { return Crc32(AsBytes(data), crc); }

}  // namespace vmx::base
