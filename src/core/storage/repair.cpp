#include "storage/repair.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "app/interaction.h"
#include "app/texts.h"
#include "app/work_files.h"
#include "base/error.h"
#include "storage/salvage.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

// Another program that commits between the salvage and the replacement makes the repair start
// over with its write; after this many rounds the file is too busy to repair now.
constexpr int kAttempts = 5;
// Work files of a repair beside the database, named by app::WorkName: a killed repair's are
// removed by the next one.
constexpr std::string_view kPartSuffix = ".part";
constexpr std::string_view kFreshSuffix = ".repair";

bool IsBusy(const DbError& e) {
    return e.PrimaryCode() == SQLITE_BUSY || e.PrimaryCode() == SQLITE_LOCKED;
}

// The engine's own handle of the file: reading through it never disturbs the engine's locks,
// which closing a descriptor of our own on the same file would release.
sqlite3_file* EngineFile(SqliteDb& db) {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || f == nullptr ||
        f->pMethods == nullptr) {
        db.ThrowLast(SQLITE_IOERR, db.File().string());
    }
    return f;
}

// The file change counter of the header, which every commit to the file increases.
std::optional<std::uint32_t> ChangeCounter(SqliteDb& db) noexcept {
    try {
        sqlite3_file* f = EngineFile(db);
        unsigned char b[4] = {};
        if (f->pMethods->xRead(f, b, sizeof b, 24) != SQLITE_OK) return std::nullopt;
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The write lock of the file, taken without writing: while it lasts no other connection can
// begin a write, and the repair's own write follows the moment it is let go.
class WriteLock {
public:
    explicit WriteLock(SqliteDb& db) : db_(db) {
        try {
            db_.Exec("BEGIN IMMEDIATE");
            Statement st(db_, "SELECT count(*) FROM main.sqlite_master");
            st.Step();
        } catch (const DbError& e) {
            Release();
            if (IsBusy(e)) throw vmx::Error(app::Tr("strDbRepairBusy"));
            throw;
        }
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    void Release() noexcept {
        try {
            if (db_.InTransaction()) db_.Exec("ROLLBACK");
        } catch (const std::exception&) {
        }
    }
    SqliteDb& db_;
};

void RemoveWithJournal(const fs::path& file) noexcept {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
}

// The damaged file byte for byte under `copy`, written under a work name first so that nothing
// under that name is ever less than whole. Every write, the sync, the close and the rename are
// checked: a copy that is not whole is removed and the repair stops.
void KeepCopy(SqliteDb& db, const fs::path& copy, const fs::path& part) {
    sqlite3_file* f = EngineFile(db);
    sqlite3_int64 size = 0;
    int error = f->pMethods->xFileSize(f, &size) == SQLITE_OK ? 0 : EIO;
    const int fd = error == 0 ? ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1;
    if (error == 0 && fd < 0) error = errno;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (sqlite3_int64 at = 0; error == 0 && at < size;) {
        const auto n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
        if (f->pMethods->xRead(f, buffer.data(), n, at) != SQLITE_OK) {
            error = EIO;
            break;
        }
        errno = 0;
        if (!app::WriteAll(fd, {buffer.data(), static_cast<std::size_t>(n)})) error = errno != 0 ? errno : EIO;
        at += n;
    }
    if (fd >= 0) {
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == 0) error = errno;
        // Never over a copy kept before: the name was free a moment ago and must still be.
        if (error == 0 && ::link(part.c_str(), copy.c_str()) != 0) error = errno;
        ::unlink(part.c_str());
    }
    if (error != 0) throw vmx::Error(app::TrF("strDbRepairCopyFailed", {copy.string(), std::strerror(error)}));
}

std::optional<std::int64_t> CountRows(SqliteDb& db, const std::string& table) {
    try {
        // The name comes from the file's own catalogue.
        Statement st(db, "SELECT count(*) FROM main." + QuoteIdentifier(table));
        st.Step();
        return st.GetInt(0);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::vector<OrphanRow> Orphans(SqliteDb& db) {
    std::vector<OrphanRow> out;
    for (int level = 1; level < kLevelCount; ++level) {
        const std::string child(LevelTableName(level));
        const std::string parent(LevelTableName(level - 1));
        if (!db.TableExists(child) || !db.TableExists(parent)) continue;
        Statement st(db, "SELECT ID, PID FROM " + child + " WHERE PID NOT IN (SELECT ID FROM " + parent +
                             ") ORDER BY ID");
        while (st.Step()) out.push_back({child, st.GetInt(0), st.GetInt(1)});
    }
    return out;
}

// Copies the content of `freshFile` into the database file through the engine's backup, which
// writes it in one transaction of that file. False, with nothing written, when a commit reached
// the file after `counter` was read.
bool ReplaceContent(const fs::path& freshFile, const fs::path& file, std::uint32_t counter) {
    SqliteDb fresh(freshFile, OpenMode::ReadOnly);
    SqliteDb target(file, OpenMode::ReadWrite);
    sqlite3_backup* backup = sqlite3_backup_init(target.Handle(), "main", fresh.Handle(), "main");
    if (backup == nullptr) target.ThrowLast(sqlite3_errcode(target.Handle()), file.string());
    // No pages yet: this takes the write lock of the file, waiting for readers as any writer does.
    int rc = sqlite3_backup_step(backup, 0);
    const bool locked = rc == SQLITE_OK;
    const std::optional<std::uint32_t> now = locked ? ChangeCounter(target) : std::nullopt;
    const bool unchanged = now && *now == counter;
    if (unchanged) rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);  // rolls back what is not complete
    if (locked && !now) target.ThrowLast(SQLITE_IOERR, file.string());
    if (locked && !unchanged) return false;
    if (rc == SQLITE_DONE && finished == SQLITE_OK) return true;
    const int code = rc != SQLITE_DONE && rc != SQLITE_OK ? rc : finished;
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) throw vmx::Error(app::Tr("strDbRepairBusy"));
    target.ThrowLast(code, file.string());
}

}  // namespace

RepairReport RebuildDatabaseFile(SqliteDb& db, app::ProgressSink* progress) {
    const fs::path file = db.File();
    if (db.InTransaction()) throw vmx::Error(app::Tr("strDbRepairBusy"));
    const auto caption = [progress](const char* key) {
        if (progress != nullptr) progress->SetCaption(app::Tr(key));
    };
    const std::string prefix = file.filename().string() + ".";
    app::RemoveStaleWork(file.parent_path(), prefix, kFreshSuffix);
    app::RemoveStaleWork(file.parent_path(), prefix, kPartSuffix);
    for (int attempt = 1;; ++attempt) {
        RepairReport report;
        const fs::path freshFile = file.parent_path() / app::WorkName(prefix, kFreshSuffix);
        std::uint32_t counter = 0;
        {
            WriteLock lock(db);
            const auto read = ChangeCounter(db);
            if (!read) db.ThrowLast(SQLITE_IOERR, file.string());
            counter = *read;
            report.damagedCopy = app::NumberedPath(file, ".damaged");
            caption("strDbRepairCopying");
            KeepCopy(db, report.damagedCopy, file.parent_path() / app::WorkName(prefix, kPartSuffix));
            try {
                caption("strDbRepairSalvaging");
                for (const std::string& table : db.ListTables()) report.tables.push_back({table, CountRows(db, table), 0});
                SalvageDatabase(db, freshFile);
            } catch (...) {
                RemoveWithJournal(report.damagedCopy);
                RemoveWithJournal(freshFile);
                throw;
            }
        }
        caption("strDbRepairReplacing");
        bool replaced = false;
        try {
            {
                SqliteDb fresh(freshFile, OpenMode::ReadOnly);
                for (TableRows& t : report.tables) t.after = CountRows(fresh, t.table).value_or(0);
                report.orphans = Orphans(fresh);
            }
            replaced = ReplaceContent(freshFile, file, counter);
        } catch (...) {
            RemoveWithJournal(freshFile);
            RemoveWithJournal(report.damagedCopy);
            throw;
        }
        RemoveWithJournal(freshFile);
        if (replaced) return report;
        // Salvaged again with what was written meanwhile; the copy is taken again too.
        RemoveWithJournal(report.damagedCopy);
        if (attempt == kAttempts) throw vmx::Error(app::Tr("strDbRepairBusy"));
    }
}

std::string DescribeRepair(const fs::path& file, const RepairReport& report) {
    std::string text = app::TrF("strDbRepairDone", {file.string(), report.damagedCopy.string()});
    for (const TableRows& t : report.tables) {
        if (t.before && *t.before == t.after) continue;
        text += "\r\n" + app::TrF("strDbRepairRows", {t.table, t.before ? std::to_string(*t.before) : "?",
                                                      std::to_string(t.after)});
    }
    std::map<std::string, std::string> orphans;
    std::map<std::string, int> orphanCounts;
    for (const OrphanRow& o : report.orphans) {
        std::string& ids = orphans[o.table];
        if (!ids.empty()) ids += ", ";
        ids += std::to_string(o.id);
        ++orphanCounts[o.table];
    }
    for (const auto& [table, ids] : orphans)
        text += "\r\n" + app::TrF("strDbRepairOrphans", {table, std::to_string(orphanCounts[table]), ids});
    return text;
}

}  // namespace vmx::storage
