#include "app/work_files.h"

#include "app/home.h"
#include "app/log.h"
#include "app/texts.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>

namespace vmx::app {
namespace fs = std::filesystem;

namespace {

bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

constexpr const char* kOwnerFile = ".velmorix-owner";

// The file a save replaces: a link is written through, and kept.
std::optional<fs::path> WriteTarget(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(file, ec)) return file;
    fs::path target = fs::canonical(file, ec);
    if (ec) return std::nullopt;
    return target;
}

// A save writes "<name>.<process ID>-<tag>.tmp" beside the file (see WorkName), so that a later
// run can tell the leftover of a killed save from a save in progress.
std::string TempPrefix(const fs::path& target) { return target.filename().string() + "."; }
constexpr const char* kTempSuffix = ".tmp";

}  // namespace

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

fs::path NumberedPath(const fs::path& base, std::string_view suffix) {
    const std::string stem = base.string() + std::string(suffix);
    fs::path candidate = stem;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) candidate = stem + std::to_string(n);
    return candidate;
}

std::string WorkName(std::string_view prefix, std::string_view suffix) {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name(prefix);
    name += std::to_string(::getpid());
    name += '-';
    auto v = gen();
    for (int i = 0; i < 12; ++i, v >>= 4) name += kHex[v & 15];
    name += suffix;
    return name;
}

void RemoveStaleWork(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size() - suffix.size();
        pid_t pid = 0;
        const auto [p, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || p == first || p == last || *p != '-' || pid <= 0) continue;
        if (ProcessAlive(pid)) continue;
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
}

void MarkWorkFolder(const fs::path& folder) {
    std::ofstream out(folder / kOwnerFile, std::ios::trunc);
    out << ::getpid() << '\n';
}

void RemoveStaleWorkFolders(const fs::path& dir, std::string_view prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (name.compare(0, prefix.size(), prefix) != 0 || it->is_symlink(typeEc) || !it->is_directory(typeEc))
            continue;
        std::ifstream in(it->path() / kOwnerFile);
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0 || ProcessAlive(pid)) continue;
        in.close();
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
}

namespace {

// True when no open file of any process holds `folder` locked: its run is gone.
bool Unheld(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

int otherCopies = 0;

}  // namespace

int RemoveStaleRunFolders(const fs::path& dir, std::string_view prefix) {
    const std::string own = std::string(prefix) + std::to_string(::getpid());
    int others = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (name == own || name.compare(0, prefix.size(), prefix) != 0 || it->is_symlink(typeEc) ||
            !it->is_directory(typeEc))
            continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
        if (!Unheld(it->path())) {
            ++others;
            continue;
        }
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
    return others;
}

fs::path RunFolder(const fs::path& dir, std::string_view prefix) {
    static std::mutex guard;
    static std::map<fs::path, fs::path> taken;
    const std::lock_guard lock(guard);
    const fs::path key = dir / std::string(prefix);
    if (const auto it = taken.find(key); it != taken.end()) return it->second;
    RemoveStaleRunFolders(dir, prefix);
    const fs::path folder = dir / (std::string(prefix) + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Held for the life of the process: the descriptor is never closed, and a child the
    // program starts does not inherit it.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        return {};
    }
    taken.emplace(key, folder);
    return folder;
}

fs::path DeviceMemoryFolder() {
    const fs::path temp = Home::TempDir();
    std::error_code ec;
    fs::create_directories(temp, ec);
    const int others = RemoveStaleRunFolders(temp, kDeviceMemoryPrefix);
    if (others > 0 && otherCopies == 0)
        Log("Another copy of the program runs on this program home; each copy keeps its own device memory.");
    otherCopies = others;
    return RunFolder(temp, kDeviceMemoryPrefix);
}

int OtherCopiesRunning() { return otherCopies; }

void RemoveStaleReplacements(const fs::path& file) {
    if (const auto target = WriteTarget(file)) {
        const fs::path dir = target->parent_path();
        RemoveStaleWork(dir.empty() ? fs::path(".") : dir, TempPrefix(*target), kTempSuffix);
    }
}

// Replaces `file` with `data` so that a crash leaves either the old or the new file, never half.
bool ReplaceFile(const fs::path& file, std::string_view data, std::string* why) {
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const auto failErrno = [&fail](int error) { return fail(std::strerror(error)); };
    if (file.empty() || !file.has_filename()) return fail(Tr("strFileNameMissing"));
    const auto written = WriteTarget(file);
    if (!written) return failErrno(ENOENT);  // a link to nowhere
    const fs::path& target = *written;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failErrno(EISDIR);
        // A rename would put a file in place of a device or a FIFO: not what the user named.
        if (!S_ISREG(st.st_mode)) return fail(Tr("strFileNotRegular"));
        // The folder's permissions would let a rename replace it; its own say it is not to be written.
        // Write bits cleared say so to root as well, whom access() lets write anything.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
            return fail(Tr("strFileReadOnly"));
        mode = st.st_mode & 07777;
    }

    std::string tmpl;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        tmpl = (target.parent_path() / WorkName(TempPrefix(target), kTempSuffix)).string();
        fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failErrno(errno);
    int error = 0;
    if (!WriteAll(fd, data) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(tmpl.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(tmpl.c_str());
        return failErrno(error);
    }
    fs::path dir = target.parent_path();
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);  // makes the rename itself durable; a failure here loses nothing
        ::close(dirFd);
    }
    return true;
}

}  // namespace vmx::app
