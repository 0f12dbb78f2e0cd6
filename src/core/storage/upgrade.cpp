#include "storage/upgrade.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "app/home.h"
#include "app/texts.h"
#include "app/work_files.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "records/measurement_name.h"
#include "storage/archive.h"
#include "storage/desktop_tables.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/versions.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

// Staging folders are work folders named with our process ID (see app::WorkName); the plain
// name is what runs before that left behind.
constexpr const char* kStagingFolder = ".velmorix-new";
constexpr const char* kUpgradeWork = "velmorix.tmp";
constexpr const char* kPartSuffix = ".part";

std::string Text(const fs::path& p) { return p.string(); }

bool FileExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool PathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

fs::path WithoutTrailingSeparator(fs::path p) {
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

// `base` + suffix, then suffix1, suffix2, ... while something of that name exists.
fs::path NumberedFolder(const fs::path& base, std::string_view suffix) {
    return app::NumberedPath(WithoutTrailingSeparator(base), suffix);
}

void SyncPath(const fs::path& p) noexcept {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void EnsureFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) throw vmx::Error(app::TrF("strUnableCreateFolder", {Text(folder)}));
}

// Removes a work folder of ours with everything in it; failures are left behind silently.
void RemoveTree(const fs::path& folder) noexcept {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

fs::path JournalOf(const fs::path& dbFile) { return fs::path(dbFile.string() + "-journal"); }

// Plain file replacement: written beside the target, synced, renamed over it.
void ReplaceByFileCopy(const fs::path& source, const fs::path& target) {
    const fs::path part(target.string() + kPartSuffix);
    std::error_code ec;
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(part, ec);
        throw vmx::Error(app::TrF("strUnableCreateFolder", {Text(target.parent_path())}));
    }
    SyncPath(part);
    fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw vmx::Error(ec.message() + " (" + Text(target) + ")");
    }
    SyncPath(target.parent_path());
}

// Makes `target` a database with the content of `source`. The engine's own backup copies the
// pages inside one write transaction of the target, so the target holds either its old content or
// the new one after any failure or crash, and a connection still open on it sees the new content
// instead of a replaced file. A target that is not a database at all is replaced as a file.
void ReplaceDatabase(const fs::path& source, const fs::path& target) {
    SqliteDb src(source, OpenMode::ReadWrite);
    src.ListTables();  // reading once rolls back an interrupted write of the source
    if (!FileExists(target)) {
        // A new copy (a backup, a fresh folder) is built under a work name and named only once
        // complete: a kill or a full disk never leaves a database file that looks like a backup
        // and holds nothing.
        const fs::path part(target.string() + kPartSuffix);
        auto dropPart = [&part] {
            std::error_code ec;
            fs::remove(part, ec);
            fs::remove(JournalOf(part), ec);
        };
        dropPart();
        try {
            {
                SqliteDb dst(part, OpenMode::Create);
                sqlite3_backup* backup = sqlite3_backup_init(dst.Handle(), "main", src.Handle(), "main");
                if (backup == nullptr) dst.ThrowLast(sqlite3_errcode(dst.Handle()), Text(target));
                const int rc = sqlite3_backup_step(backup, -1);
                const int finished = sqlite3_backup_finish(backup);
                if (rc != SQLITE_DONE) dst.ThrowLast(finished != SQLITE_OK ? finished : rc, Text(target));
            }
            SyncPath(part);
            std::error_code ec;
            fs::rename(part, target, ec);
            if (ec) throw vmx::Error(ec.message() + " (" + Text(target) + ")");
            SyncPath(target.parent_path());
        } catch (...) {
            dropPart();
            throw;
        }
        return;
    }
    try {
        SqliteDb dst(target, OpenMode::Create);
        sqlite3_backup* backup = sqlite3_backup_init(dst.Handle(), "main", src.Handle(), "main");
        if (backup == nullptr) dst.ThrowLast(sqlite3_errcode(dst.Handle()), Text(target));
        const int rc = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);  // leaves the error on `dst`
        if (rc != SQLITE_DONE) dst.ThrowLast(finished != SQLITE_OK ? finished : rc, Text(target));
    } catch (const DbError& e) {
        if (!e.IsCorruption()) throw;
        // Nothing readable to keep: the damaged file and any journal of it give way to the copy.
        src.Close();
        std::error_code ec;
        fs::remove(JournalOf(target), ec);
        ReplaceByFileCopy(source, target);
    }
}

