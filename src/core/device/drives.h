#pragma once
// Instruments whose storage shows up as a drive: the mounted volumes of the system (behind an
// interface, so that tests bring their own), the system-information file in a volume's root and
// the detection of a device kind among the volumes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/device_info.h"

namespace vmx::device {

inline constexpr int kDeviceNotDetected = -8;
inline constexpr const char* kSysInfoName = "sysinfo.sys";

struct Volume {
    std::filesystem::path Root;  // where its files are reached (the mount point)
    std::string Label;           // "" when it has none
    std::uint64_t SizeBytes = 0;
    std::uint64_t FreeBytes = 0;
};

class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // The volumes in the order detection tries them.
    virtual std::vector<Volume> Volumes() const = 0;
};

// The system's mounted block-device volumes: the mount table, labels from the by-label links,
// sizes from the file system. Volumes without a size are left out.
class MountedVolumes final : public VolumeSource {
public:
    explicit MountedVolumes(std::filesystem::path mountTable = "/proc/self/mounts",
                            std::filesystem::path labelFolder = "/dev/disk/by-label")
        : mountTable_(std::move(mountTable)), labelFolder_(std::move(labelFolder)) {}
    std::vector<Volume> Volumes() const override;

private:
    std::filesystem::path mountTable_;
    std::filesystem::path labelFolder_;
};

// A fixed list (tests, and callers that already know their volumes).
class VolumeList final : public VolumeSource {
public:
    explicit VolumeList(std::vector<Volume> volumes) : volumes_(std::move(volumes)) {}
    std::vector<Volume> Volumes() const override { return volumes_; }

private:
    std::vector<Volume> volumes_;
};

// Decodes the escapes of mount-table fields ("\040") and of label link names ("\x20").
std::string UnescapeMountField(std::string_view field);
std::string UnescapeLabelName(std::string_view name);

struct SysInfo {
    std::string Identifier;  // the first 8 characters, trimmed
    std::uint32_t Serial = 0;
};
// The contents of a system-information file: the serial number is big-endian except for
// instruments whose identifier contains "QTL530". A file shorter than 12 bytes reads the
// missing bytes as 0.
SysInfo ParseSysInfo(std::span<const std::uint8_t> contents);
// `sysinfo.sys` in the root of a volume, its name in any letter case.
std::optional<std::filesystem::path> FindSysInfoFile(const std::filesystem::path& root);

// Looks for a drive device of kind 2..10: the first volume whose label contains the kind's
// identifier or whose system-information file names it. Returns 0 with `info` filled, or
// kDeviceNotDetected with `info` cleared.
int DetectDriveDevice(int kind, DeviceInfoRecord& info, const VolumeSource& volumes);
int DetectDriveDevice(int kind, DeviceInfoRecord& info);  // the mounted volumes

}  // namespace vmx::device
