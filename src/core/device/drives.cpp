/*
 * Finds instruments that appear as mounted drives. The mount table gives the volumes, the by-label
 * links give their names, and the two are joined on the resolved device path. Detection then walks
 * the volumes in order and compares the label and the system-information file with the kind's
 * identifier. The first match fills the record with serial number, sizes and root path. File
 * system errors lead to a skipped entry or a shorter list rather than an exception where an error
 * code is passed.
 */
#include "device/drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/byte_order.h"
#include "base/oem_text.h"
#include "base/regular_file.h"
#include "device/device_kinds.h"

namespace vmx::device {
namespace fs = std::filesystem;

namespace {

// Returns -1 for anything that is not a hexadecimal digit; callers test for that before using the
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The start of a file: only the identifier and serial number are ever looked at.
std::optional<std::vector<std::uint8_t>> ReadStart(const fs::path& file) {
    std::vector<std::uint8_t> data;
    // ParseSysInfo uses the first 12 bytes, so the 4096-byte limit is ample. Any result but Ok
    // counts as having no contents.
    if (base::ReadRegularFile(file, 4096, data, true) != base::FileRead::Ok) return std::nullopt;
    return data;
}

// Device path -> label, through the by-label links.
std::vector<std::pair<fs::path, std::string>> Labels(const fs::path& folder) {
    std::vector<std::pair<fs::path, std::string>> labels;
    std::error_code ec;
    // A missing folder sets the error code and gives an empty list, so volumes simply have no
    // label.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        // The link is resolved to the real device node, the form in which Volumes compares it.
        // Links that cannot be resolved are left out.
        fs::path target = fs::canonical(it->path(), ec2);
        if (!ec2) labels.emplace_back(target, UnescapeLabelName(it->path().filename().string()));
    }
    return labels;
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Takes a backslash and three octal digits. The first digit stops at 3 so that the value
        // fits in a byte; anything else is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string UnescapeLabelName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
            HexDigit(name[i + 3]) >= 0) {
            // "\x20" gives 2 * 16 + 0 = 32, a blank.
            out += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::vector<Volume> MountedVolumes::Volumes() const {
    std::vector<Volume> volumes;
    std::ifstream in(mountTable_);
    if (!in) return volumes;
    const auto labels = Labels(labelFolder_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string source, mountPoint;
        // Fields are split at blanks first and unescaped afterwards; the other way round, a mount
        // point containing a blank would be cut in two.
        if (!(fields >> source >> mountPoint)) continue;
        source = UnescapeMountField(source);
        // Only block devices can be an instrument's storage.
        if (source.rfind("/dev/", 0) != 0) continue;
        Volume v;
        v.Root = UnescapeMountField(mountPoint);
        struct statvfs st {};
        if (::statvfs(v.Root.c_str(), &st) != 0) continue;
        // Block counts are in units of f_frsize. Widening before the multiplication keeps large
        // volumes from overflowing where the field types are narrower.
        v.SizeBytes = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
        // f_bavail is the space open to ordinary users, without the blocks reserved for the
        // superuser.
        v.FreeBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
        if (v.SizeBytes == 0) continue;
        std::error_code ec;
        // The mount source may itself be a link, so it is resolved before the comparison. If that
        // fails the volume stays in the list without a label.
        const fs::path device = fs::canonical(source, ec);
        if (!ec) {
            auto it = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == device; });
            if (it != labels.end()) v.Label = it->second;
        }
        volumes.push_back(std::move(v));
    }
    return volumes;
}

SysInfo ParseSysInfo(std::span<const std::uint8_t> contents) {
    // The zero padding lets the serial number be read at offset 8 whatever the file's length.
    std::uint8_t padded[12] = {};
    std::copy_n(contents.begin(), std::min<std::size_t>(contents.size(), sizeof padded), padded);
    SysInfo info;
    // Uses the real length, so the padding zeros of a short file do not become part of the
    // identifier.
    const std::size_t idLength = std::min<std::size_t>(contents.size(), 8);
    info.Identifier = base::Trim(std::string_view(reinterpret_cast<const char*>(padded), idLength));
    const auto endian =
        info.Identifier.find("QTL530") != std::string::npos ? base::Endian::Little : base::Endian::Big;
    // Serial bytes 00 00 01 02 read as 258 in big-endian order and as 33619968 in little-endian
    // order.
    info.Serial = base::GetU32(padded, 8, endian);
    return info;
}

std::optional<fs::path> FindSysInfoFile(const fs::path& root) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (base::EqualsIgnoreCase(it->path().filename().string(), kSysInfoName)) {
            std::error_code ec2;
            // A directory with this name does not end the search; the loop goes on to the next
            // entry.
            if (it->is_regular_file(ec2)) return it->path();
        }
    }
    return std::nullopt;
}

int DetectDriveDevice(int kind, DeviceInfoRecord& info, const VolumeSource& volumes) {
    info = DeviceInfoRecord{};
    if (!IsDriveKind(kind)) return kDeviceNotDetected;
    const std::string_view wanted = DeviceIdentifier(kind);
    for (const Volume& v : volumes.Volumes()) {
        if (v.SizeBytes == 0) continue;
        const std::string label = base::Trim(v.Label);
        std::optional<SysInfo> sys;
        if (auto file = FindSysInfoFile(v.Root)) {
            if (auto contents = ReadStart(*file)) sys = ParseSysInfo(*contents);
        }
        // The label may have other text around the identifier, while the file must match it
        // exactly. The identifier must not be empty, since an empty one would be found in any
        // label.
        const bool byLabel = label.find(wanted) != std::string::npos;
        const bool byFile = sys && sys->Identifier == wanted;
        if (!byLabel && !byFile) continue;
        // A volume recognised by its label alone is accepted with serial number 0.
        const std::uint32_t serial = sys ? sys->Serial : 0;
        // Stored lowest byte first in bytes 16 to 19: serial 258 gives 2, 1, 0, 0.
        for (std::size_t i = 0; i < 4; ++i) info.info[16 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
        if (kind == DeviceKindM356V2A || kind == DeviceKindM356V2B) info.info[30] = 2;
        // Kilobytes are capped at the 32-bit maximum, so a volume of 4 TiB or more does not wrap
        // to a small number.
        info.driveSizeKb = static_cast<std::uint32_t>(std::min<std::uint64_t>(v.SizeBytes / 1024, UINT32_MAX));
        info.driveFreeKb = static_cast<std::uint32_t>(std::min<std::uint64_t>(v.FreeBytes / 1024, UINT32_MAX));
        info.rootPath = v.Root.string();
        info.found = 1;
        return 0;
    }
    info = DeviceInfoRecord{};
    return kDeviceNotDetected;
}

int DetectDriveDevice(int kind, DeviceInfoRecord& info) { return DetectDriveDevice(kind, info, MountedVolumes()); }

}  // namespace vmx::device