// The actual names of the version's files in the folder (names compared ignoring case), in the
// order of the version's list.
std::vector<std::string> DesktopFiles(const fs::path& folder, const std::vector<std::string>& wanted) {
    std::vector<std::string> present;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        present.push_back(it->path().filename().string());
    }
    std::vector<std::string> out;
    for (const std::string& w : wanted) {
        auto it = std::find_if(present.begin(), present.end(), [&](const std::string& name) { return base::EqualsIgnoreCase(w, name); });
        if (it != present.end()) out.push_back(*it);
    }
    return out;
}

// The old database cannot be replaced: the file or its folder has no write permission, or the
// engine opens it read-only.
bool SourceReadOnly(const fs::path& folder) {
    const fs::path file = folder / kDatabaseFileName;
    std::error_code ec;
    const auto perms = fs::status(file, ec).permissions();
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) return true;
    if (::access(folder.c_str(), W_OK) != 0) return true;
    try {
        SqliteDb db(file, OpenMode::ReadWrite);
        db.ListTables();
        return db.IsReadOnly();
    } catch (const DbError& e) {
        return e.PrimaryCode() == SQLITE_READONLY;
    }
}

struct FieldCopy {
    const FieldDef* target = nullptr;
    int sourceColumn = -1;  // -1: not in the source
};

// Writes the rows of one old table into its table of the new database, field by field name:
// texts of single-byte builds made UTF-8 and cut to their fields, empty measurement names filled
// (every name for versions before "3.3").
class TableWriter {
public:
    TableWriter(SqliteDb& dst, const TableDef& def, const std::vector<std::string>& sourceColumns, bool fillAllNames)
        : def_(def), fillAllNames_(fillAllNames) {
        for (const FieldDef& f : def.fields) {
            auto it = std::find_if(sourceColumns.begin(), sourceColumns.end(),
                                   [&](const std::string& c) { return base::EqualsIgnoreCase(c, f.name); });
            if (it == sourceColumns.end()) continue;
            fields_.push_back({&f, static_cast<int>(it - sourceColumns.begin())});
        }
        if (fields_.empty()) return;
        if (def.name == "Measurements") {
            if (IndexOf("Name") < 0) fields_.push_back({def.Field("Name"), -1});  // older tables had no names
            nameIndex_ = IndexOf("Name");
            typeIndex_ = IndexOf("TYPE");
            headerIndex_ = IndexOf("HEADER");
            dateIndex_ = IndexOf("CREATION_DATE");
        }
        std::string insert = "INSERT INTO " + std::string(def.name) + " (";
        std::string params;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (i > 0) {
                insert += ", ";
                params += ", ";
            }
            insert += std::string(fields_[i].target->name);
            params += "?";
        }
        insert += ") VALUES (" + params + ")";
        dst.Exec("DELETE FROM " + std::string(def.name));
        write_.emplace(dst, insert);
    }

    // No field of the table is in the source.
    bool Empty() const { return fields_.empty(); }
    // The source columns written, in source order of their first use.
    const std::vector<FieldCopy>& Fields() const { return fields_; }

    // One row of the source, values in the order of its columns.
    void Write(const std::vector<Value>& source) {
        std::vector<Value> values(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const int col = fields_[i].sourceColumn;
            if (col < 0 || col >= static_cast<int>(source.size())) continue;
            values[i] = source[static_cast<std::size_t>(col)];
            if (auto* s = std::get_if<std::string>(&values[i]); s != nullptr && fields_[i].target->type == FieldType::String) {
                // Texts that are not UTF-8 come from single-byte builds: the Windows code page.
                if (!base::IsValidUtf8(*s)) *s = base::AnsiToUtf8(*s);
                *s = base::Utf8Left(*s, static_cast<std::size_t>(fields_[i].target->size));
            }
        }
        if (nameIndex_ >= 0) FillName(values);
        for (std::size_t i = 0; i < values.size(); ++i) write_->Bind(static_cast<int>(i) + 1, values[i]);
        write_->Run();
        write_->Reset();
        write_->ClearBindings();
    }

