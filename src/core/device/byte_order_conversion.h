#pragma once
// Instrument files are written big-endian; the program works on little-endian copies. The
// conversion also widens the header of spectrum and alignment files to 16 words so that every
// variant has its data at the same place.
#include <cstdint>
#include <span>

#include "device/instrument_files.h"

namespace vmx::device {

struct ConversionResult {
    std::uint8_t Marker = 0;       // variant marker M
    std::uint8_t HeaderWords = 0;  // N as the file gave it (kinds 4, 7, 10)
};

// Converts a file of `kind` in place. `buffer` holds the file's `fileSize` bytes followed by
// zeros, and at least 32 spare bytes (the room the header widening needs); nothing outside it
// is read or written, fields that do not fit are left alone.
ConversionResult ConvertToLittleEndian(int kind, std::span<std::uint8_t> buffer, std::size_t fileSize);

// Converts a loaded file record (its Data, Kind and FileSize) and notes its marker.
void ConvertFileToLittleEndian(LoadedFile& file);

// The variant of a converted spectrum file.
SpectrumVariant SpectrumVariantOf(const LoadedFile& file);
// Whether a converted balancing file has the structured layout.
bool IsStructuredBalance(const LoadedFile& file);

// The multi-byte fields of a 74-byte measurement HEADER of a record type, as the instruments
// exchange it big-endian: swaps them in place (the swap is its own inverse).
void SwapHeaderFields(int type, std::span<std::uint8_t> header);

}  // namespace vmx::device
