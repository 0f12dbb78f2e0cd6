/*
 * Reads a regular file into memory up to a limit, checking its type by name before opening and
 * again on the open descriptor, whose size then sets how much is read.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vmx::base {

FileRead ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::vector<std::uint8_t>& out,
                         bool prefix) {
    out.clear();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    if (!S_ISREG(st.st_mode)) return FileRead::NotRegular;
    // Non-blocking, in case the name was swapped for a FIFO since the check; fstat decides.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FileRead::Failed;
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) return FileRead::Failed;
    if (!S_ISREG(st.st_mode)) return FileRead::NotRegular;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit && !prefix) return FileRead::TooLarge;
    const std::uint64_t wanted = size < limit ? size : limit;
    try {
        out.resize(static_cast<std::size_t>(wanted));
    } catch (const std::exception&) {
        // Running out of memory is reported as a size problem, not thrown to the caller.
        return FileRead::TooLarge;
    }
    std::size_t done = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
    // the buffer is full.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return FileRead::Failed;
        }
        if (n == 0) break;  // shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    // Drops the unfilled tail if the file ended early.
    out.resize(done);
    return FileRead::Ok;
}

}  // namespace vmx::base
