#pragma once
// The database session of a run: the three database contexts, applying the database settings at
// start-up and after the settings change, the device-memory database rebuilt empty at every
// start, and the orderly close. Windows drive it; it shows nothing itself.
#include <filesystem>
#include <string_view>

#include "app/interaction.h"
#include "app/settings.h"
#include "storage/dm_data.h"

namespace vmx::storage {

struct ContextNames {
    std::string_view session;
    std::string_view alias;
};
// In the order the contexts are created.
inline constexpr ContextNames kMainContextNames{"Session_1", "VELMRX_DATA"};
inline constexpr ContextNames kAdditionalContextNames{"Session_3", "VELMRX_ANOTHER"};
inline constexpr ContextNames kDeviceMemoryContextNames{"Session_4", "VELMRX_TMP"};

// What applying the database settings leaves for the windows to do with the trees.
struct DatabaseSettingsResult {
    bool mainLoaded = false;        // the main database is open: show its tree; else empty the tree
    bool additionalLoaded = false;  // the same for the additional database
    bool addMainToRecent = false;   // the main folder belongs in the recent-folders list
    bool addAdditionalToRecent = false;
    // The folder holds a complete database of an older version: it is left closed until upgraded.
    bool mainNeedsUpgrade = false;
    bool additionalNeedsUpgrade = false;
};

class DatabaseSession {
public:
    DatabaseSession();
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    TdmData& Main() { return main_; }
    TdmData& Additional() { return additional_; }
    TdmData& DeviceMemory() { return deviceMemory_; }
    // By context index (0 main, 2 additional, 3 device memory); nullptr for any other.
    TdmData* Context(int index);

    app::ProgramSettings& Settings() { return settings_; }
    const app::BearingSettings& Bearing() const { return bearing_; }

    // Re-reads the settings (coefficients, bearing settings, `Settings`), applies the language,
    // then opens the main database on `DataFolder` and the additional one on `AnotherFolder`.
    // At the first start the main folder and an empty database in it are created without asking.
    // A missing folder is reported with OK/Cancel (Cancel: vmx::SilentCancel); equal main and
    // additional folders throw vmx::Error.
    DatabaseSettingsResult ApplyDatabaseSettings(app::Prompter& prompter);

    // Offers the upgrade of each database that `applied` found older than the current version,
    // main first: the upgrade question, its backup question, the upgrade. A declined or failed
    // upgrade is reported ("The database (%s) is not accessible!", after the failure itself) and
    // leaves that database closed. When anything was upgraded the settings are applied again and
    // their result returned; otherwise `applied`.
    DatabaseSettingsResult UpgradeOlderDatabases(const DatabaseSettingsResult& applied, app::Prompter& prompter,
                                                 app::ProgressSink& progress);

    // Closes the device-memory context, puts an empty database into this run's own folder under
    // "Temp" in the program home and opens it.
    void RebuildDeviceMemory(app::Prompter& prompter);

    // The start of a run without windows: applies the database settings (a failure is shown
    // through `prompter` and leaves the main database unusable), rebuilds the device memory,
    // writes IsFirstStart 0 and logs the start.
    DatabaseSettingsResult Start(app::Prompter& prompter);

    // The close: flushes every context, writes the bearing settings (a warning when the settings
    // file cannot be written; closing goes on) and closes the databases.
    void Shutdown(app::Prompter& prompter);
    // After the program's loop has ended.
    static void LogStopped();

private:
    struct OpenResult {
        bool loaded = false;
        bool addToRecent = false;
        bool needsUpgrade = false;
    };
    OpenResult OpenDatabase(TdmData& context, const std::string& folderText, const std::string& otherFolderText,
                            bool isMain, app::Prompter& prompter);

    TdmData main_;
    TdmData additional_;
    TdmData deviceMemory_;
    app::ProgramSettings settings_;
    app::BearingSettings bearing_;
};

}  // namespace vmx::storage
