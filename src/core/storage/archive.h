#pragma once
// The program's ".z" archive: zlib-compressed file blocks, an entry table and a 36-byte trailer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"

namespace vmx::storage {

struct ArchiveEntry {
    // File name and stored path as UTF-8. They are kept in the archive as length-prefixed byte
    // strings of at most 255 bytes: our own archives hold the UTF-8 bytes unchanged; bytes that are
    // not valid UTF-8 (archives from single-byte systems) are read as OEM (CP866) text.
    std::string name;
    std::string path;  // stored path such as "\home\user\Data\", empty when paths are not stored
    std::uint32_t originalSize = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t offset = 0;
    std::uint32_t crc = 0;
    bool stored = false;      // true: block kept as it is; false: zlib stream
    std::uint8_t level = 0;   // 0 none, 1 fastest, 2 default, 3 maximum
};

struct ArchiveOptions {
    int level = 2;                  // 0..3 -> zlib levels 0, 1, 6, 9
    bool checkCrc = true;           // compare the CRC of every extracted file
    bool recurse = false;           // descend into sub-folders when adding a folder
    bool storePaths = false;        // keep the folder of each added file
    bool extractWithPaths = false;  // recreate stored folders on extraction
    // Files that cannot be added (unreadable, too large, names too long) are logged and left out
    // instead of failing the whole archive. Off: an archive never silently lacks a file.
    bool allowSkipping = false;
};

class Archive {
public:
    explicit Archive(app::ProgressSink* progress = nullptr);
    ArchiveOptions& Options() { return options_; }

    // Errors are vmx::Error with the translated text; a cancel through the progress sink is
    // vmx::SilentCancel and leaves the archive file as it was. AddFiles fails, leaving the archive
    // as it was, when a file would be left out and skipping is not allowed.
    void OpenArchive(const std::filesystem::path& file);
    void CreateArchive(const std::filesystem::path& file);
    void AddFiles(const std::vector<std::filesystem::path>& files);
    // Refuses (before writing anything) an archive whose names would land outside `folder`, or
    // whose stored folders would pass through a link already in it.
    void ExtractAll(const std::filesystem::path& folder);
    void CloseArchive();

    const std::vector<ArchiveEntry>& Entries() const { return entries_; }
    const std::filesystem::path& File() const { return file_; }
    bool IsOpen() const { return state_ != State::Closed; }
    // Problems that did not stop the operation (duplicates; with allowSkipping the files left
    // out), in order.
    const std::vector<std::string>& ErrorLog() const { return errorLog_; }

private:
    app::ProgressSink* progress_;
    ArchiveOptions options_;
    std::filesystem::path file_;
    std::vector<ArchiveEntry> entries_;
    std::vector<std::string> errorLog_;
    // The entry records exactly as read, so that adding files never rewrites the old names.
    std::vector<std::uint8_t> rawTable_;
    std::uint64_t dataSize_ = 0;  // bytes before the entry table
    enum class State { Closed, Open, New } state_ = State::Closed;
};

}  // namespace vmx::storage
