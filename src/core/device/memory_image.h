#pragma once
// The serial analyser's memory image: the directory of routes and points, the baud-rate index,
// the instrument settings block and the 128-byte measurement records. A read-only view; every
// field that would lie outside the image is treated as absent.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace vmx::device {

inline constexpr std::size_t kDirectoryEntryCount = 239;
inline constexpr std::size_t kDirectoryEntrySize = 16;
inline constexpr std::size_t kDirectoryNameSize = 14;
inline constexpr std::size_t kBaudIndexOffset = 3839;
inline constexpr std::size_t kSettingsBlockOffset = 3840;
inline constexpr std::size_t kSettingsBlockSize = 256;
inline constexpr std::size_t kImagePageSize = 32768;
// The largest image an analyser can hold: 65535 KB of memory, no reserved pages, plus the spare
// bytes a read adds. A saved image of more is not one.
inline constexpr std::size_t kMaxImageSize = (65535 + 32) * 1024 + 64000;
inline constexpr std::size_t kImageDataOffset = 32768;
inline constexpr std::size_t kImageRecordSize = 128;
inline constexpr std::size_t kImageRecordDataSize = 122;
inline constexpr std::size_t kHeadHeaderOffset = 12;
inline constexpr std::size_t kHeadCommentOffset = 86;
inline constexpr std::size_t kHeadCommentSize = 40;
inline constexpr std::size_t kHeadCrcOffset = 126;
inline constexpr std::uint8_t kRouteDescriptionType = 170;

struct DirectoryEntry {
    std::size_t Index = 0;  // position in the directory
    std::uint8_t Point = 0;
    std::uint8_t Route = 0;
    std::string Name;  // converted from the OEM code page, trimmed
    bool Free() const { return Route == 0; }
    bool IsRoute() const { return Route != 0 && Point == 0; }
    bool IsPoint() const { return Route != 0 && Point != 0; }
};

// One 128-byte record of the data area.
struct ImageRecord {
    std::size_t Index = 0;
    std::span<const std::uint8_t> Bytes;  // all 128
    std::uint8_t Point() const { return Bytes[0]; }
    std::uint8_t Route() const { return Bytes[1]; }
    std::uint16_t Sequence() const { return static_cast<std::uint16_t>(Bytes[2] | Bytes[3] << 8); }
    std::uint8_t Number() const { return Bytes[4]; }
    std::uint8_t Type() const { return Bytes[5]; }
    bool IsHead() const { return Sequence() == 1; }
    bool IsRouteDescription() const { return Type() == kRouteDescriptionType && IsHead() && Point() != 0; }
    // A head record that holds a measurement: point, route, number and type nonzero, not a
    // route description, sequence 1 and a time of day other than 00:00:00.
    bool CountsAsMeasurement() const;
    // Head records: the time stamp (two-digit years above 98 are 19xx) as a day count; nullopt
    // when its fields are no valid date.
    std::optional<double> Timestamp() const;
    std::array<std::uint8_t, 6> TimeFields() const;  // year, month, day, hour, minute, second
    std::span<const std::uint8_t> Header() const { return Bytes.subspan(kHeadHeaderOffset, 74); }
    std::string Comment() const;  // converted, trimmed
    std::uint16_t StoredCrc() const { return static_cast<std::uint16_t>(Bytes[126] | Bytes[127] << 8); }
    std::span<const std::uint8_t> Data() const { return Bytes.subspan(6, kImageRecordDataSize); }
};

struct RouteDescription {
    std::string Plant;     // characters 1 to 20 of the comment, trimmed
    std::string Workshop;  // characters 21 to 40, trimmed
};

class MemoryImage {
public:
    explicit MemoryImage(std::span<const std::uint8_t> image);

    std::size_t Size() const { return image_.size(); }
    // Every directory entry present in the image (free ones included).
    std::vector<DirectoryEntry> Directory() const;
    std::vector<DirectoryEntry> Routes() const;
    std::vector<DirectoryEntry> PointsOf(std::uint8_t route) const;
    std::optional<std::uint8_t> BaudIndex() const;
    std::span<const std::uint8_t> SettingsBlock() const;  // empty when the image is too short

    // The records the image declares, (size / 32768) x 256, as far as they lie inside it.
    std::size_t RecordCount() const { return recordCount_; }
    ImageRecord Record(std::size_t i) const;
    std::optional<RouteDescription> FindRouteDescription(std::uint8_t route) const;
    // Head records that count as measurements, of one point or of all.
    std::vector<ImageRecord> Measurements(std::uint8_t point, std::uint8_t route) const;
    std::vector<ImageRecord> Measurements() const;
    // The values of a measurement: the 122-byte parts of its continuation records in sequence
    // order 2, 3, ...; a missing part reads as zeros.
    std::vector<std::uint8_t> ContinuationData(const ImageRecord& head) const;
    // What the conversion of a measurement starts from: the settings block first for record
    // types above 2 other than 7 and 8, then the continuation data.
    std::vector<std::uint8_t> RawData(const ImageRecord& head) const;

private:
    using Key = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;  // point, route, number
    std::span<const std::uint8_t> image_;
    std::size_t recordCount_ = 0;
    std::map<Key, std::vector<std::size_t>> parts_;  // records with a nonzero sequence
};

// A saved memory image read from a file. vmx::Error saying why when it is not a regular file,
// holds more than any analyser's memory or cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::filesystem::path& file);

}  // namespace vmx::device
