#pragma once
// Creating empty databases, upgrading older ones and copying a database's files.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/interaction.h"

namespace vmx::storage {

class TdmData;

inline constexpr const char* kEmptyDatabaseArchiveRu = "VelmorixDataRu.z";
inline constexpr const char* kEmptyDatabaseArchiveEn = "VelmorixDataEn.z";

// The empty-database archive of a language (2 English, any other value Russian), as found among
// the program's components.
std::filesystem::path EmptyDatabaseArchive(int language);

// Puts an empty database of the current version into `folder` (empty: the program home) from
// the archive of `language` and marks it new (Config "3.6", type 1, state 1). Unless `silent`,
// the user first confirms or changes the folder and is asked before an existing database is
// replaced. A missing or unreadable archive is reported through `prompter` and gives false.
// Whatever was in the folder is replaced only once the new database is fully extracted.
bool CreateEmptyDatabase(const std::filesystem::path& folder, int language, bool silent, app::Prompter& prompter,
                         app::ProgressSink* progress = nullptr);
// The same from a given archive file.
bool CreateEmptyDatabaseFrom(const std::filesystem::path& folder, const std::filesystem::path& archive, bool silent,
                             app::Prompter& prompter, app::ProgressSink* progress = nullptr);

// Upgrades the database in `folder` to the current version, asking through `prompter` (the
// upgrade itself, an optional backup and its folder). Rows are copied table by table by field
// name into a new database built in the system temporary folder; empty measurement names are
// filled. The old database is replaced only when the new one is complete and checked, and by a
// rename, so a failure or a crash at any point leaves either the old or the new database in the
// folder. True when the folder now holds a database of the current version; false when the user
// declined or the source is read-only (reported). No context may have the folder open.
// Throws vmx::Error (unknown version, unreadable table, desktop-format database) and
// vmx::SilentCancel (backup folder choice cancelled, progress cancelled).
bool UpgradeDatabase(const std::filesystem::path& folder, app::Prompter& prompter, app::ProgressSink& progress);

// The work folders of an upgrade: `base` + ".tmp" or ".old", then 1, 2, ... while a folder of that
// name exists.
std::filesystem::path UpgradeTempFolder();
std::filesystem::path UpgradeBackupFolder(const std::filesystem::path& databaseFolder);

// Copies the files of a version's database from `source` into `target` (created when missing,
// else vmx::Error "Unable to create folder [%s]"), one progress step per file. A file missing in
// the source is skipped. Each file is written beside its target and renamed over it, so the
// target keeps its old file until the new one is complete.
void CopyVersionFiles(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::string& caption, std::string_view version, app::ProgressSink* progress = nullptr);

// Copies the database open in `main` into a folder the user picks (starting at `start`, created
// when missing), asking before an existing database there is replaced. True when copied; the
// caller then reports "strDatabaseCopied".
bool CopyDatabaseTo(TdmData& main, const std::filesystem::path& start, app::Prompter& prompter,
                    app::ProgressSink* progress = nullptr);

}  // namespace vmx::storage
