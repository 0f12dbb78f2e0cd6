#pragma once
// Instrument files (loaded and converted to little-endian) and route-file tasks turned into the
// measurement rows the database stores: HEADER and DATA built field by field, with their names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/instrument_files.h"
#include "device/route_files.h"

namespace vmx::device {

struct ConvertedMeasurement {
    std::string Name;
    int Type = 0;
    double CreationDate = 0;
    bool IsTemplate = false;
    std::vector<std::uint8_t> Header;  // 74 bytes; the alignment container for kind 10
    std::vector<std::uint8_t> Data;
};

inline constexpr std::size_t kDataPrefixSize = 256;

// The file name without its extension: the prefix of the measurement names.
std::string FileBaseName(const std::filesystem::path& file);

// One measurement per file, or one per channel of a standard spectrum file (named with " A" and
// " B"). Files whose declared contents do not fit their buffer give none (and are logged), as do
// folder description files.
std::vector<ConvertedMeasurement> ConvertFile(const LoadedFile& file, std::string_view baseName);

// A task of a route file as a template row: HEADER, the 65-byte task block as DATA; named by the
// template's own name, else like a measurement with `baseName` as prefix.
ConvertedMeasurement ConvertTemplate(const RouteTemplate& task, std::string_view baseName, double date);

// A stored 32-bit float as the value kept: "INF" stays +infinity, "-INF" and "NAN" become 0.
double SanitisedFloat(float value);

}  // namespace vmx::device
