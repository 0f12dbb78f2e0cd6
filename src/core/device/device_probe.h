#pragma once
// Finding the instruments before a read, a write or the information dialog, and letting the user
// pick one of them. Probing asks every kind the settings enable: serial kinds over the configured
// port, drive kinds among the mounted volumes, and the folder kind, which is present for reading
// whenever it is enabled. The pick goes through DeviceChooser, which the GUI implements with its
// "Device choice" dialog and the command line with its options.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/device_info.h"
#include "device/device_kinds.h"
#include "device/drives.h"
#include "device/link_control.h"
#include "device/port_id.h"

namespace vmx::app {
struct ProgramSettings;
}

namespace vmx::device {

enum class ProbePurpose { Reading, Writing, Information };

// One record per kind 0..13 (zeroed for kinds not found) and the kinds found, in kind order.
struct ProbeResult {
    std::array<DeviceInfoRecord, DeviceKindLast + 1> records{};
    std::vector<int> found;
    bool Found(int kind) const;
};

// What probing needs to know; the settings give all of it except the volumes.
struct ProbeOptions {
    PortId port;
    int baud = 9600;
    // Kinds that may be probed (bit k for kind k), as app::DeviceSearchMask builds it.
    int searchMask = 0;
    // Serial kinds are asked through this; ReadDeviceInfo when empty (tests bring their own).
    std::function<LinkResult(const PortId&, int, DeviceInfoRecord&)> readInfo;

    static ProbeOptions FromSettings(const app::ProgramSettings& settings);
};

// Probes every enabled kind 1..13 for the purpose. The folder kind counts as found for reading
// only; for the information dialog kinds 1..11 are asked. A failed probe leaves the kind's record
// zeroed and shows nothing.
ProbeResult ProbeDevices(ProbePurpose purpose, const ProbeOptions& options, const VolumeSource& volumes);

// The pick: a kind of the offered set, or -1 for none; for the folder kind also the folder.
struct DeviceChoice {
    int kind = -1;
    std::filesystem::path folder;
    bool Chosen() const { return kind >= 0; }
};

class DeviceChooser {
public:
    virtual ~DeviceChooser() = default;
    // `kinds` in kind order, never empty. `automatic`: with exactly one kind it is preselected
    // (the dialog is still shown).
    virtual DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool automatic) = 0;
};

// Asks the chooser unless there is nothing to choose from (then -1 without asking).
DeviceChoice ChooseDevice(DeviceChooser& chooser, const std::vector<int>& kinds, bool automatic);

// The folders chosen recently for the folder kind, newest first, kept in section [DeviceFolders]
// of their own ini file (not the program's settings file).
class RecentDeviceFolders {
public:
    static constexpr std::size_t kMaxFolders = 10;
    // The per-user configuration folder's "velmorix.ini" ($XDG_CONFIG_HOME, else ~/.config).
    static std::filesystem::path DefaultFile();

    explicit RecentDeviceFolders(std::filesystem::path file = DefaultFile());
    const std::vector<std::string>& Folders() const { return folders_; }
    // Puts the folder at the top (removing an earlier entry of it) and writes the file; false
    // when the file cannot be written (the list is changed anyway).
    bool Add(const std::string& folder);

private:
    std::filesystem::path file_;
    std::vector<std::string> folders_;
};

}  // namespace vmx::device
