#pragma once
// Which serial port an operation talks to: one of the numbered ports 1 to 4, whose device path
// comes from the settings, or a device path given directly (any tty, pseudo-terminals included).
#include <string>

namespace vmx::app {
class IniFile;
}

namespace vmx::device {

inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 4;

// "/dev/ttyS<n-1>" unless key ComPortPath<n> of section Settings names another path.
std::string DefaultPortPath(int number);
std::string PortPath(int number, const app::IniFile& ini);
std::string PortPath(int number);  // from the settings file of the program home

struct PortId {
    int number = 0;    // 1..4 when path is empty
    std::string path;  // a device path given directly

    static PortId Number(int n) { return PortId{n, {}}; }
    static PortId Path(std::string p) { return PortId{0, std::move(p)}; }
    // "3" gives port 3; anything else is a device path.
    static PortId Parse(const std::string& text);

    bool Valid() const { return !path.empty() || (number >= kFirstPort && number <= kLastPort); }
    std::string DevicePath() const { return path.empty() ? PortPath(number) : path; }
};

}  // namespace vmx::device
