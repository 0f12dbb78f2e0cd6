/*
 * Runs backup plans over the database folders, writing one archive per folder and period and
 * trimming old ones. The start-up entry loads settings and plans, and the manual entry builds a
 * plan of its own; both end in the routine that handles one plan. For a selected slot whose folder
 * exists, it finds the target folder, lists the archives there, judges from their names whether
 * the current period is covered, and then makes, replaces or keeps. The period and retention rules
 * read nothing but file names, so renaming an archive changes what the next run does.
 */
#include "maintenance/backup.h"

#include <algorithm>
#include <system_error>

#include "app/texts.h"
#include "app/work_files.h"
#include "app/home.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "maintenance/archive_names.h"
#include "storage/archive.h"
#include "storage/dm_data.h"
#include "storage/vacuum.h"

namespace fs = std::filesystem;

namespace vmx::maintenance {

namespace {

constexpr int kPlanSteps = 1000;
constexpr const char* kSnapshotWork = "velmorix-backup-";

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool MakeFolder(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    // Asks whether the folder is there instead of using the call's result, which is also false
    // when the folder already existed.
    return IsFolder(p);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && base::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The archives of this database and method in `target`, by name (so oldest first).
std::vector<fs::path> ListArchives(const fs::path& target, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (StartsWithIgnoreCase(name, prefix) && name.size() > 2 &&
            base::EqualsIgnoreCase(std::string_view(name).substr(name.size() - 2), ".z")) {
            out.push_back(it->path());
        }
    }
    // The stamp has a fixed width and starts with the year, so among names with one prefix the
    // order by name is the order by time.
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return out;
}

void DeleteOldest(const std::vector<fs::path>& archives, long long count, BackupResult& result) {
    // A count of zero or less deletes nothing, and one beyond the list stops at its end. A file
    // that could not be removed is left out of the result.
    for (long long i = 0; i < count && i < static_cast<long long>(archives.size()); ++i) {
        std::error_code ec;
        if (fs::remove(archives[static_cast<std::size_t>(i)], ec)) result.deleted.push_back(archives[static_cast<std::size_t>(i)]);
    }
}

// Removes a work folder with what is in it when it goes out of scope.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

fs::path PlanTargetFolder(const BackupPlan& plan, const fs::path& backupFolder) {
    if (plan.AtDifferentFolder && !plan.DifferentFolder.empty() && MakeFolder(plan.DifferentFolder)) {
        return plan.DifferentFolder;
    }
    MakeFolder(backupFolder);
    return backupFolder;
}

void MakeBackupArchive(const fs::path& databaseFolder, const fs::path& archive, app::ProgressSink* progress) {
    const fs::path temp = app::Home::SystemTemp();
    app::RemoveStaleWork(temp, kSnapshotWork, "");
    // Set up before the folder is made and before the archive object, so the copy is removed when
    // an error is thrown too, but not until the archive object is gone.
    WorkFolder work{temp / app::WorkName(kSnapshotWork, "")};
    if (!MakeFolder(work.path)) throw vmx::Error(app::TrF("strUnableCreateFolder", {work.path.string()}));

    const std::string journal = std::string(storage::kDatabaseFileName) + "-journal";
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(databaseFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code: a file whose type cannot be read is passed over, while `ec` still
        // tells whether the listing itself broke off.
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (name == journal) continue;  // the snapshot holds every committed change
        if (name == storage::kDatabaseFileName) {
            const fs::path copy = work.path / name;
            storage::SnapshotDatabase(it->path(), copy);
            files.push_back(copy);
        } else {
            files.push_back(it->path());
        }
    }
    // Checked before the archive is created, so a listing that broke off midway does not become an
    // archive with files missing.
    if (ec) throw vmx::Error(app::TrF("strFolderUnreadable", {databaseFolder.string()}));

    storage::Archive zip(progress);
    zip.Options().level = 3;
    zip.Options().checkCrc = true;
    zip.Options().recurse = false;
    // The snapshot sits in the work folder and the other files in the database folder; names
    // without paths put them side by side in the archive.
    zip.Options().storePaths = false;
    zip.CreateArchive(archive);
    zip.AddFiles(files);  // written under a work name and renamed: a failure leaves no archive
    zip.CloseArchive();
}

BackupResult RunBackupPlan(const BackupFolders& folders, const BackupPlan& plan, const fs::path& backupFolder,
                           double now, app::ProgressSink& progress) {
    BackupResult result;
    const BackupMethod method = plan.MethodKind();
    int done = 0;
    for (int slot = 0; slot < kBackupSlots; ++slot) {
        // 1000 / 3 is 333, so the last slot takes 1000 - 666 = 334 and the plan ends on exactly
        // 1000.
        const int share = slot == kBackupSlots - 1 ? kPlanSteps - done : kPlanSteps / kBackupSlots;
        const fs::path& folder = folders[static_cast<std::size_t>(slot)];
        // A folder that does not exist (yet) holds no database to keep.
        if (plan.Folders[static_cast<std::size_t>(slot)] && !folder.empty() && IsFolder(folder)) {
            if (progress.StopRequested()) throw vmx::SilentCancel();
            const fs::path target = PlanTargetFolder(plan, backupFolder);
            // The prefix holds the folder name and the method letter, so a daily plan does not
            // count or delete the weekly archives of the same database.
            const std::vector<fs::path> archives = ListArchives(target, ArchivePrefix(folder, method));
            const auto current = std::find_if(archives.begin(), archives.end(), [&](const fs::path& a) {
                return SamePeriod(method, ArchiveTime(a.filename().string()), now);
            });
            const long long count = static_cast<long long>(archives.size());
            const fs::path fresh = target / ArchiveName(folder, method, now);
            if (current == archives.end()) {
                MakeBackupArchive(folder, fresh);
                result.made.push_back(fresh);
                // The list was read before the new archive was written, hence the + 1: with 5 to
                // keep and 5 found, 5 - 5 + 1 = 1 goes and 5 remain.
                DeleteOldest(archives, count - plan.NumberOfFiles + 1, result);
            } else if (plan.Overwrite) {
                std::error_code ec;
                fs::remove(*current, ec);
                MakeBackupArchive(folder, fresh);
                result.made.push_back(fresh);
                // The replaced archive is already in the count, so 5 found with 5 to keep deletes
                // none.
                DeleteOldest(archives, count - plan.NumberOfFiles, result);
            } else {
                DeleteOldest(archives, count - plan.NumberOfFiles, result);
            }
        }
        progress.Step(share);
        done += share;
    }
    return result;
}

BackupResult RunBackupPlans(const BackupFolders& folders, const std::vector<BackupPlan>& plans,
                            const fs::path& backupFolder, double now, app::ProgressSink& progress,
                            app::Prompter& prompter) {
    MakeFolder(backupFolder);
    progress.SetCaption(app::Tr("strBackuping"));
    progress.SetMaximum(static_cast<std::int64_t>(plans.size()) * kPlanSteps);
    progress.SetPosition(0);
    BackupResult all;
    for (const BackupPlan& plan : plans) {
        try {
            BackupResult one = RunBackupPlan(folders, plan, backupFolder, now, progress);
            all.made.insert(all.made.end(), one.made.begin(), one.made.end());
            all.deleted.insert(all.deleted.end(), one.deleted.begin(), one.deleted.end());
        } catch (const vmx::SilentCancel&) {
            // A cancel ends the whole run here, whereas the handler below reports one plan's
            // failure and lets the next plan start.
            throw;
        } catch (const std::exception& e) {
            app::Log(e.what());
            prompter.ShowFailure(e);
        }
    }
    return all;
}

BackupResult BackupAtStart(app::Prompter& prompter, app::ProgressSink& progress) {
    app::SettingsStore store;
    app::ProgramSettings settings = app::ProgramSettings::Defaults();
    settings.Load(store);
    const std::vector<BackupPlan> plans = LoadBackupPlans(store);
    // Without plans no backup folder is made and the progress stays as it was.
    if (plans.empty()) return {};
    return RunBackupPlans({fs::path(settings.DataFolder), fs::path(), fs::path(settings.AnotherFolder)}, plans,
                          settings.BackupFolder, base::NowDayCount(), progress, prompter);
}

BackupResult RunManualBackup(const BackupFolders& folders, const fs::path& folder, double now,
                             app::ProgressSink& progress) {
    BackupPlan plan;
    plan.Method = static_cast<int>(BackupMethod::Manual);
    plan.AtDifferentFolder = true;
    plan.DifferentFolder = folder.string();
    for (int slot = 0; slot < kBackupSlots; ++slot) plan.Folders[static_cast<std::size_t>(slot)] = !folders[static_cast<std::size_t>(slot)].empty();
    plan.NumberOfFiles = kKeepEveryArchive;
    // Manual archives are matched by the second, so a repeat within the same second finds the
    // first one and, without Overwrite, keeps it.
    plan.Overwrite = false;
    progress.SetCaption(app::Tr("strBackupingManual"));
    progress.SetMaximum(kPlanSteps);
    progress.SetPosition(0);
    return RunBackupPlan(folders, plan, folder, now, progress);
}

}  // namespace vmx::maintenance
