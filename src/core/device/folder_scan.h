#pragma once
// Listing the instrument files of a folder and its subfolders.
#include <filesystem>
#include <string_view>

#include <string>
#include <vector>

#include "device/instrument_files.h"

namespace vmx::device {

// The filters of a measurement read and of a route read: extensions each followed by a comma.
inline constexpr std::string_view kMeasurementFileFilter = ".alg,.fft,.tac,.irt,.bq8,.bal,.fld,";
inline constexpr std::string_view kRouteFileFilter = ".src,";

// Whether a file name's extension, followed by a comma, occurs in the filter. Letter case is
// ignored: drives of the instruments show names in upper case.
bool MatchesFilter(std::string_view fileName, std::string_view filter);

// Appends the matching files of `folder`, then of its subfolders, recursively (symbolic links to
// folders are not followed). Reports progress kind 6 with each folder's path and stops when the
// user cancels (see link_control.h). Returns the number of files in the list, or -1 when there
// are none or the scan was cancelled.
// Folders that could not be listed are added to `unreadable` when given.
int ScanFolder(const std::filesystem::path& folder, std::string_view filter, FileList& list,
               std::vector<std::string>* unreadable = nullptr);

}  // namespace vmx::device
