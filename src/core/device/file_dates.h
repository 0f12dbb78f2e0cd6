#pragma once
#include <filesystem>

namespace vmx::device {

// A file's modification time as a local day count; the current time when it has none.
double FileDate(const std::filesystem::path& file);

}  // namespace vmx::device
