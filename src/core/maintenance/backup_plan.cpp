/*
 * Moves backup plans between memory and the numbered keys of one settings section, and describes a
 * plan in one line of text. Loading and storing build their key names through the same helper, so
 * a plan stored as number n is found again under n. The stored count decides how many numbers are
 * read. Storing changes only the store object, and the file follows with the store's own save.
 */
#include "maintenance/backup_plan.h"

#include <algorithm>

#include "app/texts.h"
#include "base/oem_text.h"

namespace vmx::maintenance {

namespace {

constexpr std::string_view kSection = kBackupSection;

// Keys of plan n: their names are built per plan, so they live as long as the strings here.
struct PlanKeys {
    // PlanKeys(2) gives Method2, StartAt2 and so on, and Folders2_0 to Folders2_2 for the slots.
    // After a change to a pattern here, plans saved under the old names are no longer found.
    explicit PlanKeys(int n) {
        const std::string suffix = std::to_string(n);
        method = "Method" + suffix;
        startAt = "StartAt" + suffix;
        period = "Period" + suffix;
        atDifferent = "AtDifferentFolder" + suffix;
        different = "DifferentFolder" + suffix;
        for (int slot = 0; slot < kBackupSlots; ++slot) folders[slot] = "Folders" + suffix + "_" + std::to_string(slot);
        numberOfFiles = "NumberOfFiles" + suffix;
        overwrite = "Overwrite" + suffix;
    }
    app::IntKey Method() const { return {kSection, method, 0, 0, 3}; }
    app::FloatKey StartAt() const { return {kSection, startAt, 0}; }
    app::IntKey Period() const { return {kSection, period, 0}; }
    app::BoolKey AtDifferent() const { return {kSection, atDifferent, false}; }
    app::TextKey Different() const { return {kSection, different}; }
    app::BoolKey Folder(int slot) const { return {kSection, folders[static_cast<std::size_t>(slot)], false}; }
    app::IntKey NumberOfFiles() const { return {kSection, numberOfFiles, 5}; }
    app::BoolKey Overwrite() const { return {kSection, overwrite, false}; }

    std::string method, startAt, period, atDifferent, different, numberOfFiles, overwrite;
    std::array<std::string, kBackupSlots> folders;
};

constexpr app::IntKey kPlanCount{kSection, "PlanCount", 0, 0, 1000};

}  // namespace

// Method holds the number as it was set, so the range is tested before the cast: 3 gives
// EveryMonth, while -1 or 5 gives EveryStart.
BackupMethod BackupPlan::MethodKind() const {
    return Method >= 0 && Method <= static_cast<int>(BackupMethod::Manual) ? static_cast<BackupMethod>(Method) : BackupMethod::EveryStart;
}

std::vector<BackupPlan> LoadBackupPlans(const app::SettingsStore& store) {
    std::vector<BackupPlan> plans;
    const int count = store.Get(kPlanCount);
    // Plan numbers start at 1: a PlanCount of 2 reads the keys of plans 1 and 2, and 0 gives an
    // empty list.
    for (int n = 1; n <= count; ++n) {
        const PlanKeys k(n);
        BackupPlan p;
        p.Method = store.Get(k.Method());
        p.StartAt = store.Get(k.StartAt());
        p.Period = store.Get(k.Period());
        p.AtDifferentFolder = store.Get(k.AtDifferent());
        p.DifferentFolder = base::Utf8Left(store.Get(k.Different()), kDifferentFolderLength);
        for (int slot = 0; slot < kBackupSlots; ++slot) p.Folders[static_cast<std::size_t>(slot)] = store.Get(k.Folder(slot));
        p.NumberOfFiles = store.Get(k.NumberOfFiles());
        p.Overwrite = store.Get(k.Overwrite());
        plans.push_back(std::move(p));
    }
    return plans;
}

void StoreBackupPlans(app::SettingsStore& store, const std::vector<BackupPlan>& plans) {
    // Keys are set here, not removed. Going from three plans to two leaves the keys of plan 3
    // behind, and loading passes them by because it stops at PlanCount.
    store.Set(kPlanCount, static_cast<int>(plans.size()));
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PlanKeys k(static_cast<int>(i) + 1);
        const BackupPlan& p = plans[i];
        store.Set(k.Method(), p.Method);
        store.Set(k.StartAt(), p.StartAt);
        store.Set(k.Period(), p.Period);
        store.Set(k.AtDifferent(), p.AtDifferentFolder);
        // The same cut as in loading, so a longer path held in memory comes back shorter and the
        // two plans compare unequal.
        store.Set(k.Different(), base::Utf8Left(p.DifferentFolder, kDifferentFolderLength));
        for (int slot = 0; slot < kBackupSlots; ++slot) store.Set(k.Folder(slot), p.Folders[static_cast<std::size_t>(slot)]);
        store.Set(k.NumberOfFiles(), p.NumberOfFiles);
        store.Set(k.Overwrite(), p.Overwrite);
    }
}

std::string MethodName(BackupMethod method) {
    switch (method) {
        case BackupMethod::EveryStart: return app::Tr("strBackupEveryStart");
        case BackupMethod::EveryDay: return app::Tr("strBackupEveryDay");
        case BackupMethod::EveryWeek: return app::Tr("strBackupEveryWeek");
        case BackupMethod::EveryMonth: return app::Tr("strBackupEveryMonth");
        case BackupMethod::Manual: return app::Tr("strBackupManual");
    }
    return {};
}

// Method 1, slots 0 and 2, the different folder /backups, 5 files and overwrite give in English
// "every day: main database, additional database -> /backups (keep 5, overwrite)". Slot 1 has no
// database and is not looked at.
std::string PlanSummary(const BackupPlan& plan) {
    std::string databases;
    auto add = [&databases](std::string_view key) {
        if (!databases.empty()) databases += ", ";
        databases += app::Tr(key);
    };
    if (plan.Folders[0]) add("strBackupMainDb");
    if (plan.Folders[2]) add("strBackupAdditionalDb");
    if (databases.empty()) databases = app::Tr("strBackupNoDb");
    std::string text = MethodName(plan.MethodKind()) + ": " + databases;
    // A folder can stay stored while its switch is off, so both are tested before it is shown.
    if (plan.AtDifferentFolder && !plan.DifferentFolder.empty()) text += " -> " + plan.DifferentFolder;
    text += " (" + app::TrF("strBackupKeep", {std::to_string(plan.NumberOfFiles)});
    if (plan.Overwrite) text += ", " + app::Tr("strBackupOverwrite");
    text += ")";
    return text;
}

}  // namespace vmx::maintenance
