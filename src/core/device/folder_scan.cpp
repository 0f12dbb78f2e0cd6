#include "device/folder_scan.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

#include "device/link_control.h"

namespace vmx::device {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// False when cancelled.
bool ScanOne(const fs::path& folder, const std::string& filter, FileList& list, std::vector<std::string>* unreadable) {
    std::atomic<bool> cancelled{false};
    CancelTarget target(cancelled);
    ReportProgress(folder.string(), kProgressFolderScan, 0, 0);

    std::vector<fs::path> files, folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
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
        PumpMessages();
        if (cancelled) return false;
        if (MatchesFilter(file.filename().string(), filter)) list.push_back(FileListEntry{file.string(), {}, {}});
    }
    for (const auto& sub : folders) {
        PumpMessages();
        if (cancelled) return false;
        if (!ScanOne(sub, filter, list, unreadable)) return false;
    }
    return true;
}

}  // namespace

bool MatchesFilter(std::string_view fileName, std::string_view filter) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == fileName.size()) return false;
    const std::string key = Lower(fileName.substr(dot)) + ",";
    return Lower(filter).find(key) != std::string::npos;
}

int ScanFolder(const fs::path& folder, std::string_view filter, FileList& list, std::vector<std::string>* unreadable) {
    if (!ScanOne(folder, std::string(filter), list, unreadable)) return -1;
    return list.empty() ? -1 : static_cast<int>(std::min<std::size_t>(list.size(), INT32_MAX));
}

}  // namespace vmx::device
