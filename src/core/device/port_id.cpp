/*
 * Turns a port number or a text into the device path to open, where a path from the settings goes
 * before the default one.
 */
#include "device/port_id.h"

#include <algorithm>
#include <cctype>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/settings.h"

namespace vmx::device {

std::string DefaultPortPath(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

std::string PortPath(int number, const app::IniFile& ini) {
    std::string path = ini.ReadString(app::kSettingsSection, "ComPortPath" + std::to_string(number));
    return path.empty() ? DefaultPortPath(number) : path;
}

std::string PortPath(int number) {
    app::IniFile ini(app::Home::IniFile());
    return PortPath(number, ini);
}

PortId PortId::Parse(const std::string& text) {
    // Four digits at most keep std::stoi from overflowing: "12" becomes port number 12, which
    // Valid refuses, while "12345" is taken as a path.
    bool digits = !text.empty() && text.size() <= 4 &&
                  std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digits) return Number(std::stoi(text));
    return Path(text);
}

}  // namespace vmx::device
