/*
 * Unpacks a backup archive into a work folder inside the target, judges the result there, and then
 * moves it into place. RestoreWithChecks does the talking with the user and then calls
 * RestoreArchive, which asks nothing and reports trouble by throwing. The order in RestoreArchive
 * matters: extraction and check come before the first write to the target's own files, then the
 * database, then the files that accompany it.
 */
#include "maintenance/restore.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/texts.h"
#include "app/work_files.h"
#include "base/error.h"
#include "storage/archive.h"
#include "storage/dm_data.h"
#include "storage/integrity.h"
#include "storage/sqlite_db.h"
#include "storage/upgrade.h"
#include "storage/versions.h"

namespace fs = std::filesystem;

namespace vmx::maintenance {

namespace {

constexpr const char* kRestoreWork = ".velmorix-restore-";

// Removes the work folder on every way out of the scope, a throw included. The error code form is
// needed because an exception leaving a destructor would end the program.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Why the extracted folder is not a database we can put in place; empty when it is one.
std::string ExtractedProblem(const fs::path& folder) {
    const std::string version = storage::DetectDatabaseVersion(folder);
    // For versions other than the desktop format these names are the tables inside the single
    // database file, and the engine's check below gets them as such.
    std::vector<std::string> tables;
    try {
        tables = storage::VersionFiles(version);
    } catch (const vmx::Error& e) {
        return e.what();
    }
    if (!storage::IsDatabaseComplete(folder, version)) return app::TrF("strNoDatabaseInFolder", {folder.string()});
    // The desktop format has no engine file to open, so here the presence of its files is the
    // whole test.
    if (version == storage::kDesktopFormatVersion) return {};
    storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::ReadOnly);
    std::vector<std::string_view> names(tables.begin(), tables.end());
    const auto damage = storage::CheckTables(db, names);
    if (damage && !damage->empty()) return damage->front().table + ": " + damage->front().report;
    return {};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw vmx::Error(app::TrF("strArchiveUnableToOpenFile", {file.string()}));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void RestoreArchive(const fs::path& archive, const fs::path& target, app::ProgressSink* progress) {
    storage::Archive zip(progress);
    zip.Options().checkCrc = true;
    // Entries land directly in the work folder whatever path they carry, and that is where the
    // check and the loop over the other files look, without going into subfolders.
    zip.Options().extractWithPaths = false;
    zip.OpenArchive(archive);

    // Runs before this call's own folder is made, since both carry the same prefix.
    app::RemoveStaleWork(target, kRestoreWork, "");
    WorkFolder side{target / app::WorkName(kRestoreWork, "")};
    std::error_code ec;
    fs::create_directories(side.path, ec);
    if (ec) throw vmx::Error(app::TrF("strUnableCreateFolder", {side.path.string()}));
    zip.ExtractAll(side.path);
    zip.CloseArchive();

    if (const std::string problem = ExtractedProblem(side.path); !problem.empty()) {
        throw vmx::Error(app::TrF("strRestoreCheckFailed", {archive.string(), problem}));
    }
    const std::string version = storage::DetectDatabaseVersion(side.path);
    // The database through the engine (the target keeps its old content until the copy commits),
    // the other files each by a rename over the old one.
    storage::CopyVersionFiles(side.path, target, app::Tr("strRestoring"), version, progress);
    // These are already in place through CopyVersionFiles and must be skipped below: all files of
    // the desktop format, otherwise just the one database file.
    const std::vector<std::string> versionFiles =
        version == storage::kDesktopFormatVersion ? storage::VersionFiles(version) : std::vector<std::string>{storage::kDatabaseFileName};
    for (fs::directory_iterator it(side.path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (std::find(versionFiles.begin(), versionFiles.end(), name) != versionFiles.end()) continue;
        std::string why;
        if (!app::ReplaceFile(target / name, ReadAll(it->path()), &why)) throw vmx::Error(why);
    }
    // A failed step ends the loop just as the last entry does; only the error code tells the two
    // apart.
    if (ec) throw vmx::Error(app::TrF("strFolderUnreadable", {side.path.string()}));
}

// False means that the user was warned or said no. What RestoreArchive throws passes on to the
// caller.
bool RestoreWithChecks(const fs::path& archive, const fs::path& target, app::Prompter& prompter,
                       app::ProgressSink& progress) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) {
        prompter.ShowWarning("strRestoreNoFile", app::TrF("strRestoreNoFile", {archive.string()}));
        return false;
    }
    if (!fs::is_directory(target, ec)) {
        prompter.ShowWarning("strRestoreNoFolder", app::TrF("strRestoreNoFolder", {target.string()}));
        return false;
    }
    bool holdsData = false;
    // A folder whose version is not recognised counts as holding no complete database, so no
    // question is asked for it.
    try {
        holdsData = storage::IsDatabaseComplete(target, storage::DetectDatabaseVersion(target));
    } catch (const vmx::Error&) {
        holdsData = false;
    }
    if (holdsData) {
        const app::Button b = prompter.Ask({app::MessageKind::Warning, "strRestoreDataThere",
                                            app::TrF("strRestoreDataThere", {target.string()}),
                                            {app::Button::Ok, app::Button::Cancel}});
        if (b != app::Button::Ok) return false;
    }
    progress.SetCaption(app::Tr("strRestoring"));
    RestoreArchive(archive, target, &progress);
    return true;
}

}  // namespace vmx::maintenance
