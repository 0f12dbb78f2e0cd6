#pragma once
// Restoring a database folder from a backup archive. The archive is extracted beside the target
// and checked (every file's CRC, a complete database of a known version, the engine's check)
// before anything of the target is replaced, so a damaged archive or a full disk leaves the
// target as it was.
#include <filesystem>

#include "app/interaction.h"

namespace vmx::maintenance {

// Extracts the archive into a side folder of `target`, checks it and only then puts its files into
// `target` (files of the same names replaced, others kept). The database file is replaced inside
// one write transaction of the target. Throws vmx::Error naming what failed; the target is then
// unchanged.
void RestoreArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    app::ProgressSink* progress = nullptr);

// The manager's "Execute" on the restore page: a missing archive or target folder is a warning
// that stops; a target holding a complete database is replaced only after OK to the warning.
// True when restored.
bool RestoreWithChecks(const std::filesystem::path& archive, const std::filesystem::path& target,
                       app::Prompter& prompter, app::ProgressSink& progress);

}  // namespace vmx::maintenance
