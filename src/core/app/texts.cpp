/*
 * Looks up display texts by key in one shared table, where a translation file can replace the
 * built-in Russian and English texts. Modules add their tables first-come, and InitTexts then
 * drops old overrides, parses the file into one map per language and sets the active language. A
 * lookup tries the overrides of the requested language, then the built-in row, and last answers
 * with the key itself. Lookups hand out references into the maps, so clearing or reloading
 * overrides ends the life of references taken from them.
 */
#include "app/texts.h"

#include <array>
#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/settings.h"

namespace vmx::app {
namespace {

// Together with std::equal_to<>, is_transparent lets find and contains take a string_view without
// building a std::string for each lookup.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using KeyMap = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;

// Index 0 Russian, 1 English.
size_t Slot(Language lang) { return lang == Language::Russian ? 0 : 1; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Ignores case, so "[RUSSIAN]" opens the same section as "[Russian]". The casts matter because
// std::tolower is undefined for negative char values.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A recognised pair is consumed whole, so an escaped backslash followed by n yields a
        // backslash and the letter n, not a line feed. The bound check keeps a final lone
        // backslash from reading past the end.
        if (s[i] == '\\' && i + 1 < s.size()) {
            char next = s[i + 1];
            const char* repl = next == 'r' ? "\r" : next == 'n' ? "\n" : next == 't' ? "\t" : next == '\\' ? "\\" : nullptr;
            if (repl) {
                out += repl;
                ++i;
                continue;
            }
        }
        out += s[i];  // any other backslash is an ordinary character (paths such as "Temp\")
    }
    return out;
}

// Parses a translation file: texts per language slot, nullopt when the file cannot be read.
std::optional<std::array<KeyMap<std::string>, 2>> ReadTranslationFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // An empty file sets the fail bit on buffer, not on in, so it still counts as read and gives
    // two empty maps.
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = buffer.str();
    std::string_view rest = text;
    // With the byte order mark left in place, a section header on the first line would not start
    // with "[" and its texts would be skipped.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);

    std::array<KeyMap<std::string>, 2> texts;
    int slot = -1;  // lines before a known section are ignored
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
        // One character cannot be both brackets, so the size here is at least 2 and the
        // subtraction cannot wrap.
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            std::string_view name = Trim(trimmed.substr(1, trimmed.size() - 2));
            slot = SameWord(name, "Russian") ? 0 : SameWord(name, "English") ? 1 : -1;
            continue;
        }
        // Only the first "=" splits the line: "a=b=c" gives key "a" and text "b=c". A key repeated
        // within a section keeps its last text, the opposite of the built-in tables.
        size_t eq = line.find('=');
        if (slot < 0 || eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        // The text is taken as written: leading blanks can matter (" [%s]").
        texts[static_cast<size_t>(slot)].insert_or_assign(std::string(key), Unescape(line.substr(eq + 1)));
    }
    return texts;
}

}  // namespace

struct TextTable::Impl {
    struct Row {
        std::string text[2];
    };
    // Spans are kept, not copied, so the entries must outlive the table: DuplicateKeys reads them
    // again later.
    std::vector<std::span<const TextEntry>> tables;  // in the order added
    KeyMap<Row> builtIn;
    std::array<KeyMap<std::string>, 2> overrides;
    // Unknown keys answer with themselves; kept so Get can return a reference.
    mutable std::mutex unknownMutex;
    mutable KeyMap<std::string> unknown;
};

Language LanguageFromSetting(int value) { return value == 1 ? Language::Russian : Language::English; }

base::NumberLocale LanguageLocale(Language lang) {
    const TextTable& table = TextTable::Instance();
    base::NumberLocale locale;
    // A missing key answers with its own name, which is longer than one byte, so it also ends in
    // the fallback.
    const auto first = [&](std::string_view key, char fallback) {
        const std::string& text = table.Get(key, lang);
        // One byte: a separator outside ASCII cannot be written into a number.
        return text.size() == 1 ? text[0] : fallback;
    };
    locale.decimalSeparator = first("strDecimalSeparator", locale.decimalSeparator);
    locale.thousandSeparator = first("strThousandSeparator", locale.thousandSeparator);
    locale.dateSeparator = first("strDateSeparator", locale.dateSeparator);
    locale.timeSeparator = first("strTimeSeparator", locale.timeSeparator);
    return locale;
}

