/*
 * Marks each running session with a locked file beside the database and counts those files. A
 * session holds its lock from construction to destruction; a survey tries each lock and takes
 * success as proof that the owner is gone.
 */
#include "storage/database_users.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "app/work_files.h"
#include "base/error.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

std::string Prefix(const fs::path& databaseFile) { return databaseFile.filename().string() + "-user-"; }

}  // namespace

DatabaseUser::DatabaseUser(const fs::path& databaseFile) {
    // Locked under a name no survey looks at, then named: a survey never finds it unlocked.
    const fs::path folder = databaseFile.parent_path();
    // The prefix carries the database's file name, so databases sharing a folder are counted
    // apart.
    const fs::path making = folder / app::WorkName(Prefix(databaseFile), ".new");
    fd_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int error = fd_ < 0 ? errno : 0;
    if (error == 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) error = errno;
    if (error == 0) {
        file_ = folder / app::WorkName(Prefix(databaseFile), "");
        // The lock belongs to the open descriptor, not to the name, so it survives the rename.
        if (::rename(making.c_str(), file_.c_str()) != 0) error = errno;
    }
    if (error != 0) {
        if (fd_ >= 0) {
            ::unlink(making.c_str());
            ::close(fd_);
        }
        throw vmx::Error(making.string() + ": " + std::strerror(error));
    }
}

// Removed before the lock is released; the other way round, a survey in between would count this
// session as ended.
DatabaseUser::~DatabaseUser() {
    ::unlink(file_.c_str());
    ::close(fd_);
}

DatabaseUsers SurveyDatabaseUsers(const fs::path& databaseFile) {
    DatabaseUsers users;
    const std::string prefix = Prefix(databaseFile);
    app::RemoveStaleWork(databaseFile.parent_path(), prefix, ".new");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(databaseFile.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.ends_with(".new")) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // removed meanwhile: its session closed
        // A separate open conflicts even within one process, so the caller's own session counts as
        // live.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ++users.ended;
            ::unlink(entry.path().c_str());
        } else {
            ++users.live;
        }
        ::close(fd);
    }
    return users;
}

}  // namespace vmx::storage
