/*
 * Searches for instruments kind by kind, passes the result to a chooser and remembers the folders
 * picked for the folder kind. Probing writes straight into the result's record for each kind and
 * lists the kinds that answered. The choice is checked again after the chooser returns. The recent
 * folders are read once at construction, and each addition of a non-empty folder rewrites their
 * section in the file.
 */
#include "device/device_probe.h"

#include <algorithm>
#include <cstdlib>

#include "app/ini_file.h"
#include "app/settings.h"
#include "device/serial_link.h"

namespace vmx::device {

namespace {
constexpr const char* kDeviceFoldersSection = "DeviceFolders";
}

bool ProbeResult::Found(int kind) const {
    return std::find(found.begin(), found.end(), kind) != found.end();
}

ProbeOptions ProbeOptions::FromSettings(const app::ProgramSettings& settings) {
    ProbeOptions o;
    o.port = PortId::Number(settings.ComPort);
    o.baud = settings.BaudRate;
    o.searchMask = settings.SearchMask();
    return o;
}

ProbeResult ProbeDevices(ProbePurpose purpose, const ProbeOptions& options, const VolumeSource& volumes) {
    ProbeResult result;
    // Information stops at kind 11, which leaves out the folder and kind 13.
    const int last = purpose == ProbePurpose::Information ? DeviceKindT58K2 : DeviceKindLast;
    for (int kind = DeviceKindT58K; kind <= last; ++kind) {
        if (!DeviceKindEnabled(kind, options.searchMask)) continue;
        // A reference into the result: the probes below fill the record in place, which is why a
        // failed one has to be reset afterwards.
        DeviceInfoRecord& record = result.records[static_cast<std::size_t>(kind)];
        bool present = false;
        if (IsSerialKind(kind)) {
            // A probe is one short exchange: nothing to show and nothing to cancel.
            app::NullProgress quiet;
            const LinkResult code = options.readInfo ? options.readInfo(options.port, options.baud, record)
                                                     : ReadDeviceInfo(options.port, options.baud, record, quiet);
            // An exchange that succeeds but reports serial number 0 still counts as not found.
            present = code == LinkResult::Ok && record.found != 0 && record.SerialNumber() != 0;
        } else if (IsDriveKind(kind)) {
            present = DetectDriveDevice(kind, record, volumes) == 0;
        } else if (IsFolderKind(kind)) {
            present = purpose == ProbePurpose::Reading;
            if (present) record.found = 1;
        }
        if (present) {
            result.found.push_back(kind);
        } else {
            // Clears whatever a failed exchange may have written, so the record agrees with the
            // list of found kinds.
            record = DeviceInfoRecord{};
        }
    }
    return result;
}

DeviceChoice ChooseDevice(DeviceChooser& chooser, const std::vector<int>& kinds, bool automatic) {
    if (kinds.empty()) return {};
    DeviceChoice choice = chooser.ChooseDevice(kinds, automatic);
    // Only a kind that was offered counts; the folder kind needs its folder.
    if (std::find(kinds.begin(), kinds.end(), choice.kind) == kinds.end()) return {};
    // A folder kind without a path is turned into "nothing chosen", so callers need to test just
    // Chosen().
    if (IsFolderKind(choice.kind) && choice.folder.empty()) return {};
    return choice;
}

std::filesystem::path RecentDeviceFolders::DefaultFile() {
    // A variable that is set but empty is treated like an unset one and the next location is
    // tried.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        return std::filesystem::path(xdg) / "velmorix.ini";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config" / "velmorix.ini";
    return std::filesystem::temp_directory_path() / "velmorix.ini";
}

RecentDeviceFolders::RecentDeviceFolders(std::filesystem::path file) : file_(std::move(file)) {
    const app::IniFile ini(file_);
    for (std::size_t i = 0; i < kMaxFolders; ++i) {
        const std::string folder = ini.ReadString(kDeviceFoldersSection, "Folder" + std::to_string(i));
        // Gaps in the numbering are skipped, and of equal entries the first, newest one stays.
        if (!folder.empty() && std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
            folders_.push_back(folder);
    }
}

bool RecentDeviceFolders::Add(const std::string& folder) {
    if (folder.empty()) return true;
    // Removing before inserting moves a known folder to the top instead of listing it twice. With
    // ten entries, a new folder pushes out the last one.
    folders_.erase(std::remove(folders_.begin(), folders_.end(), folder), folders_.end());
    folders_.insert(folders_.begin(), folder);
    if (folders_.size() > kMaxFolders) folders_.resize(kMaxFolders);
    if (!file_.parent_path().empty()) {
        std::error_code ec;
        // An error here is not reported; the result of Save decides what the caller sees.
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    app::IniFile ini(file_);
    // The entries are numbered afresh from Folder0, so keys skipped while loading do not linger.
    ini.EraseSection(kDeviceFoldersSection);
    for (std::size_t i = 0; i < folders_.size(); ++i)
        ini.WriteString(kDeviceFoldersSection, "Folder" + std::to_string(i), folders_[i]);
    return ini.Save();
}

}  // namespace vmx::device
