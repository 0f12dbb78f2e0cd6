#pragma once
// The shared text table: every core text by key, in Russian (language 1) and English (2). Each
// module owns the table of its texts and adds it at start (AddTexts).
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
    void Add(std::span<const TextEntry> table);
    std::vector<std::string> DuplicateKeys() const;

private:
    TextTable();
    Language lang_ = Language::English;
    struct Impl;
    Impl* impl_;
};

// The separators numbers and dates are shown with in a language (its strDecimalSeparator,
// strThousandSeparator, strDateSeparator and strTimeSeparator texts).
base::NumberLocale LanguageLocale(Language lang);

// Text of the active language.
inline const std::string& Tr(std::string_view key) { return TextTable::Instance().Get(key); }
// Text of the active language used as a printf-style pattern, numbers as the user reads them.
inline std::string TrF(std::string_view key, std::initializer_list<base::FormatArg> args) {
    return base::FormatText(Tr(key), args, base::DisplayLocale());
}

// The translation file: "Velmorix.SIL" beside the program (see Home::Component).
std::filesystem::path TranslationFile();
// Start-up: the language from `ActiveLanguage` of the settings file (outside 1..2 English) and
// the translation file when there is one.
void InitTexts();
void InitTexts(int activeLanguage, const std::filesystem::path& translationFile);

// Adds a module's table to the shared table; a table added before is not added again. Each core
// module registers its own tables this way (see core_texts.h); the texts of this module, the
// message box captions, are there from the start.
void AddTexts(std::span<const TextEntry> table);

// Keys defined more than once across the tables added (a programming error).
std::vector<std::string> DuplicateTextKeys();

// The app module's own texts: message box captions and buttons.
extern const std::span<const TextEntry> kAppTexts;

}  // namespace vmx::app
