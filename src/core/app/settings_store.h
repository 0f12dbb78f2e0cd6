#pragma once
// Typed keys of the settings file and the store that reads and writes them. A key carries its
// section, name, default and range, so that the windows, the command line and the settings dialog
// read a value the same way. A save writes only the values that were changed, into the file as it
// is on disk, and leaves every other line as it was.
#include <climits>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/ini_file.h"

namespace vmx::app {

// What a stored number outside its key's range reads as.
enum class OutOfRange { Clamp, Default };

struct IntKey {
    std::string_view section;
    std::string_view name;
    int def = 0;
    int min = INT_MIN;
    int max = INT_MAX;
    OutOfRange outside = OutOfRange::Clamp;
};

struct FloatKey {
    std::string_view section;
    std::string_view name;
    double def = 0;
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();
};

struct BoolKey {
    std::string_view section;
    std::string_view name;
    bool def = false;
};

struct TextKey {
    std::string_view section;
    std::string_view name;
    std::string_view def = {};
};

// A number as its key allows it.
int InRange(const IntKey& key, int value);
double InRange(const FloatKey& key, double value);

class SettingsStore {
public:
    // Reads `file`; a missing or unreadable file reads as all defaults.
    explicit SettingsStore(std::filesystem::path file);
    // The settings file of the program home.
    SettingsStore();

    const std::filesystem::path& File() const { return ini_.File(); }
    // Reads the file again, dropping changes not saved.
    void Reload() { ini_.Reload(); }

    bool Has(std::string_view section, std::string_view name) const { return ini_.HasKey(section, name); }
    template <typename Key>
    bool Has(const Key& key) const { return Has(key.section, key.name); }

    // A missing key, or a text that is not of the key's type, reads as the default.
    int Get(const IntKey& key) const;
    double Get(const FloatKey& key) const;
    bool Get(const BoolKey& key) const;
    std::string Get(const TextKey& key) const;

    // Records the value (a number brought into its range first) unless the file holds it
    // already: a key set to what it holds is not written, whatever its spelling; a missing key or
    // a text that does not read as a value of the key is written.
    void Set(const IntKey& key, int value);
    void Set(const FloatKey& key, double value);
    void Set(const BoolKey& key, bool value);
    void Set(const TextKey& key, std::string_view value);

    bool HasChanges() const { return !changed_.empty(); }
    // Writes the changed keys into the file as it is on disk now and reads them back. False when
    // the file could not be written or does not read back what was set (with nothing changed:
    // when it could not be written now); the changes are kept for a later Save and nothing else
    // in the file is touched.
    bool Save();

private:
    bool Holds(const IntKey& key, int value) const;
    bool Holds(const FloatKey& key, double value) const;
    bool Holds(const BoolKey& key, bool value) const;
    bool Holds(const TextKey& key, std::string_view value) const;
    struct Changed {
        std::string section, name, text;
    };
    void Record(std::string_view section, std::string_view name, std::string text);

    IniFile ini_;
    std::vector<Changed> changed_;
};

}  // namespace vmx::app
