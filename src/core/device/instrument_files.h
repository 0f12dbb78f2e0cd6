#pragma once
// What a drive or folder read produces: the loaded measurement files and route files, one entry
// per file found.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmx::device {

// Kinds of instrument file, named by the record type they carry.
inline constexpr int FileKindTacho = 1;      // .TAC
inline constexpr int FileKindBearing = 2;    // .BQ8
inline constexpr int FileKindSpectrum = 4;   // .FFT
inline constexpr int FileKindBalance = 7;    // .BAL
inline constexpr int FileKindAlignment = 10; // .ALG
inline constexpr int FileKindThermo = 11;    // .IRT
inline constexpr int FileKindFolder = 20;    // .FLD

// The kind of an extension (with its dot, any letter case); 0 when it is none of them.
int FileKindOfExtension(std::string_view extension);
// The smallest buffer a file of the kind is read into (before the 32 spare bytes).
std::size_t MinimumFileBuffer(int kind);
// The most bytes of a file of the kind that conversion can use.
std::size_t MaximumFileBytes(int kind);
inline constexpr std::size_t kSpareFileBytes = 32;

// Variants of a spectrum file, told apart by the marker of its first byte and its word 1.
enum class SpectrumVariant { Standard, Long, Fixed, Other };

struct LoadedFile {
    int Kind = 0;
    double Date = 0;               // day count: the file's modification time
    std::size_t FileSize = 0;
    std::uint8_t Marker = 0;       // the first byte when its top bit was set, else 0
    std::uint8_t HeaderWords = 0;  // N: the header words after the first, as the file gave them
    std::vector<std::uint8_t> Data;  // converted to little-endian; zero beyond the file
};

// One task of a route file, converted to little-endian.
struct RouteEntry {
    std::string Name;  // the point's path
    std::vector<std::uint8_t> Bytes;  // 256 or 334 bytes
};

struct RouteFile {
    std::uint32_t Version = 0;
    std::uint16_t DeclaredCount = 0;
    double Date = 0;
    std::vector<RouteEntry> Entries;
    // The checksum after the entries, when the file holds one, and whether it matches.
    std::optional<std::uint16_t> StoredChecksum;
    bool ChecksumOk = false;
    std::size_t EntrySize() const { return Version == 2 ? 334 : 256; }
};

struct FileListEntry {
    std::string Path;
    std::optional<LoadedFile> File;    // a measurement or folder description file
    std::optional<RouteFile> Routes;   // a route file
    bool Loaded() const { return File || Routes; }
};

using FileList = std::vector<FileListEntry>;

// A file as it was when it was found: placing reads it again later and must find it unchanged.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // nanoseconds of the file clock
    bool operator==(const FileStamp&) const = default;
};

// Releases every loaded record and empties the list.
void FreeFileList(FileList& list);

}  // namespace vmx::device
