#include "device/file_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "ReadFiles.";
constexpr std::uint64_t kBlock = 4096;

std::string SystemText(int error) { return std::system_category().message(error); }

// A file descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Removes the copy folders under `parent` that no living program holds locked.
void RemoveStale(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        std::error_code ec2;
        if (!it->is_directory(ec2) || it->is_symlink(ec2)) continue;
        Fd dir{::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (dir.fd < 0 || ::flock(dir.fd, LOCK_EX | LOCK_NB) != 0) continue;
        fs::remove_all(it->path(), ec2);
        if (!ec2) app::Log("Copies of an earlier read removed: " + it->path().string());
    }
}

}  // namespace

std::uint64_t RoomFor(std::uint64_t size) { return size == 0 ? kBlock : (size + kBlock - 1) / kBlock * kBlock; }

FileCopies::FileCopies(const fs::path& parent) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    RemoveStale(parent);
    std::string pattern = (parent / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw Error(app::TrF("strReadCopiesNoFolder", {parent.string(), SystemText(errno)}));
    dir_ = pattern;
    // Held until the folder is removed: tells a later run that this folder is in use.
    lock_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
}

FileCopies::~FileCopies() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (lock_ >= 0) ::close(lock_);
}

fs::path FileCopies::PathOf(std::size_t i) const { return dir_ / std::to_string(i); }

void FileCopies::RequireRoom(std::uint64_t bytes) const {
    std::error_code ec;
    const fs::space_info space = fs::space(dir_, ec);
    // A file system that does not tell: the copies say it when they do not fit.
    if (ec || space.available >= bytes) return;
    constexpr std::uint64_t kMb = 1024 * 1024;
    throw Error(app::TrF("strReadCopiesNoRoom",
                         {static_cast<std::int64_t>((bytes + kMb - 1) / kMb), dir_.string(),
                          static_cast<std::int64_t>(space.available / kMb), SystemText(ENOSPC)}));
}

std::optional<FileStamp> FileCopies::Copy(std::size_t i, const fs::path& file) const {
    // Non-blocking: a FIFO or device under a measurement name is never read.
    Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

    const fs::path copy = PathOf(i);
    Fd out{::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    auto fail = [&](int error) {
        std::error_code ec;
        fs::remove(copy, ec);
        throw Error(app::TrF("strReadCopyUnwritable", {file.string(), dir_.string(), SystemText(error)}));
    };
    if (out.fd < 0) fail(errno);
    std::array<char, 64 * 1024> buffer;
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Unreadable now: no copy, as placing would not have read it either.
            std::error_code ec;
            fs::remove(copy, ec);
            return std::nullopt;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) fail(errno);
            done += w;
        }
        copied += static_cast<std::uint64_t>(n);
    }
    // The file's date comes from its modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    struct stat written {};
    if (::futimens(out.fd, times) != 0 || ::fstat(out.fd, &written) != 0) fail(errno);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) fail(errno);
    return FileStamp{copied, static_cast<std::int64_t>(written.st_mtim.tv_sec) * 1000000000 + written.st_mtim.tv_nsec};
}

}  // namespace vmx::device
