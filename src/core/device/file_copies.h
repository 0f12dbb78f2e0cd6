#pragma once
// A private folder of copies of the files a drive or folder read found, so that they can be
// placed after the drive is unplugged or the folder is gone. Only one file is in memory at a time
// (a copy goes through a small buffer). The folder is locked while its owner lives: a folder left
// behind by a program that ended without removing it is removed when the next one is made.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "device/instrument_files.h"

namespace vmx::device {

class FileCopies {
public:
    // A new, empty folder under `parent` (created when missing); stale folders of earlier runs
    // there are removed first. Throws vmx::Error when it cannot be made.
    explicit FileCopies(const std::filesystem::path& parent);
    // Removes the folder with every copy.
    ~FileCopies();
    FileCopies(const FileCopies&) = delete;
    FileCopies& operator=(const FileCopies&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    // Where the copy of the i-th file is kept (whether or not it was made).
    std::filesystem::path PathOf(std::size_t i) const;

    // Throws vmx::Error with the system's "disk full" text when `bytes` do not fit in the room
    // left where the copies are kept.
    void RequireRoom(std::uint64_t bytes) const;
    // Copies `file` whole as the i-th copy, with its modification time (the date placing gives
    // the file). nullopt, nothing written, when it is not a regular file or cannot be read; the
    // copy's stamp otherwise. Throws vmx::Error when the copy cannot be written (disk full).
    std::optional<FileStamp> Copy(std::size_t i, const std::filesystem::path& file) const;

private:
    std::filesystem::path dir_;
    int lock_ = -1;
};

// The room a file of `size` bytes takes on disk (whole blocks, the smallest file one).
std::uint64_t RoomFor(std::uint64_t size);

}  // namespace vmx::device
