#pragma once
// The kinds of device the program reaches: the serial analysers, the instruments whose storage
// shows up as a drive, and a folder the user picks.
#include <string>
#include <string_view>

namespace vmx::device {

inline constexpr int DeviceKindNone = 0;
inline constexpr int DeviceKindT58K = 1;
inline constexpr int DeviceKindQtl520 = 2;
inline constexpr int DeviceKind407B = 3;
inline constexpr int DeviceKindR4Q82 = 4;
inline constexpr int DeviceKindM356A = 5;
inline constexpr int DeviceKindM356B = 6;
inline constexpr int DeviceKind407Bi = 7;
inline constexpr int DeviceKindQtl530 = 8;
inline constexpr int DeviceKindM356V2A = 9;
inline constexpr int DeviceKindM356V2B = 10;
inline constexpr int DeviceKindT58K2 = 11;
inline constexpr int DeviceKindFolder = 12;
inline constexpr int DeviceKindLast = 13;

bool IsSerialKind(int kind);  // 1, 11
bool IsDriveKind(int kind);   // 2..10
bool IsFolderKind(int kind);  // 12

// Display names in the active language; kinds 9 to 11 are the names of kinds 5, 6 and 1 with a
// suffix. Kinds without a name give "".
std::string DeviceKindName(int kind);
std::string DeviceKindShortName(int kind);

// What a drive's label or system-information file is compared with ("" for kinds without one).
// Drive kinds have 8 characters, blanks and underscores included, except "QTL-520" and "QTL530".
std::string_view DeviceIdentifier(int kind);

// Whether the settings offer a kind: serial kinds with `UseCOMPorts`, drive kinds with
// `UseUSBPorts`, the folder with `UseFolders`.
bool DeviceKindEnabled(int kind, bool useComPorts, bool useUsbPorts, bool useFolders);
// The same through the search mask of the settings (bit k enables kind k).
bool DeviceKindEnabled(int kind, int searchMask);

}  // namespace vmx::device
