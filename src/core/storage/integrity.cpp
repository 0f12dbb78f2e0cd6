#include "storage/integrity.h"

#include <sqlite3.h>

#include <chrono>

#include "app/log.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

namespace {

// Virtual machine steps between two looks at `stop`: a few milliseconds of checking.
constexpr int kStepsBetweenLooks = 10000;

extern "C" int AskStop(void* stop) {
    return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0;
}

}  // namespace

bool ClosedCleanly(SqliteDb& db) {
    try {
        Statement st(db, "PRAGMA user_version");
        return st.Step() && st.GetInt(0) == 0;
    } catch (const DbError&) {
        return false;
    }
}

void MarkInUse(SqliteDb& db, bool inUse) {
    db.Exec(inUse ? "PRAGMA user_version = 1" : "PRAGMA user_version = 0");
}

std::optional<std::vector<TableDamage>> CheckTables(SqliteDb& db, std::span<const std::string_view> tables,
                                                    const std::function<bool()>& stop) {
    struct HandlerGuard {
        sqlite3* handle;
        ~HandlerGuard() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } guard{db.Handle()};
    if (stop) sqlite3_progress_handler(db.Handle(), kStepsBetweenLooks, AskStop, const_cast<std::function<bool()>*>(&stop));

    std::vector<TableDamage> damaged;
    for (std::string_view table : tables) {
        if (stop && stop()) return std::nullopt;
        std::string report;
        try {
            if (!db.TableExists(table)) continue;  // a missing table is the open's to report
            if (db.CheckTable(table, false, &report)) continue;
        } catch (const DbError& e) {
            if (e.PrimaryCode() == SQLITE_INTERRUPT && stop && stop()) return std::nullopt;
            if (!e.IsCorruption()) throw;
            report = e.what();
        }
        damaged.push_back({std::string(table), report});
    }
    return damaged;
}

namespace {

// Bumped whenever a writer of this program waits for a lock.
std::atomic<unsigned> gWriterWaits{0};
constexpr auto kQuietTime = std::chrono::milliseconds(250);

}  // namespace

void LetBackgroundChecksGo() noexcept { ++gWriterWaits; }

BackgroundCheck::BackgroundCheck(std::filesystem::path file, std::function<void(std::vector<TableDamage>)> done)
    : file_(std::move(file)), done_(std::move(done)) {
    thread_ = std::thread([this] { Run(); });
}

BackgroundCheck::~BackgroundCheck() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundCheck::WaitForQuiet() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const unsigned before = gWriterWaits;
        if (stopped_.wait_for(lock, kQuietTime, [this] { return stopping_.load(); })) return false;
        if (gWriterWaits == before) return true;
    }
}

void BackgroundCheck::Run() {
    std::vector<TableDamage> damaged;
    bool complete = false;
    try {
        // Opening, listing and each table wait alike for another program that holds the file.
        std::optional<SqliteDb> db;
        std::optional<std::vector<std::string>> names;
        std::size_t checked = 0;
        while (!stopping_) {
            const unsigned start = gWriterWaits;
            const std::function<bool()> letGo = [this, start] { return stopping_ || gWriterWaits != start; };
            try {
                if (!db) {
                    db.emplace(file_, OpenMode::ReadOnly);
                    // Its own waits must not count as a writer's.
                    sqlite3_busy_timeout(db->Handle(), 100);
                }
                if (!names) names = db->ListTables();
                if (checked == names->size()) {
                    complete = true;
                    break;
                }
                const std::string_view one[] = {(*names)[checked]};
                if (const auto result = CheckTables(*db, one, letGo)) {
                    damaged.insert(damaged.end(), result->begin(), result->end());
                    ++checked;
                    continue;
                }
            } catch (const DbError& e) {
                // Another program writes: tried again when it is quiet.
                if (e.PrimaryCode() != SQLITE_BUSY && e.PrimaryCode() != SQLITE_LOCKED) throw;
            }
            if (!WaitForQuiet()) break;
        }
    } catch (const std::exception& e) {
        app::Log(std::string("Background check of ") + file_.string() + " not done: " + e.what());
    }
    finished_ = true;
    if (complete && done_) done_(std::move(damaged));
}

}  // namespace vmx::storage
