/*
 * Holds the program's three databases (main, additional and device memory) and takes them from
 * settings to open tables and back. Start applies the settings, which opens the first two through
 * OpenDatabase, then rebuilds the third and clears the first-start mark. An older database is only
 * reported; UpgradeOlderDatabases takes that report, upgrades and applies the settings again. The
 * loaded settings are shared by all these steps, so they must be read before any folder is opened.
 */
#include "storage/session.h"

#include <system_error>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/log.h"
#include "app/texts.h"
#include "app/work_files.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "records/coefficients.h"
#include "storage/upgrade.h"
#include "storage/versions.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

// A folder setting as a path: relative folders are taken under the program home.
fs::path FolderOf(const std::string& text) {
    // Gives one spelling per folder, since OpenDatabase compares paths. Under a home of /opt/vmx,
    // "data/" becomes /opt/vmx/data/ and then loses its trailing separator; a root keeps its own.
    // Empty text yields the home folder itself.
    fs::path p(text);
    if (p.is_relative()) p = app::Home::Dir() / p;
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

bool IsBlank(const std::string& text) { return base::Trim(text).empty(); }

bool FolderExists(const fs::path& p) {
    // The error_code form does not throw: a folder that cannot be examined counts as missing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Completeness is measured against the version found in the folder, so an older database can pass
// and go on to the upgrade check.
bool HoldsCompleteDatabase(const fs::path& folder) {
    return IsDatabaseComplete(folder, DetectDatabaseVersion(folder));
}

}  // namespace

DatabaseSession::DatabaseSession()
    : main_(std::string(kMainContextNames.session), std::string(kMainContextNames.alias)),
      additional_(std::string(kAdditionalContextNames.session), std::string(kAdditionalContextNames.alias)),
      deviceMemory_(std::string(kDeviceMemoryContextNames.session), std::string(kDeviceMemoryContextNames.alias)),
      settings_(app::ProgramSettings::Defaults()) {}

// The pointer refers to a member of the session and must not outlive it; an unknown index gives
// nullptr.
TdmData* DatabaseSession::Context(int index) {
    switch (index) {
        case kMainContext: return &main_;
        case kAdditionalContext: return &additional_;
        case kDeviceMemoryContext: return &deviceMemory_;
        default: return nullptr;
    }
}

// Leaves by exception when the user cancels or both settings name one folder. Every other way out
// returns a result, with `loaded` set only after the tables were checked to be open.
DatabaseSession::OpenResult DatabaseSession::OpenDatabase(TdmData& context, const std::string& folderText,
                                                          const std::string& otherFolderText, bool isMain,
                                                          app::Prompter& prompter) {
    OpenResult result;
    if (!isMain && IsBlank(folderText)) {
        // Must come before FolderOf, which would turn empty text into the program home.
        context.SetFolder({});  // no additional database
        return result;
    }
    const fs::path folder = FolderOf(folderText);
    const bool firstStart = settings_.IsFirstStart == 1;

    if (firstStart) {
        std::error_code ec;
        fs::create_directories(folder, ec);  // a folder that cannot be made shows up as no database
    } else if (!FolderExists(folder)) {
        const app::Button answer = prompter.Ask({app::MessageKind::Warning,
                                                 "strFolderNotExists",
                                                 app::TrF("strFolderNotExists", {folderText}),
                                                 {app::Button::Ok, app::Button::Cancel}});
        // Ok means going on with the missing folder; Cancel ends the whole run of
        // ApplyDatabaseSettings, not just this database.
        if (answer != app::Button::Ok) throw vmx::SilentCancel();
    }

    // An unchanged folder is not set again. The clash is tested on resolved paths, ignoring case,
    // so "data" and "DATA/" collide; the exception comes before SetFolder, and the context keeps
    // its former folder.
    if (folder != context.Folder()) {
        if (!IsBlank(otherFolderText) &&
            base::EqualsIgnoreCase(folder.string(), FolderOf(otherFolderText).string())) {
            throw vmx::Error(app::Tr("strFoldersMustDiffer"));
        }
        context.SetFolder(folder);
        // An empty database is made only for the main context on a first start, and never over a
        // complete one. The folder is tested again because creating it may have failed above.
        if (isMain && !context.AllTablesOpen() && firstStart && FolderExists(folder) &&
            !HoldsCompleteDatabase(folder)) {
            CreateEmptyDatabase(folder, settings_.ActiveLanguage, true, prompter);
        }
    }

    if (!HoldsCompleteDatabase(folder)) return result;  // the tree is emptied
    // An older database lacks tables of this version: opening it would only fail table by table.
    if (NeedsUpgrade(folder, isMain ? kMainContext : kAdditionalContext)) {
        result.needsUpgrade = true;
        return result;
    }
    // Tables already open stay as they are, so applying the settings again is harmless to them;
    // the opened mark is written only once all tables are open.
    if (!context.AllTablesOpen()) {
        context.OpenAllTables(prompter);
        if (context.AllTablesOpen()) MarkOpenedState(folder);
    }
    result.loaded = context.AllTablesOpen();
    result.addToRecent = result.loaded && !IsBlank(folderText);
    return result;
}

// The language is set before the databases are opened so that questions and errors appear in it.
// Main comes first: an exception there leaves the additional database untouched.
DatabaseSettingsResult DatabaseSession::ApplyDatabaseSettings(app::Prompter& prompter) {
    {
        app::IniFile ini(app::Home::IniFile());
        records::ActiveCoefficients().Load(ini);
        ini.Save();  // missing coefficient groups are written with their defaults; failing is harmless
    }
    bearing_.Load();
    settings_.Load();
    app::TextTable::Instance().SetLanguage(app::LanguageFromSetting(settings_.ActiveLanguage));
    main_.SetBearingSettings(bearing_);

    DatabaseSettingsResult result;
    const OpenResult mainResult = OpenDatabase(main_, settings_.DataFolder, settings_.AnotherFolder, true, prompter);
    result.mainLoaded = mainResult.loaded;
    result.addMainToRecent = mainResult.addToRecent;
    result.mainNeedsUpgrade = mainResult.needsUpgrade;
    const OpenResult additionalResult =
        OpenDatabase(additional_, settings_.AnotherFolder, settings_.DataFolder, false, prompter);
    result.additionalLoaded = additionalResult.loaded;
    result.addAdditionalToRecent = additionalResult.addToRecent;
    result.additionalNeedsUpgrade = additionalResult.needsUpgrade;
    return result;
}

// Each database is handled by itself, so a failure of one does not stop the other. A cancelled
// upgrade also leaves `done` false and ends in the warning.
DatabaseSettingsResult DatabaseSession::UpgradeOlderDatabases(const DatabaseSettingsResult& applied,
                                                              app::Prompter& prompter, app::ProgressSink& progress) {
    const std::pair<TdmData*, bool> older[] = {{&main_, applied.mainNeedsUpgrade},
                                               {&additional_, applied.additionalNeedsUpgrade}};
    bool upgraded = false;
    for (auto [context, needs] : older) {
        if (!needs) continue;
        const fs::path folder = context->Folder();
        bool done = false;
        try {
            context->CloseAll();  // the upgrade replaces the database file
            done = UpgradeDatabase(folder, prompter, progress);
        } catch (const vmx::SilentCancel&) {
        } catch (const vmx::Error& e) {
            prompter.ShowError(e.what());
        }
        if (done) {
            upgraded = true;
        } else {
            prompter.ShowWarning("strDbNotAccessible", app::TrF("strDbNotAccessible", {folder.string()}));
        }
    }
    // Applying again opens what was upgraded and refreshes the result for both databases; without
    // any success the caller's result is returned unchanged.
    return upgraded ? ApplyDatabaseSettings(prompter) : applied;
}

void DatabaseSession::RebuildDeviceMemory(app::Prompter& prompter) {
    deviceMemory_.CloseAll();
    // A folder of this run's own: a second copy of the program must not empty the first one's.
    const fs::path folder = app::DeviceMemoryFolder();
    // On either failure the device memory simply stays closed; an empty path is never passed on to
    // be created.
    if (folder.empty() || !CreateEmptyDatabase(folder, settings_.ActiveLanguage, true, prompter)) return;
    deviceMemory_.SetFolder(folder);
    deviceMemory_.OpenAllTables(prompter);
}

// Two separate try blocks, so the device memory is rebuilt even when the databases could not be
// opened.
DatabaseSettingsResult DatabaseSession::Start(app::Prompter& prompter) {
    DatabaseSettingsResult result;
    try {
        result = ApplyDatabaseSettings(prompter);
    } catch (const vmx::SilentCancel&) {
    } catch (const vmx::Error& e) {
        prompter.ShowError(e.what());
    }
    try {
        RebuildDeviceMemory(prompter);
    } catch (const vmx::SilentCancel&) {
    } catch (const vmx::Error& e) {
        prompter.ShowError(e.what());
    }
    // Cleared only now because OpenDatabase reads the mark to decide on creating the folder and
    // the empty database.
    if (settings_.IsFirstStart != 0) {
        settings_.IsFirstStart = 0;
        settings_.Save();
    }
    app::Log(app::kLogStarted);
    return result;
}

// Pending data is flushed before anything closes, and unsaved bearing settings only cause a
// warning, so the three contexts are still closed.
void DatabaseSession::Shutdown(app::Prompter& prompter) {
    TdmData::FlushAll();
    if (!bearing_.Save()) prompter.ShowWarning("strSettingsNotSaved", app::Tr("strSettingsNotSaved"));
    main_.CloseAll();
    additional_.CloseAll();
    deviceMemory_.CloseAll();
}

void DatabaseSession::LogStopped() { app::Log(app::kLogStopped); }

}  // namespace vmx::storage
