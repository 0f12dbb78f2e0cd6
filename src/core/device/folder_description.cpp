/*
 * Converts between the bytes of a folder description and its level names. Both directions share
 * one layout: byte 4 holds the deepest level, and from byte 5 follow four slots of 31 bytes, a
 * length byte and up to 30 characters. Parsing turns the names into UTF-8, building turns them
 * back.
 */
#include "device/folder_description.h"

#include <algorithm>

#include "base/oem_text.h"

namespace vmx::device {

std::vector<std::string> FolderDescription::Levels() const {
    return {Names.begin(), Names.begin() + std::clamp(Deepest, 0, 3) + 1};
}

std::optional<FolderDescription> ParseFolderDescription(std::span<const std::uint8_t> converted) {
    if (converted.size() < 5) return std::nullopt;
    FolderDescription d;
    d.Deepest = std::min<int>(converted[4], 3);
    for (std::size_t level = 0; level < 4; ++level) {
        const std::size_t at = 5 + level * (kFolderNameSize + 1);
        if (at >= converted.size()) break;
        // The check above keeps this subtraction from wrapping. In a 40-byte file level 1 starts
        // at 36, so at most 3 characters are taken even when its length byte says 20.
        const std::size_t length = std::min<std::size_t>({converted[at], kFolderNameSize, converted.size() - at - 1});
        if (static_cast<int>(level) <= d.Deepest)
            d.Names[level] = base::OemToUtf8({reinterpret_cast<const char*>(converted.data() + at + 1), length});
    }
    return d;
}

std::vector<std::uint8_t> BuildFolderDescription(const FolderDescription& description) {
    std::vector<std::uint8_t> file(kFolderDescriptionSize, 0);
    file[2] = 0;
    file[3] = static_cast<std::uint8_t>(kFolderNameAreaSize);
    file[4] = static_cast<std::uint8_t>(std::clamp(description.Deepest, 0, 3));
    for (std::size_t level = 0; level < 4; ++level) {
        if (static_cast<int>(level) > description.Deepest) break;
        const std::string name = base::Utf8ToOem(description.Names[level]);
        const std::size_t length = std::min(name.size(), kFolderNameSize);
        // The slots start at 5, 36, 67 and 98; the last ends exactly at 129.
        const std::size_t at = 5 + level * (kFolderNameSize + 1);
        file[at] = static_cast<std::uint8_t>(length);
        std::copy_n(name.begin(), length, file.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    return file;
}

}  // namespace vmx::device
