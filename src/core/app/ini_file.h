#pragma once
// A typed view of one ini file (the settings file "Velmorix.ini" and its sections). Keys and
// sections are case-insensitive and keep their order and comments when written back.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vmx::app {

class IniFile {
public:
    // Reads `file` when it exists; a missing or unreadable file reads as empty. Temporary files
    // that a killed save of this file left beside it are removed.
    explicit IniFile(std::filesystem::path file);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& File() const { return file_; }
    // Reads the file again, dropping changes not saved.
    void Reload();

    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // In file order.
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    // Each Read returns `def` when the key is missing or its text is not of the type.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // Decimal, or hexadecimal with "$" or "0x".
    int ReadInt(std::string_view section, std::string_view key, int def) const;
    // "." or "," as the decimal point; only finite values.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // 1/0 (any other integer is true when not 0), true/false, yes/no.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Line breaks cannot live in an ini value: they become spaces.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInt(std::string_view section, std::string_view key, int value);
    // Written with "." whatever the locale, in the shortest form that reads back exactly.
    void WriteFloat(std::string_view section, std::string_view key, double value);
    // Written as 1 or 0.
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // Writes the changes made since loading (or the last Save) into the file as it is on disk
    // now, so that another writer's keys are not undone, through a temporary file renamed over
    // the old one. False (changes kept for a later Save) when the file cannot be written.
    bool Save();

private:
    struct Impl;
    std::filesystem::path file_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vmx::app
