#include "app/settings_store.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>

#include "app/home.h"

namespace vmx::app {
namespace {

std::string FloatText(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Whether a change of the settings could be kept in `file` now: an existing regular file that
// may be written, or a missing one in a folder that may be written.
bool Writable(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status)) return std::filesystem::is_regular_file(status) && ::access(file.c_str(), W_OK) == 0;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

int InRange(const IntKey& key, int value) {
    if (value >= key.min && value <= key.max) return value;
    return key.outside == OutOfRange::Default ? key.def : std::clamp(value, key.min, key.max);
}

double InRange(const FloatKey& key, double value) { return std::clamp(value, key.min, key.max); }

SettingsStore::SettingsStore(std::filesystem::path file) : ini_(std::move(file)) {}
SettingsStore::SettingsStore() : SettingsStore(Home::IniFile()) {}

int SettingsStore::Get(const IntKey& key) const { return InRange(key, ini_.ReadInt(key.section, key.name, key.def)); }

double SettingsStore::Get(const FloatKey& key) const {
    return InRange(key, ini_.ReadFloat(key.section, key.name, key.def));
}

bool SettingsStore::Get(const BoolKey& key) const { return ini_.ReadBool(key.section, key.name, key.def); }

std::string SettingsStore::Get(const TextKey& key) const { return ini_.ReadString(key.section, key.name, key.def); }

// The file holds a value already when its text reads as that value whatever the default, however
// it is spelled ("yes" and "1", "$4" and "4"); a missing key or an unreadable text holds nothing.
bool SettingsStore::Holds(const IntKey& key, int value) const {
    if (!Has(key)) return false;
    const int low = ini_.ReadInt(key.section, key.name, INT_MIN);
    return low == ini_.ReadInt(key.section, key.name, INT_MAX) && low == value;
}

bool SettingsStore::Holds(const FloatKey& key, double value) const {
    if (!Has(key)) return false;
    const double low = ini_.ReadFloat(key.section, key.name, std::numeric_limits<double>::lowest());
    return low == ini_.ReadFloat(key.section, key.name, std::numeric_limits<double>::max()) && low == value;
}

bool SettingsStore::Holds(const BoolKey& key, bool value) const {
    if (!Has(key)) return false;
    const bool low = ini_.ReadBool(key.section, key.name, false);
    return low == ini_.ReadBool(key.section, key.name, true) && low == value;
}

bool SettingsStore::Holds(const TextKey& key, std::string_view value) const {
    return Has(key) && ini_.ReadString(key.section, key.name) == value;
}

void SettingsStore::Set(const IntKey& key, int value) {
    value = InRange(key, value);
    if (!Holds(key, value)) Record(key.section, key.name, std::to_string(value));
}

void SettingsStore::Set(const FloatKey& key, double value) {
    value = InRange(key, value);
    if (!Holds(key, value)) Record(key.section, key.name, FloatText(value));
}

void SettingsStore::Set(const BoolKey& key, bool value) {
    if (!Holds(key, value)) Record(key.section, key.name, value ? "1" : "0");
}

void SettingsStore::Set(const TextKey& key, std::string_view value) {
    // A line break cannot live in an ini value: it is stored as a space.
    std::string text(value);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!Holds(key, text)) Record(key.section, key.name, std::move(text));
}

void SettingsStore::Record(std::string_view section, std::string_view name, std::string text) {
    ini_.WriteString(section, name, text);
    auto same = [&](const Changed& c) { return c.section == section && c.name == name; };
    changed_.erase(std::remove_if(changed_.begin(), changed_.end(), same), changed_.end());
    changed_.push_back({std::string(section), std::string(name), std::move(text)});
}

bool SettingsStore::Save() {
    // Nothing to write: whether a change could be kept is still the answer the caller reports.
    if (changed_.empty()) return Writable(ini_.File());
    if (!ini_.Save()) return false;  // the ini file keeps its changes for the next Save
    const IniFile back(ini_.File());
    bool ok = true;
    for (const Changed& c : changed_) {
        if (!back.HasKey(c.section, c.name) || back.ReadString(c.section, c.name) != c.text) ok = false;
    }
    if (!ok) {
        // Saved changes are forgotten by the ini file: record them again for the next attempt.
        for (const Changed& c : changed_) ini_.WriteString(c.section, c.name, c.text);
        return false;
    }
    changed_.clear();
    return true;
}

}  // namespace vmx::app