TextTable& TextTable::Instance() {
    static TextTable table;
    return table;
}

TextTable::TextTable() : impl_(new Impl) {
    Add(kAppTexts);
}

void TextTable::Add(std::span<const TextEntry> table) {
    for (std::span<const TextEntry> added : impl_->tables) {
        // A table is recognised by the address of its first entry, not by its contents.
        if (added.data() == table.data()) return;
    }
    impl_->tables.push_back(table);
    for (const TextEntry& e : table) {
        if (e.key.empty()) continue;
        Impl::Row row;
        row.text[1] = std::string(e.en);
        // The English text is copied in at this point, so lookups need no fallback between
        // languages.
        row.text[0] = std::string(e.ru.empty() ? e.en : e.ru);
        impl_->builtIn.emplace(std::string(e.key), std::move(row));  // first definition wins
    }
}

std::vector<std::string> TextTable::DuplicateKeys() const {
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> duplicates;
    for (std::span<const TextEntry> table : impl_->tables) {
        for (const TextEntry& e : table) {
            // A key defined three times is listed twice, once for each repeat.
            if (!e.key.empty() && !seen.insert(e.key).second) duplicates.emplace_back(e.key);
        }
    }
    return duplicates;
}

TextTable::~TextTable() { delete impl_; }

void TextTable::SetLanguage(Language lang) { lang_ = lang; }

const std::string& TextTable::Get(std::string_view key) const { return Get(key, lang_); }

const std::string& TextTable::Get(std::string_view key, Language lang) const {
    size_t slot = Slot(lang);
    if (auto it = impl_->overrides[slot].find(key); it != impl_->overrides[slot].end()) return it->second;
    if (auto it = impl_->builtIn.find(key); it != impl_->builtIn.end()) return it->second.text[slot];
    // The lock covers only the unknown map, which this const method fills. Adding tables, changing
    // overrides or switching language must not overlap with lookups on other threads. Growth of an
    // unordered_map does not move its elements, so references returned earlier survive new
    // insertions.
    std::lock_guard lock(impl_->unknownMutex);
    auto it = impl_->unknown.find(key);
    if (it == impl_->unknown.end()) it = impl_->unknown.emplace(std::string(key), std::string(key)).first;
    return it->second;
}

// True when either language has the key: one overridden only under [Russian] counts, though an
// English lookup still answers with the key itself.
bool TextTable::Has(std::string_view key) const {
    return impl_->builtIn.contains(key) || impl_->overrides[0].contains(key) || impl_->overrides[1].contains(key);
}

bool TextTable::LoadOverride(const std::filesystem::path& file) {
    auto texts = ReadTranslationFile(file);
    if (!texts) return false;
    // Both languages are replaced together, so a file with only an [English] section also removes
    // earlier Russian overrides.
    impl_->overrides = std::move(*texts);
    return true;
}

void TextTable::ClearOverrides() {
    for (auto& m : impl_->overrides) m.clear();
}

std::filesystem::path TranslationFile() { return Home::Component("Velmorix.SIL"); }

void InitTexts() {
    IniFile ini(Home::IniFile());
    InitTexts(ini.ReadInt(kSettingsSection, "ActiveLanguage", 2), TranslationFile());
}

void InitTexts(int activeLanguage, const std::filesystem::path& translationFile) {
    TextTable& table = TextTable::Instance();
    // Clearing first means a missing or unreadable file leaves the built-in texts, not those of a
    // file loaded earlier.
    table.ClearOverrides();
    std::error_code ec;
    if (std::filesystem::is_regular_file(translationFile, ec)) table.LoadOverride(translationFile);  // failure ignored
    table.SetLanguage(LanguageFromSetting(activeLanguage));
}

void AddTexts(std::span<const TextEntry> table) {
    TextTable::Instance().Add(table);
}

std::vector<std::string> DuplicateTextKeys() {
    return TextTable::Instance().DuplicateKeys();
}

}  // namespace vmx::app
