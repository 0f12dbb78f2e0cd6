#pragma once
// Who has a database open for writing. The in-use mark in the file says that some session did
// not close it; which sessions are still running is told by a lock file per session beside the
// database, locked by the operating system for as long as the session lives. A file whose lock
// can be taken belongs to a session that ended without closing.
#include <filesystem>

namespace vmx::storage {

// This session's lock file beside `databaseFile`, created and locked; unlocked and removed when
// destroyed. Throws vmx::Error when it cannot be made.
class DatabaseUser {
public:
    explicit DatabaseUser(const std::filesystem::path& databaseFile);
    ~DatabaseUser();
    DatabaseUser(const DatabaseUser&) = delete;
    DatabaseUser& operator=(const DatabaseUser&) = delete;

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

struct DatabaseUsers {
    int live = 0;   // sessions that have the database open now (this one's included)
    int ended = 0;  // sessions that ended without closing it
};
// Counts the sessions of the database and removes the lock files of those that ended.
DatabaseUsers SurveyDatabaseUsers(const std::filesystem::path& databaseFile);

}  // namespace vmx::storage
