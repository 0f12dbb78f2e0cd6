/*
 * Maps the kind numbers to display names, drive identifiers and an enabled or disabled answer.
 * Both name functions handle the suffixed kinds first and send the rest through one lookup in the
 * shared text table, after a range check. Nothing is cached, so a name follows whatever the table
 * returns at the time of the call.
 */
#include "device/device_kinds.h"

#include <array>
#include <string>

#include "app/settings.h"
#include "app/texts.h"

namespace vmx::device {
namespace {

// The shared table numbers its names 1..9 with 9 for the folder, while the folder is kind 12.
int TextNumber(int kind) { return kind == DeviceKindFolder ? 9 : kind; }

std::string NamedText(const char* prefix, int kind) {
    // Kind 12 asks for the prefix followed by 9. A key the table lacks yields an empty string.
    const std::string key = prefix + std::to_string(TextNumber(kind));
    auto& table = app::TextTable::Instance();
    return table.Has(key) ? table.Get(key) : std::string();
}

}  // namespace

bool IsSerialKind(int kind) { return kind == DeviceKindT58K || kind == DeviceKindT58K2; }
// Relies on the drive kinds being numbered without a gap from 2 to 10.
bool IsDriveKind(int kind) { return kind >= DeviceKindQtl520 && kind <= DeviceKindM356V2B; }
bool IsFolderKind(int kind) { return kind == DeviceKindFolder; }

std::string DeviceKindName(int kind) {
    // Kinds 9 to 11 must be caught here: passed on to the lookup, 9 would fetch the folder's name.
    // Kind 9 becomes the name of kind 5 plus "-2".
    switch (kind) {
        case DeviceKindM356V2A: return NamedText("StrDeviceName", DeviceKindM356A) + "-2";
        case DeviceKindM356V2B: return NamedText("StrDeviceName", DeviceKindM356B) + "-2";
        case DeviceKindT58K2: return NamedText("StrDeviceName", DeviceKindT58K) + "-2";
        default: break;
    }
    if (kind < DeviceKindT58K || kind > DeviceKindFolder) return {};
    return NamedText("StrDeviceName", kind);
}

std::string DeviceKindShortName(int kind) {
    switch (kind) {
        // The instruments show "-2-" for this one; kept as they show it.
        case DeviceKindM356V2A: return NamedText("StrDeviceShortName", DeviceKindM356A) + "-2-";
        case DeviceKindM356V2B: return NamedText("StrDeviceShortName", DeviceKindM356B) + "-2";
        case DeviceKindT58K2: return NamedText("StrDeviceShortName", DeviceKindT58K) + "-2";
        default: break;
    }
    if (kind < DeviceKindT58K || kind > DeviceKindFolder) return {};
    return NamedText("StrDeviceShortName", kind);
}

std::string_view DeviceIdentifier(int kind) {
    // Indexed by kind, so the order must match the constants. Kinds 11 and 12 lie past the end and
    // give an empty view.
    static constexpr std::array<std::string_view, 11> kIds = {
        "", "", "QTL-520", "T58K407B", "R4Q82___", "M356   A", "M356   B", "T58K407i", "QTL530", "M356V2 A", "M356V2 B"};
    if (kind < 0 || kind >= static_cast<int>(kIds.size())) return {};
    return kIds[static_cast<std::size_t>(kind)];
}

bool DeviceKindEnabled(int kind, bool useComPorts, bool useUsbPorts, bool useFolders) {
    return DeviceKindEnabled(kind, app::DeviceSearchMask(useComPorts, useUsbPorts, useFolders));
}

bool DeviceKindEnabled(int kind, int searchMask) {
    if (kind <= DeviceKindNone || kind > DeviceKindFolder) return false;
    // Kind 12 tests bit 12, value 4096. The range check above also keeps the shift count valid.
    return (searchMask >> kind) & 1;
}

}  // namespace vmx::device
