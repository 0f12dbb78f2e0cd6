#pragma once
// Cold-cache figures: the file's pages are dropped from the page cache before the timed work.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace vmx::bench {

// Asks the kernel to drop the cached pages of `file` (clean pages only: the writer has synced).
inline bool EvictFromCache(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

}  // namespace vmx::bench
