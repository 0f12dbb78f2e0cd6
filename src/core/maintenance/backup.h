#pragma once
// Backups of database folders into archives: by plan at start-up and by hand. The database file
// is archived from a consistent copy taken inside one read transaction, so a backup made while
// the database is open (or written by another program) always holds a whole database.
#include <array>
#include <filesystem>
#include <vector>

#include "app/interaction.h"
#include "maintenance/backup_plan.h"

namespace vmx::maintenance {

// The folders of the three slots (slot 1 is always empty); an empty folder is skipped.
using BackupFolders = std::array<std::filesystem::path, kBackupSlots>;

struct BackupResult {
    std::vector<std::filesystem::path> made;     // archives written, in order
    std::vector<std::filesystem::path> deleted;  // archives removed by the retention rule
};

// The folder a plan writes to: its different folder when set and it exists or can be created,
// else `backupFolder` (created when missing).
std::filesystem::path PlanTargetFolder(const BackupPlan& plan, const std::filesystem::path& backupFolder);

// Archives every file directly in `databaseFolder` into the new archive `archive` at maximum
// compression, without paths. The database file goes in as a snapshot; its journal stays out.
// Throws vmx::Error (archive errors) or DbError; nothing is left under the archive's name then.
void MakeBackupArchive(const std::filesystem::path& databaseFolder, const std::filesystem::path& archive,
                       app::ProgressSink* progress = nullptr);

// One plan for the slots it selects, at the moment `now` (a day count): makes the archive of the
// current period unless one exists (or replaces it with Overwrite) and deletes the oldest ones
// beyond NumberOfFiles. Progress advances 1000 over the plan, a third per slot. An archive error
// abandons the plan and propagates; archives already written stay.
BackupResult RunBackupPlan(const BackupFolders& folders, const BackupPlan& plan,
                           const std::filesystem::path& backupFolder, double now, app::ProgressSink& progress);
// Every plan in order, the backup folder created first. A failing plan is reported through
// `prompter` and the next one runs.
BackupResult RunBackupPlans(const BackupFolders& folders, const std::vector<BackupPlan>& plans,
                            const std::filesystem::path& backupFolder, double now, app::ProgressSink& progress,
                            app::Prompter& prompter);

// The backups of a program start, before the databases are opened: the plans of the settings
// file on its main and additional database folders, into its backup folder (created when
// missing), with the caption "Backuping...".
BackupResult BackupAtStart(app::Prompter& prompter, app::ProgressSink& progress);

// The manager's manual backup: one plan with method "manual" into `folder`, never deleting.
BackupResult RunManualBackup(const BackupFolders& folders, const std::filesystem::path& folder, double now,
                             app::ProgressSink& progress);

}  // namespace vmx::maintenance