private:
    int IndexOf(std::string_view n) const {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].target->name == n) return static_cast<int>(i);
        }
        return -1;
    }

    void FillName(std::vector<Value>& values) const {
        const Value& name = values[static_cast<std::size_t>(nameIndex_)];
        const auto* text = std::get_if<std::string>(&name);
        if (!fillAllNames_ && !IsNull(name) && (text == nullptr || !text->empty())) return;
        auto intOf = [&](int i) -> std::int64_t {
            if (i < 0) return 0;
            const Value& v = values[static_cast<std::size_t>(i)];
            if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
            if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
            return 0;
        };
        auto doubleOf = [&](int i) -> double {
            if (i < 0) return 0;
            const Value& v = values[static_cast<std::size_t>(i)];
            if (auto* d = std::get_if<double>(&v)) return *d;
            if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
            return 0;  // a template has no date: the day count 0
        };
        Blob header;
        if (headerIndex_ >= 0) {
            if (auto* b = std::get_if<Blob>(&values[static_cast<std::size_t>(headerIndex_)])) header = *b;
        }
        try {
            const std::string computed =
                records::MeasurementName(static_cast<int>(intOf(typeIndex_)), header, doubleOf(dateIndex_));
            values[static_cast<std::size_t>(nameIndex_)] =
                base::Utf8Left(computed, static_cast<std::size_t>(fields_[static_cast<std::size_t>(nameIndex_)].target->size));
        } catch (const std::exception&) {
            // A header the name rule cannot read keeps the name it had.
        }
    }

    const TableDef& def_;
    bool fillAllNames_;
    std::vector<FieldCopy> fields_;
    std::optional<Statement> write_;
    int nameIndex_ = -1, typeIndex_ = -1, headerIndex_ = -1, dateIndex_ = -1;
};

