#pragma once
// The engine's full check of a database's tables. Opening checks only what is cheap (header,
// schema, Config); the full check reads the whole file, so it runs when asked for, after a
// session that did not close the database, and in the background while the window works.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vmx::storage {

class SqliteDb;

struct TableDamage {
    std::string table;
    std::string report;  // the engine's words
};

// The database header's user version is 1 while a session has the database open (TdmData sets
// it when all tables are open and clears it when it closes them): found set at the next open,
// that session ended without closing the database.
// False when the mark is set or cannot be read.
bool ClosedCleanly(SqliteDb& db);
// Throws DbError.
void MarkInUse(SqliteDb& db, bool inUse);

// Checks each table of `tables` that exists in the file, in order. `stop` is asked now and then
// while a table is checked; when it answers true the check of that table is abandoned and
// nullopt returned. Throws DbError when a check cannot run for another reason than damage.
std::optional<std::vector<TableDamage>> CheckTables(SqliteDb& db, std::span<const std::string_view> tables,
                                                    const std::function<bool()>& stop = {});

// The full check of a database file on a thread of its own, through a read-only connection of
// its own. While it reads a table it holds a read lock that would keep this program's writers
// waiting: a writer that finds the file busy calls LetBackgroundChecksGo(), the check abandons
// that table at once and checks it again once the writers have been quiet for a moment.
// `done` runs on the checking thread with the damaged tables (none: sound); a check that cannot
// run (the file vanished or is not readable) reports nothing. Destroying it stops the check.
class BackgroundCheck {
public:
    BackgroundCheck(std::filesystem::path file, std::function<void(std::vector<TableDamage>)> done);
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    const std::filesystem::path& File() const { return file_; }
    // Whether the check has ended (reported, failed or stopped).
    bool Finished() const { return finished_; }

private:
    void Run();
    // Waits until the writers have been quiet for a moment; false once stopping.
    bool WaitForQuiet();

    std::filesystem::path file_;
    std::function<void(std::vector<TableDamage>)> done_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// Called by a connection of this program that waits for a lock.
void LetBackgroundChecksGo() noexcept;

}  // namespace vmx::storage
