#pragma once
// Listing the instrument files of a folder and its subfolders.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/interaction.h"
#include "device/instrument_files.h"

namespace vmx::device {

// The filters of a measurement read and of a route read: extensions each followed by a comma.
inline constexpr std::string_view kMeasurementFileFilter = ".alg,.fft,.tac,.irt,.bq8,.bal,.fld,";
inline constexpr std::string_view kRouteFileFilter = ".src,";

// Whether a file name's extension, followed by a comma, occurs in the filter. Letter case is
// ignored: drives of the instruments show names in upper case.
bool MatchesFilter(std::string_view fileName, std::string_view filter);

// Appends the matching files of `folder`, then of its subfolders, recursively (symbolic links to
// folders are not followed). Each folder's path is the status text of `progress`, when given,
// and a stop requested through it ends the scan. Returns the number of files in the list, or -1
// when there are none or the scan was stopped.
// Folders that could not be listed are added to `unreadable` when given.
int ScanFolder(const std::filesystem::path& folder, std::string_view filter, FileList& list,
               std::vector<std::string>* unreadable = nullptr, app::ProgressSink* progress = nullptr);

class FileCopies;

// The files a drive or folder read found, without their contents: a few dozen bytes a file
// (the folder is kept once, the name and the stamp per file), however large the files are.
// Placing reads each file when it gets to it: from a private copy when copies are kept, else
// from where it was found.
class FoundFiles {
public:
    // Remembers the file with its stamp as it is now (none when it cannot be looked at).
    void Add(const std::filesystem::path& file);
    std::size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    std::string Path(std::size_t i) const;
    // What the file placing reads was like when it was found (or copied).
    const std::optional<FileStamp>& Stamp(std::size_t i) const { return files_[i].stamp; }
    // Where placing reads the i-th file: its copy when copies are kept, else the file itself.
    std::filesystem::path Source(std::size_t i) const;
    bool HasCopies() const { return copies_ != nullptr; }
    // Copies every file into a new private folder under `parent` (see file_copies.h), so that
    // the files may go before they are placed. The room is checked first. Throws vmx::Error when
    // it is short or a copy cannot be written; returns false when `cancelled` said so between
    // two files; either way the list is emptied. A file that cannot be read gets no copy and
    // placing skips it, as it would skip the file.
    bool KeepCopies(const std::filesystem::path& parent, const std::function<bool()>& cancelled = {});
    // Empties the list; the copies go when no list holds them any more.
    void clear();

private:
    struct File {
        std::uint32_t folder = 0;
        std::string name;
        std::optional<FileStamp> stamp;
    };
    std::vector<std::string> folders_;
    std::vector<File> files_;
    std::shared_ptr<const FileCopies> copies_;
};

// The same scan, keeping what FoundFiles keeps.
int ScanFolder(const std::filesystem::path& folder, std::string_view filter, FoundFiles& found,
               std::vector<std::string>* unreadable = nullptr, app::ProgressSink* progress = nullptr);

}  // namespace vmx::device
