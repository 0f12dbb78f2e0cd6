/*
 * Walks a folder tree and hands each file whose extension passes the filter to a callback, which
 * fills either a plain file list or the compact FoundFiles. The walk takes a folder's own files
 * before it enters the subfolders, and FoundFiles relies on that to store a folder's path once.
 * FoundFiles can then copy its files to a private folder, after which placing reads the copies in
 * place of the originals.
 */
#include "device/folder_scan.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <vector>

#include "device/file_copies.h"
#include "device/file_loader.h"

namespace vmx::device {
namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// through as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

using OnFile = std::function<void(const fs::path&)>;

// False when cancelled.
bool ScanOne(const fs::path& folder, const std::string& filter, const OnFile& onFile,
             std::vector<std::string>* unreadable, app::ProgressSink* progress) {
    const auto stopped = [progress] { return progress != nullptr && progress->StopRequested(); };
    if (progress != nullptr) progress->SetStatusText(folder.string());

    std::vector<fs::path> files, folders;
    std::error_code ec;
    // A failed increment sets ec and ends the loop. The entries read up to then are still handled
    // below, while the folder is reported as unreadable.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        // The status of the link itself, not of its target: a link to a folder lands among the
        // files, so the recursion cannot run in circles through links.
        const auto status = it->symlink_status(ec2);
        if (ec2) continue;
        if (fs::is_directory(status)) folders.push_back(it->path());
        else files.push_back(it->path());
    }
    if (ec && unreadable != nullptr) unreadable->push_back(folder.string());
    // Directory order differs between file systems; name order keeps reads repeatable.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    for (const auto& file : files) {
        if (stopped()) return false;
        if (MatchesFilter(file.filename().string(), filter)) onFile(file);
    }
    for (const auto& sub : folders) {
        if (stopped()) return false;
        if (!ScanOne(sub, filter, onFile, unreadable, progress)) return false;
    }
    return true;
}

}  // namespace

// The comma closes the extension so that a mere beginning does not match: "A.FFT" gives ".fft,"
// and is found, "a.ff" gives ".ff," and is not. A name without a dot or ending in one is refused.
bool MatchesFilter(std::string_view fileName, std::string_view filter) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == fileName.size()) return false;
    const std::string key = Lower(fileName.substr(dot)) + ",";
    return Lower(filter).find(key) != std::string::npos;
}

int ScanFolder(const fs::path& folder, std::string_view filter, FileList& list, std::vector<std::string>* unreadable,
               app::ProgressSink* progress) {
    const OnFile add = [&list](const fs::path& file) { list.push_back(FileListEntry{file.string(), {}, {}}); };
    // A stopped scan returns -1 but leaves the entries added so far in the list.
    if (!ScanOne(folder, std::string(filter), add, unreadable, progress)) return -1;
    return list.empty() ? -1 : static_cast<int>(std::min<std::size_t>(list.size(), INT32_MAX));
}

int ScanFolder(const fs::path& folder, std::string_view filter, FoundFiles& found,
               std::vector<std::string>* unreadable, app::ProgressSink* progress) {
    const OnFile add = [&found](const fs::path& file) { found.Add(file); };
    if (!ScanOne(folder, std::string(filter), add, unreadable, progress)) return -1;
    return found.empty() ? -1 : static_cast<int>(std::min<std::size_t>(found.size(), INT32_MAX));
}

void FoundFiles::Add(const fs::path& file) {
    // The scan hands over a folder's files one after another: only a new folder is stored.
    const std::string folder = file.parent_path().string();
    if (folders_.empty() || folders_.back() != folder) folders_.push_back(folder);
    files_.push_back(File{static_cast<std::uint32_t>(folders_.size() - 1), file.filename().string(), StampOf(file)});
}

std::string FoundFiles::Path(std::size_t i) const {
    const File& f = files_[i];
    return (fs::path(folders_[f.folder]) / f.name).string();
}

fs::path FoundFiles::Source(std::size_t i) const { return copies_ ? copies_->PathOf(i) : fs::path(Path(i)); }

// The new copies stay in a local pointer until the last file is done, so the list refers to a
// complete set or to none.
bool FoundFiles::KeepCopies(const fs::path& parent, const std::function<bool()>& cancelled) {
    copies_.reset();  // earlier copies make room first
    try {
        const auto copies = std::make_shared<const FileCopies>(parent);
        std::uint64_t room = 0;
        // A file without a stamp counts as size 0 in the room asked for.
        for (const File& f : files_) room += RoomFor(f.stamp ? f.stamp->size : 0);
        copies->RequireRoom(room);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (cancelled && cancelled()) {
                clear();
                return false;
            }
            // The stamp taken at the scan gives way to the one from copying, because placing will
            // read the copy.
            files_[i].stamp = copies->Copy(i, Path(i));
        }
        copies_ = copies;
        return true;
    } catch (...) {
        clear();
        throw;
    }
}

void FoundFiles::clear() {
    copies_.reset();
    folders_.clear();
    folders_.shrink_to_fit();
    files_.clear();
    files_.shrink_to_fit();
}

}  // namespace vmx::device
