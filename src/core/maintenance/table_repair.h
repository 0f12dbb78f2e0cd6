#pragma once
// The "Test/Cure DB..." window's rules over tables of the oldest format: the messages it shows,
// the property labels of a table, and its progress bars.
#include <array>
#include <filesystem>
#include <string>

#include "storage/desktop_tables.h"

namespace vmx::maintenance {

// "Verification Successful. Table has no errors." ... "Verification unsuccessful." for any other.
std::string DesktopStatusMessage(storage::DesktopStatus status);
std::string DesktopStatusMessage(int status);

// The ten property labels, in the window's order: fields, record size, indexes, validities,
// references, restructure version, aux passwords, code page, block size, table level.
inline constexpr int kTablePropertyCount = 10;
std::array<std::string, kTablePropertyCount> TableProperties(const storage::DesktopTableInfo& info);

// The progress bar (0 header, 1 indexes, 2 data, 3 correction) of a phase code's top byte
// (bits 24 to 31: 0, 1, 2, 8); -1 for any other.
int ProgressBarOfPhase(std::uint32_t phaseCode);

// "Test": the check's message. "Correct": the rebuild, then "Rebuild was successful." or
// "Rebuild was not successful.".
std::string TestTable(const std::filesystem::path& file, const storage::DesktopProgress& progress = {});
std::string CorrectTable(const std::filesystem::path& file, const storage::DesktopProgress& progress = {});

}  // namespace vmx::maintenance