// Copies every row of the source tables of `version` that the new database also has, by field
// name, and fills the measurement names. Runs in one transaction of the new database.
void TransferRows(const fs::path& sourceFile, const fs::path& targetFile, const std::string& version,
                  app::ProgressSink& progress) {
    const std::vector<std::string> tables = VersionFiles(version);
    progress.SetCaption(app::Tr("strTransferingData"));
    progress.SetMaximum(static_cast<std::int64_t>(tables.size()));
    progress.SetPosition(0);
    if (!FileExists(sourceFile)) return;

    auto openError = [&](const std::string& table) {
        return vmx::Error(app::TrF("strErrorOpeningTableUpgrade", {Text(sourceFile) + ":" + table}));
    };

    // The old database is only read: it is never repaired or touched in place, so whatever goes
    // wrong it stays as it was. Reading every row into fresh tables is its check.
    SqliteDb src;
    try {
        src.Open(sourceFile, OpenMode::ReadOnly);
    } catch (const DbError&) {
        throw openError(tables.front());
    }
    SqliteDb dst(targetFile, OpenMode::ReadWrite);
    const bool srcHasSequence = src.TableExists("sqlite_sequence");
    const bool fillAllNames = VersionBefore(version, "3.3");

    Transaction tx(dst);
    for (const std::string& table : tables) {
        if (progress.Cancelled()) throw vmx::SilentCancel();
        const TableDef* def = FindTable(table);
        std::vector<std::string> srcColumns;
        try {
            if (def == nullptr || !dst.TableExists(def->name) || !src.TableExists(table)) {
                progress.Step();
                continue;
            }
            srcColumns = src.TableColumns(table);
        } catch (const DbError&) {
            throw openError(table);
        }

        TableWriter writer(dst, *def, srcColumns, fillAllNames);
        if (writer.Empty()) {
            progress.Step();
            continue;
        }
        // Only the columns written are read.
        std::vector<int> used;
        std::string select;
        for (const FieldCopy& f : writer.Fields()) {
            if (f.sourceColumn < 0 || std::find(used.begin(), used.end(), f.sourceColumn) != used.end()) continue;
            if (!select.empty()) select += ", ";
            select += QuoteIdentifier(srcColumns[static_cast<std::size_t>(f.sourceColumn)]);
            used.push_back(f.sourceColumn);
        }
        std::optional<Statement> read;
        try {
            read.emplace(src, "SELECT " + select + " FROM " + QuoteIdentifier(table));
        } catch (const DbError&) {
            throw openError(table);
        }
        std::vector<Value> row(srcColumns.size());
        while (true) {
            bool more = false;
            try {
                more = read->Step();
            } catch (const DbError&) {
                throw openError(table);
            }
            if (!more) break;
            for (std::size_t i = 0; i < used.size(); ++i) row[static_cast<std::size_t>(used[i])] = read->Get(static_cast<int>(i));
            writer.Write(row);
        }

        // IDs are never reused: the new table continues where the old counter stood.
        const std::string_view autoInc = def->AutoIncField();
        if (!autoInc.empty() && srcHasSequence) {
            Statement seq(src, "SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE");
            seq.BindText(1, table);
            if (seq.Step()) {
                const std::int64_t old = seq.GetInt(0);
                Statement up(dst, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
                up.BindInt(1, old).BindText(2, def->name);
                up.Run();
                if (dst.Changes() == 0) {
                    Statement ins(dst, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
                    ins.BindText(1, def->name).BindInt(2, old);
                    ins.Run();
                }
            }
        }
        progress.Step();
    }
    tx.Commit();
}

// The same from the desktop-format tables of a "1.0" folder: each ".DB" table of the version's
// set into the table of its name, in one transaction of the new database. The old files are only
// read.
void TransferDesktopRows(const fs::path& folder, const fs::path& targetFile, app::ProgressSink& progress) {
    const std::vector<std::string> listed = VersionFiles(kDesktopFormatVersion);
    progress.SetCaption(app::Tr("strTransferingData"));
    progress.SetMaximum(static_cast<std::int64_t>(listed.size()));
    progress.SetPosition(0);
    SqliteDb dst(targetFile, OpenMode::ReadWrite);
    Transaction tx(dst);
    for (const std::string& name : DesktopFiles(folder, listed)) {
        if (progress.Cancelled()) throw vmx::SilentCancel();
        const std::string upper = base::Utf8Upper(name);
        const TableDef* def = upper.size() > 3 && upper.substr(upper.size() - 3) == ".DB"
                                  ? FindTable(name.substr(0, name.find('.')))
                                  : nullptr;
        if (def != nullptr && dst.TableExists(def->name)) {
            const fs::path file = folder / name;
            DesktopTableInfo info;
            try {
                info = ReadDesktopHeader(file);
            } catch (const vmx::Error&) {
                throw vmx::Error(app::TrF("strErrorOpeningTableUpgrade", {Text(file)}));
            }
            std::vector<std::string> columns;
            for (const DesktopField& f : info.fields) columns.push_back(f.name);
            TableWriter writer(dst, *def, columns, true);
            if (!writer.Empty()) ReadDesktopRows(file, [&writer](std::vector<Value>& row) { writer.Write(row); });
        }
        progress.Step();
    }
    tx.Commit();
}

// The new database holds every table of the current version, says so in its Config row and
// passes the engine's check.
std::optional<std::string> CheckUpgraded(const fs::path& folder) {
    try {
        if (!IsDatabaseComplete(folder, kCurrentVersion)) return std::string("tables");
        if (DetectDatabaseVersion(folder) != kCurrentVersion) return std::string("Config");
        SqliteDb db(folder / kDatabaseFileName, OpenMode::ReadOnly);
        Statement st(db, "PRAGMA quick_check");
        if (!st.Step() || st.GetText(0) != "ok") return st.GetText(0);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Every desktop-format table of the folder has a header that can be read: checked before the
// user is asked anything about a database that could not be upgraded anyway.
void RequireReadableDesktopTables(const fs::path& folder) {
    for (const std::string& name : DesktopFiles(folder, VersionFiles(kDesktopFormatVersion))) {
        const std::string upper = base::Utf8Upper(name);
        if (upper.size() <= 3 || upper.substr(upper.size() - 3) != ".DB") continue;
        try {
            ReadDesktopHeader(folder / name);
        } catch (const vmx::Error&) {
            throw vmx::Error(app::TrF("strErrorOpeningTableUpgrade", {Text(folder / name)}));
        }
    }
}

}  // namespace

fs::path EmptyDatabaseArchive(int language) {
    return app::Home::Component(language == 2 ? kEmptyDatabaseArchiveEn : kEmptyDatabaseArchiveRu);
}

fs::path UpgradeTempFolder() { return NumberedFolder(app::Home::SystemTemp() / "velmorix", ".tmp"); }

fs::path UpgradeBackupFolder(const fs::path& databaseFolder) { return NumberedFolder(databaseFolder, ".old"); }

bool CreateEmptyDatabase(const fs::path& folder, int language, bool silent, app::Prompter& prompter,
                         app::ProgressSink* progress) {
    return CreateEmptyDatabaseFrom(folder, EmptyDatabaseArchive(language), silent, prompter, progress);
}

bool CreateEmptyDatabaseFrom(const fs::path& folder, const fs::path& archive, bool silent, app::Prompter& prompter,
                             app::ProgressSink* progress) {
    fs::path target = folder.empty() ? app::Home::Dir() : folder;
    const bool created = !PathExists(target);
    EnsureFolder(target);

    if (!silent) {
        const auto chosen =
            prompter.ChooseFolder("strChooseEmptyDbFolder", app::Tr("strChooseEmptyDbFolder"), target, true);
        if (!chosen) {
            std::error_code ec;
            if (created) fs::remove(target, ec);  // only an empty folder goes
            return false;
        }
        target = *chosen;
        EnsureFolder(target);
        bool holdsData = FileExists(target / kDatabaseFileName);
        try {
            holdsData = holdsData || IsDatabaseComplete(target, DetectDatabaseVersion(target));
        } catch (const vmx::Error&) {
            holdsData = true;  // something is there that we cannot even name
        }
        if (holdsData && !prompter.Confirm("strFolderContainsData", app::Tr("strFolderContainsData")))
            return false;
    }

    Archive zip(progress);
    try {
        if (!FileExists(archive)) throw vmx::Error(Text(archive));
        zip.OpenArchive(archive);
    } catch (const vmx::SilentCancel&) {
        throw;
    } catch (const std::exception&) {
        prompter.ShowError("strErrorOpeningComponent", app::TrF("strErrorOpeningComponent", {Text(archive)}));
        return false;
    }

    // Extracted beside the old files first, so a damaged archive or a full disk leaves the
    // folder as it was.
    RemoveTree(target / kStagingFolder);
    app::RemoveStaleWork(target, kStagingFolder, "");
    const fs::path staging = target / app::WorkName(kStagingFolder, "");
    EnsureFolder(staging);
    try {
        zip.ExtractAll(staging);
        zip.CloseArchive();
        WriteConfig(staging, kCurrentVersion, 0, 1, 1);
        std::error_code ec;
        for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (!it->is_regular_file(typeEc)) continue;
            const fs::path dest = target / it->path().filename();
            if (it->path().filename() == kDatabaseFileName) {
                ReplaceDatabase(it->path(), dest);
            } else {
                ReplaceByFileCopy(it->path(), dest);
            }
        }
        if (ec) throw vmx::Error(ec.message() + " (" + Text(staging) + ")");
    } catch (...) {
        RemoveTree(staging);
        throw;
    }
    RemoveTree(staging);
    return true;
}

void CopyVersionFiles(const fs::path& source, const fs::path& target, const std::string& caption,
                      std::string_view version, app::ProgressSink* progress) {
    const std::vector<std::string> listed = VersionFiles(version);
    const bool desktop = version == kDesktopFormatVersion;
    const std::vector<std::string> files =
        desktop ? DesktopFiles(source, listed) : std::vector<std::string>{kDatabaseFileName};
    EnsureFolder(target);
    if (progress != nullptr) {
        progress->SetCaption(caption);
        progress->SetMaximum(static_cast<std::int64_t>(desktop ? listed.size() : files.size()));
        progress->SetPosition(0);
    }
    for (const std::string& name : files) {
        if (progress != nullptr && progress->Cancelled()) throw vmx::SilentCancel();
        const fs::path from = source / name;
        if (FileExists(from)) {
            if (desktop) {
                ReplaceByFileCopy(from, target / name);
            } else {
                ReplaceDatabase(from, target / name);
            }
        }
        if (progress != nullptr) progress->Step();
    }
}

bool UpgradeDatabase(const fs::path& folder, app::Prompter& prompter, app::ProgressSink& progress) {
    const std::string version = DetectDatabaseVersion(folder);
    VersionFiles(version);  // an unknown version stops here
    if (version == kDesktopFormatVersion) RequireReadableDesktopTables(folder);
    if (!prompter.Confirm(
            "strUpgradeQuestion",
            app::TrF("strUpgradeQuestion", {Text(folder), version, std::string(kCurrentVersion)}))) {
        return false;
    }

    app::RemoveStaleWorkFolders(app::Home::SystemTemp(), kUpgradeWork);
    const fs::path temp = UpgradeTempFolder();
    const fs::path proposedBackup = UpgradeBackupFolder(folder);

    if (prompter.Confirm("strUpgradeBackupQuestion", app::Tr("strUpgradeBackupQuestion"))) {
        std::error_code ec;
        const bool created = fs::create_directories(proposedBackup, ec) && !ec;
        auto dropCreated = [&] {
            std::error_code ignored;
            if (created) fs::remove(proposedBackup, ignored);  // only while still empty
        };
        const auto chosen = prompter.ChooseFolder("strChooseBackupFolder", app::Tr("strChooseBackupFolder"),
                                                  proposedBackup, true);
        if (!chosen) {
            dropCreated();
            throw vmx::SilentCancel();
        }
        if (!PathExists(*chosen) &&
            !prompter.Confirm("strFolderNotExistsCreate", app::Tr("strFolderNotExistsCreate"))) {
            dropCreated();
            throw vmx::SilentCancel();
        }
        if (WithoutTrailingSeparator(*chosen) != WithoutTrailingSeparator(proposedBackup)) dropCreated();
        CopyVersionFiles(folder, *chosen, app::Tr("strMakingBackup"), version, &progress);
    }

    // The work folder goes whatever happens below.
    struct TempFolder {
        fs::path path;
        app::ProgressSink& progress;
        ~TempFolder() {
            try {
                progress.SetCaption(app::Tr("strDeletingTempFiles"));
            } catch (...) {
            }
            RemoveTree(path);
        }
    } work{temp, progress};
    EnsureFolder(temp);
    app::MarkWorkFolder(temp);

    const int language = static_cast<int>(app::TextTable::Instance().ActiveLanguage());
    if (!CreateEmptyDatabase(temp, language, true, prompter)) return false;

    const bool desktop = version == kDesktopFormatVersion;
    if (!desktop && SourceReadOnly(folder)) {
        prompter.ShowError("strDatabaseReadOnly", app::TrF("strDatabaseReadOnly", {Text(folder)}));
        return false;
    }

    ConfigRow oldConfig;
    ReadConfig(folder, oldConfig);
    if (desktop) {
        TransferDesktopRows(folder, temp / kDatabaseFileName, progress);
    } else {
        TransferRows(folder / kDatabaseFileName, temp / kDatabaseFileName, version, progress);
    }
    WriteConfig(temp, kCurrentVersion, 0, 1, (oldConfig.state & 0x10000) | 2);

    if (const auto problem = CheckUpgraded(temp)) {
        throw vmx::Error(app::TrF("strUpgradeCheckFailed", {*problem, Text(folder)}));
    }
    // A journal with content beside the old file means another program is writing it right now.
    std::error_code journalEc;
    if (fs::file_size(JournalOf(folder / kDatabaseFileName), journalEc) > 0 && !journalEc) {
        throw vmx::Error(app::TrF("strDatabaseBusy", {Text(folder)}));
    }
    CopyVersionFiles(temp, folder, app::Tr("strCopyingUpgraded"), kCurrentVersion, &progress);
    return true;
}

bool CopyDatabaseTo(TdmData& main, const fs::path& start, app::Prompter& prompter, app::ProgressSink* progress) {
    if (main.Folder().empty() || !main.Connected()) return false;
    {
        std::error_code ec;
        fs::create_directories(start, ec);
    }
    const auto chosen =
        prompter.ChooseFolder("strChooseCopyFolder", app::Tr("strChooseCopyFolder"), start, true);
    if (!chosen) return false;
    std::error_code ec;
    if (fs::equivalent(*chosen, main.Folder(), ec)) {
        throw vmx::Error(app::TrF("strCopySameFolder", {Text(*chosen)}));
    }
    bool holdsData = false;
    try {
        holdsData = IsDatabaseComplete(*chosen, DetectDatabaseVersion(*chosen));
    } catch (const vmx::Error&) {
        holdsData = true;
    }
    if (holdsData && !prompter.Confirm("strFolderContainsData", app::Tr("strFolderContainsData")))
        return false;
    TdmData::FlushAll();
    const std::string version = DetectDatabaseVersion(main.Folder());
    CopyVersionFiles(main.Folder(), *chosen, app::Tr("strCopyingDatabase"), version, progress);
    return true;
}

}  // namespace vmx::storage
