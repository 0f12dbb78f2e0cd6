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

struct sqlite3;

namespace vmx::storage {

class SqliteDb;

struct TableDamage {
    std::string table;   // kWholeFile: damage no single table explains
    std::string report;  // the engine's words
};
// The free list, a page used by two tables or by none: the file's own bookkeeping.
inline constexpr std::string_view kWholeFile = "";

// The database header's user version is 1 while sessions have the database open (TdmData sets
// it when all tables are open; the last session to close clears it), each session holding its
// lock file (see DatabaseUser). Found set while no session runs, or with the lock file of a
// session that ended, a session ended without closing the database.
// False in that case and when the mark cannot be read.
bool ClosedCleanly(SqliteDb& db);
// Throws DbError.
void MarkInUse(SqliteDb& db, bool inUse);

// The engine's check of the whole file; when it finds damage, each table of `tables` that
// exists in the file (and the auto-increment counters) is checked on its own to say which are
// damaged, and what none of them explains is reported under kWholeFile. `stop` is asked now and
// then; when it answers true the check is abandoned and nullopt returned. Throws DbError when the
// check cannot run for another reason than damage.
std::optional<std::vector<TableDamage>> CheckTables(SqliteDb& db, std::span<const std::string_view> tables,
                                                    const std::function<bool()>& stop = {});

// The full check of a database file on a thread of its own, through a read-only connection of
// its own. While it reads it holds a read lock that would keep this program's writers waiting:
// a writer that finds the file busy calls LetBackgroundChecksGo(), which interrupts the check at
// once; it starts again once the writers have been quiet for a moment. `done` runs on the
// checking thread with the damaged tables (none: sound); a check that cannot run (the file
// vanished or is not readable) reports nothing. Destroying it interrupts the check too, so it
// never keeps the caller waiting.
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
    sqlite3* running_ = nullptr;  // the connection while it checks; guarded by the checks' mutex
};

// Called by a connection of this program that waits for a lock.
void LetBackgroundChecksGo() noexcept;

}  // namespace vmx::storage
