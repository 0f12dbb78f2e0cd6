#pragma once
// Files the user names for an output (a PDF report, a chart picture, an export): written whole or
// not at all, and never over a file of a database.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vmx::storage {

// Replaces `file` with `bytes` (see app::ReplaceFile). The reason when nothing was written:
// the name is a file of a database, a folder or read-only, or the system's error.
std::optional<std::string> WriteUserOutput(const std::filesystem::path& file, std::string_view bytes);

}  // namespace vmx::storage
