#include "storage/integrity.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "app/log.h"
#include "storage/database_users.h"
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
        if (!st.Step()) return false;
        if (st.GetInt(0) == 0) return true;
    } catch (const DbError&) {
        return false;
    }
    // Marked by the sessions running now, unless one of the sessions ended without closing.
    const DatabaseUsers users = SurveyDatabaseUsers(db.File());
    return users.ended == 0 && users.live > 0;
}

void MarkInUse(SqliteDb& db, bool inUse) {
    db.Exec(inUse ? "PRAGMA user_version = 1" : "PRAGMA user_version = 0");
}

namespace {

// The lines of a check's report, without the engine's heading of the schema checked.
std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= report.size()) {
        const std::size_t to = std::min(report.find('\n', from), report.size());
        std::string line = report.substr(from, to - from);
        if (!line.empty() && line.rfind("*** ", 0) != 0) lines.push_back(std::move(line));
        from = to + 1;
    }
    return lines;
}

// The report of one check: "" when sound, nullopt when stopped. Damage the engine reports as an
// error instead of a report line counts as damage too.
std::optional<std::string> RunCheck(const std::function<bool()>& stop, const std::function<bool(std::string&)>& check) {
    std::string report;
    try {
        const bool sound = check(report);
        if (stop && stop()) return std::nullopt;  // an interrupted check reports what it did not see
        if (sound) return std::string();
    } catch (const DbError& e) {
        if (stop && stop()) return std::nullopt;
        if (!e.IsCorruption()) throw;
        report = e.EngineMessage();  // the check itself: its words, not "run the check"
    }
    return report.empty() ? std::string("?") : report;
}

}  // namespace

std::optional<std::vector<TableDamage>> CheckTables(SqliteDb& db, std::span<const std::string_view> tables,
                                                    const std::function<bool()>& stop) {
    struct HandlerGuard {
        sqlite3* handle;
        ~HandlerGuard() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } guard{db.Handle()};
    if (stop) sqlite3_progress_handler(db.Handle(), kStepsBetweenLooks, AskStop, const_cast<std::function<bool()>*>(&stop));

    std::vector<TableDamage> damaged;
    if (stop && stop()) return std::nullopt;
    const auto whole = RunCheck(stop, [&](std::string& report) { return db.CheckFile(&report); });
    if (!whole) return std::nullopt;
    if (whole->empty()) return damaged;

    // Which tables the damage is in: each checked on its own. The free list and pages counted
    // twice or never show only in the whole file's check.
    std::vector<std::string_view> named(tables.begin(), tables.end());
    named.push_back("sqlite_sequence");
    std::set<std::string> explained;
    for (std::string_view table : named) {
        if (stop && stop()) return std::nullopt;
        if (!db.TableExists(table)) continue;  // a missing table is the open's to report
        const auto report = RunCheck(stop, [&](std::string& r) { return db.CheckTable(table, false, &r); });
        if (!report) return std::nullopt;
        if (report->empty()) continue;
        damaged.push_back({std::string(table), *report});
        for (auto& line : ReportLines(*report)) explained.insert(std::move(line));
    }
    std::string rest;
    for (const std::string& line : ReportLines(*whole)) {
        if (explained.count(line) > 0) continue;
        if (!rest.empty()) rest += "\n";
        rest += line;
    }
    // Pages of a damaged table's subtree show up as never used: only damage no table explains
    // is the file's own.
    if (damaged.empty()) damaged.push_back({std::string(kWholeFile), rest.empty() ? *whole : rest});
    return damaged;
}

namespace {

// Bumped whenever a writer of this program waits for a lock.
std::atomic<unsigned> gWriterWaits{0};
constexpr auto kQuietTime = std::chrono::milliseconds(250);
// The connections background checks are reading through right now.
std::mutex gRunningMutex;
std::set<sqlite3*>& Running() {
    static std::set<sqlite3*> running;
    return running;
}

}  // namespace

void LetBackgroundChecksGo() noexcept {
    ++gWriterWaits;
    // The check of a large file is one long step of the engine that looks at nothing else: only
    // an interrupt ends it at once.
    std::lock_guard lock(gRunningMutex);
    for (sqlite3* handle : Running()) sqlite3_interrupt(handle);
}

BackgroundCheck::BackgroundCheck(std::filesystem::path file, std::function<void(std::vector<TableDamage>)> done)
    : file_(std::move(file)), done_(std::move(done)) {
    thread_ = std::thread([this] { Run(); });
}

BackgroundCheck::~BackgroundCheck() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    {
        std::lock_guard lock(gRunningMutex);
        if (running_ != nullptr) sqlite3_interrupt(running_);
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
    // Listed as running while it reads, so that writers and the destructor can interrupt it.
    struct Listed {
        BackgroundCheck& check;
        Listed(BackgroundCheck& c, sqlite3* handle) : check(c) {
            std::lock_guard lock(gRunningMutex);
            Running().insert(handle);
            check.running_ = handle;
        }
        ~Listed() {
            std::lock_guard lock(gRunningMutex);
            Running().erase(check.running_);
            check.running_ = nullptr;
        }
    };
    try {
        // Opening, listing and the check wait alike for another program that holds the file.
        std::optional<SqliteDb> db;
        while (!stopping_) {
            const unsigned start = gWriterWaits;
            const std::function<bool()> letGo = [this, start] { return stopping_ || gWriterWaits != start; };
            try {
                if (!db) {
                    db.emplace(file_, OpenMode::ReadOnly);
                    // Its own waits must not count as a writer's.
                    sqlite3_busy_timeout(db->Handle(), 100);
                }
                const std::vector<std::string> names = db->ListTables();
                const std::vector<std::string_view> views(names.begin(), names.end());
                std::optional<std::vector<TableDamage>> result;
                {
                    Listed listed(*this, db->Handle());
                    // An interrupt that came before the check started would be lost.
                    if (!letGo()) result = CheckTables(*db, views, letGo);
                }
                if (result) {
                    damaged = std::move(*result);
                    complete = true;
                    break;
                }
            } catch (const DbError& e) {
                // Another program writes: tried again when it is quiet.
                if (e.PrimaryCode() != SQLITE_BUSY && e.PrimaryCode() != SQLITE_LOCKED &&
                    e.PrimaryCode() != SQLITE_INTERRUPT)
                    throw;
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
