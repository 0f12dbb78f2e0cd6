#pragma once
// The route file `routes.src` of drive-based instruments: a header, one entry per measuring task
// and a checksum, all big-endian on the drive. Also the way back from an entry to a template.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/instrument_files.h"

namespace vmx::device {

inline constexpr const char* kRouteFileName = "routes.src";
inline constexpr std::size_t kRouteHeaderSize = 256;
inline constexpr std::size_t kRouteEntrySizeV1 = 256;
inline constexpr std::size_t kRouteEntrySizeV2 = 334;
inline constexpr std::size_t kRoutePathSize = 128;
inline constexpr std::size_t kRouteTaskBlockOffset = 128;
inline constexpr std::size_t kRouteTaskBlockSize = 64;
inline constexpr std::size_t kRouteTaskFormOffset = 192;
inline constexpr std::size_t kRouteTaskOffset = 196;
inline constexpr std::size_t kRouteNameOffset = 270;
inline constexpr std::size_t kRouteNameSize = 64;
inline constexpr std::uint16_t kTaskFormSpectrum = 1;
inline constexpr std::uint16_t kTaskFormHeader = 128;  // + record type

// Entries between big- and little-endian: the task form and the task fields it names.
void RouteEntryToLittleEndian(std::span<std::uint8_t> entry);
void RouteEntryToBigEndian(std::span<std::uint8_t> entry);

// Parses a whole route file. nullopt when it is shorter than its header; entries are read while
// whole ones remain (so a partial entry or the checksum is never taken for an entry).
std::optional<RouteFile> ReadRouteFile(std::span<const std::uint8_t> contents);
// From disk, dated by the file's modification time; nullopt when it cannot be read, is short, is
// not a regular file or is longer than the 65535 entries its header can count.
std::optional<RouteFile> LoadRouteFile(const std::filesystem::path& file);

// The file checksum over the header and the entries (as they are on the drive) laid out in
// slots of 334 bytes, zero beyond each entry, whatever the entry size.
std::uint16_t RouteFileChecksum(std::span<const std::uint8_t> header,
                                const std::vector<std::span<const std::uint8_t>>& entries);

// A whole file from little-endian entries of the version's size (shorter ones are zero-padded,
// longer ones cut): header, entries in big-endian, checksum.
std::vector<std::uint8_t> BuildRouteFile(std::uint32_t version, const std::vector<std::vector<std::uint8_t>>& entries);

// A measuring task of a route file turned back into a template.
struct RouteTemplate {
    std::string PointPath;  // the entry's name
    std::string Name;       // version 2: the template's own name; "" in version 1
    int Type = 0;           // record type of the task
    std::uint16_t TaskForm = 0;
    std::array<std::uint8_t, 74> Header{};
    std::array<std::uint8_t, 65> TemplateData{};  // length byte and up to 64 characters
};
RouteTemplate TemplateFromRouteEntry(const RouteEntry& entry, std::uint32_t version);

// Plant, workshop, route and point named by an entry's point path ("Plant/Shop/Route/Point",
// '\\' also separating; of a longer path the last four names); nullopt when the path names fewer
// than four levels.
std::optional<std::array<std::string, 4>> RoutePointLevels(std::string_view pointPath);

}  // namespace vmx::device
