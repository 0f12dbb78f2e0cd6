#pragma once
// Reading files found on drives and in folders. Only regular files are read: a FIFO, a device or
// a socket under a measurement name would block the reader or feed it without end.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vmx::base {

enum class FileRead {
    Ok,
    Missing,     // nothing under that name
    NotRegular,  // a folder, FIFO, device or socket: never opened
    TooLarge,    // longer than the reader allows: nothing read
    Failed,      // it could not be opened or read
};

// The file's bytes when it is a regular file of at most `limit` bytes. With `prefix` a longer
// file is not TooLarge: its first `limit` bytes are read instead.
FileRead ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::vector<std::uint8_t>& out,
                         bool prefix = false);

}  // namespace vmx::base
