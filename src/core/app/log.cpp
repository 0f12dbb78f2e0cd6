/*
 * Appends time-stamped lines to a log file and turns engine error entries into one line of text.
 * One mutex guards both the chosen path and the writing, and the file is opened and closed for
 * each line, so a target given to SetLogFile applies from the next line on.
 */
#include "app/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "app/home.h"
#include "base/date_time.h"

namespace vmx::app {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& LogTarget() {
    static std::filesystem::path file;
    return file;
}

}  // namespace

// Category and subcode as two hexadecimal digits each.
std::string EngineErrorCodes(const EngineErrorEntry& e) {
    char buf[128];
    // For example, code 1555 with category 19 and subcode 6 gives "Code-[1555] [$13] [$06] ".
    std::snprintf(buf, sizeof buf, "SQLite error: Code-[%d] [$%.2X] [$%.2X] ", e.code,
                  static_cast<unsigned>(e.category), static_cast<unsigned>(e.subcode));
    std::string out = buf;
    if (e.nativeCode != 0) {
        std::snprintf(buf, sizeof buf, "System code-[%d] ", e.nativeCode);
        out += buf;
    }
    return out;
}

void SetLogFile(const std::filesystem::path& file) {
    std::lock_guard lock(LogMutex());
    LogTarget() = file;
}

void Log(std::string_view message) {
    std::string line = base::FormatDayCount("dd.mm.yyyy hh:nn:ss", base::NowDayCount());
    line += " - ";
    line += message;
    line += "\r\n";

    std::lock_guard lock(LogMutex());
    // Home::LogFile() runs with the mutex held, so it must not call Log, which would lock it
    // twice.
    const std::filesystem::path file = LogTarget().empty() ? Home::LogFile() : LogTarget();
    // One append-mode write per line, so lines of other processes never interleave inside ours.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;  // the log is best effort: a line that cannot be written is dropped
    const char* p = line.data();
    size_t left = line.size();
    // A short write continues with the rest and an interrupted call is repeated; another failure
    // drops what is left.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string FormatEngineError(const std::vector<EngineErrorEntry>& entries) {
    std::string out;
    const EngineErrorEntry* previous = nullptr;
    for (const EngineErrorEntry& e : entries) {
        // Only the entry just before is compared, and only the codes are left out: two entries
        // with equal codes and messages a and b give the codes once, then "a.b.".
        bool repeats = previous && previous->code == e.code && previous->category == e.category &&
                       previous->subcode == e.subcode && previous->nativeCode == e.nativeCode;
        if (!repeats) out += EngineErrorCodes(e);
        out += e.message;
        out += '.';
        previous = &e;
    }
    return out;
}

}  // namespace vmx::app
