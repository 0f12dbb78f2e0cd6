#pragma once
// Backup plans as the settings file keeps them (section `Backup`), for the start-up backups, the
// backup manager and the settings dialog's "Backup" page alike.
#include <array>
#include <string>
#include <vector>

#include "app/settings_store.h"

namespace vmx::maintenance {

inline constexpr const char* kBackupSection = "Backup";

// How often a plan makes an archive; Manual is the manager window's own run.
enum class BackupMethod { EveryStart = 0, EveryDay = 1, EveryWeek = 2, EveryMonth = 3, Manual = 4 };

// The database slots a plan can back up: the main database, one without a database (its folder
// is always empty) and the additional database.
inline constexpr int kBackupSlots = 3;

// Member names are the key names of the file (each followed by the plan's number).
struct BackupPlan {
    int Method = 0;
    double StartAt = 0;  // kept with the plan, not used when running it
    int Period = 0;      // the same
    bool AtDifferentFolder = false;
    std::string DifferentFolder;  // up to 150 characters
    std::array<bool, kBackupSlots> Folders{};
    int NumberOfFiles = 5;
    bool Overwrite = false;

    BackupMethod MethodKind() const;
    bool operator==(const BackupPlan&) const = default;
};

inline constexpr std::size_t kDifferentFolderLength = 150;
// The count the manual backup keeps: in effect every archive.
inline constexpr int kKeepEveryArchive = 0x3FFFFFFF;

// Plans 1 .. PlanCount of section `Backup`; a missing key keeps its default.
std::vector<BackupPlan> LoadBackupPlans(const app::SettingsStore& store);
// Sets PlanCount and every key of every plan (saved by the store's Save).
void StoreBackupPlans(app::SettingsStore& store, const std::vector<BackupPlan>& plans);

// The method's name as the settings page lists it ("every day"), in the active language.
std::string MethodName(BackupMethod method);
// One line describing a plan: "every day: main, additional -> /backups (keep 5, overwrite)".
std::string PlanSummary(const BackupPlan& plan);

}  // namespace vmx::maintenance
