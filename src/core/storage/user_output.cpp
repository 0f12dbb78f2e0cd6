/*
 * Refuses a name that belongs to a database, then leaves the writing to app::ReplaceFile and
 * passes its failure reason back.
 */
#include "storage/user_output.h"

#include "app/texts.h"
#include "app/work_files.h"
#include "storage/versions.h"

namespace vmx::storage {

std::optional<std::string> WriteUserOutput(const std::filesystem::path& file, std::string_view bytes) {
    if (IsDatabaseFile(file)) return app::Tr("strOutputIsDatabase");
    std::string why;
    if (!app::ReplaceFile(file, bytes, &why)) return why;
    return std::nullopt;
}

}  // namespace vmx::storage
