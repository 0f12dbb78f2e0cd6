#pragma once
// The folder description file `upperlvl.fld`: which plant, workshop, route and point a folder of
// measurement files belongs to. Its names are in the instruments' OEM code page (CP866), like
// every text they write.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vmx::device {

inline constexpr const char* kFolderDescriptionName = "upperlvl.fld";
inline constexpr std::size_t kFolderDescriptionSize = 129;
inline constexpr std::size_t kFolderNameAreaSize = 124;
inline constexpr std::size_t kFolderNameSize = 30;

struct FolderDescription {
    int Deepest = 0;  // 0 plant, 1 workshop, 2 route, 3 point
    std::array<std::string, 4> Names;  // plant downwards; empty below the deepest level
    // The names the file gives: plant down to the deepest level.
    std::vector<std::string> Levels() const;
};

// From the converted file (its words little-endian already, as the loader leaves them); nullopt
// when it is shorter than 5 bytes. Name lengths above 30 are cut to 30, names the file does not
// hold are empty, and a deepest index above 3 counts as 3.
std::optional<FolderDescription> ParseFolderDescription(std::span<const std::uint8_t> converted);

// The file as the instruments write it (big-endian, 129 bytes); names are cut to 30 characters
// (characters without an OEM form become '?').
std::vector<std::uint8_t> BuildFolderDescription(const FolderDescription& description);

}  // namespace vmx::device
