#pragma once
// The shared text table: every core text by key, in Russian (language 1) and English (2).
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"

namespace vmx::app {

struct TextEntry {
    std::string_view key;
    std::string_view en;
    std::string_view ru;
};

enum class Language { Russian = 1, English = 2 };

// Any value outside 1..2 is English.
Language LanguageFromSetting(int value);

class TextTable {
public:
    static TextTable& Instance();
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;
    void SetLanguage(Language lang);
    Language ActiveLanguage() const { return lang_; }
    // The text of the active language; an unknown key gives the key itself. A Russian text not
    // written yet gives the English one. The reference stays valid until the next
    // LoadOverride or ClearOverrides.
    const std::string& Get(std::string_view key) const;
    const std::string& Get(std::string_view key, Language lang) const;
    bool Has(std::string_view key) const;
    // Loads a translation file whose texts replace the built-in ones (and those of a file
    // loaded before): sections [Russian] and [English], lines key=text where the text may hold
    // the escapes \r, \n, \t and \\; a line starting with ";" or "#" is a comment. False (and
    // nothing changed) when it cannot be read.
    bool LoadOverride(const std::filesystem::path& file);
    void ClearOverrides();

private:
    TextTable();
    Language lang_ = Language::English;
    struct Impl;
    Impl* impl_;
};

// Text of the active language.
inline const std::string& Tr(std::string_view key) { return TextTable::Instance().Get(key); }
// Text of the active language used as a printf-style pattern.
inline std::string TrF(std::string_view key, std::initializer_list<base::FormatArg> args) {
    return base::FormatText(Tr(key), args);
}

// The translation file: "Velmorix.SIL" beside the program (see Home::Component).
std::filesystem::path TranslationFile();
// Start-up: the language from `ActiveLanguage` of the settings file (outside 1..2 English) and
// the translation file when there is one.
void InitTexts();
void InitTexts(int activeLanguage, const std::filesystem::path& translationFile);

// Keys defined more than once across the tables below (a programming error).
std::vector<std::string> DuplicateTextKeys();

// The tables, one per area of the program, merged by TextTable.
extern const std::span<const TextEntry> kSharedTexts;   // kind, unit, header-setting, alignment... names
extern const std::span<const TextEntry> kAppTexts;      // start-up, settings, log
extern const std::span<const TextEntry> kDatabaseTexts; // tables, rows, opening and repair
extern const std::span<const TextEntry> kStorageTexts;  // database versions, creation, upgrade, copies
extern const std::span<const TextEntry> kArchiveTexts;  // archive files
extern const std::span<const TextEntry> kRecordsTexts;  // measurement records beyond the shared names
extern const std::span<const TextEntry> kDeviceTexts;   // device link
extern const std::span<const TextEntry> kDiagnosticsTexts;  // formulas, masks, defect levels
extern const std::span<const TextEntry> kTreeTexts;         // plant tree and its commands
extern const std::span<const TextEntry> kDevFilesTexts;     // instrument files and memory images
extern const std::span<const TextEntry> kReadingTexts;      // reading from the instrument and placing

}  // namespace vmx::app
