#pragma once
// How the fuzz targets read their input bytes. vmx-fixtures writes the seed corpora in the same
// layouts, so both sides take them from here.
#include <cstdint>

namespace vmx::fuzz {

// Instrument files, route files and memory images: byte 0 at or above kWholeFile means the bytes
// after the first two are a whole file taken as they are; below it, byte 0 picks a generated
// file, byte 1 how much of it is kept (n / 256, 0: all) and the rest patches it.
inline constexpr std::uint8_t kWholeFile = 0xF0;
// The file kind of a whole instrument file: kWholeFileKinds[byte 0 % 7].
inline constexpr int kWholeFileKinds[] = {1, 2, 4, 7, 10, 11, 20};

// Stored measurement rows: byte 0 the kind, byte 1 these flags, bytes 2-3 the header length
// (little-endian), then the header and DATA.
inline constexpr std::uint8_t kRowTemplate = 1;
inline constexpr std::uint8_t kRowDecibel = 2;
inline constexpr std::uint8_t kRowNoiseReduction = 4;
inline constexpr std::uint8_t kRowPrefix = 4;

// Damaged databases: every 4 bytes are a 24-bit big-endian position in the healthy file and the
// byte put there.
inline constexpr std::uint8_t kPatchSize = 4;

}  // namespace vmx::fuzz
