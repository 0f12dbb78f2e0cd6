/*
 * Keeps an ini file in memory and saves it so that just the touched entries change on disk. A
 * parsed SimpleIni copy answers the reads; each write goes into that copy and also into a list of
 * changes. Save reads the file afresh, replays the list on its lines through IniLines, replaces
 * the file and parses the new text as the next copy with an empty list. Nothing written reaches
 * the disk before Save, and Reload drops whatever has not been saved.
 */
#include "app/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

// The wide-character converters are not needed: the file is UTF-8 and handled as bytes. The
// template's member definitions are compiled here (this is the only file that includes it).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "app/work_files.h"

namespace fs = std::filesystem;

namespace vmx::app {
namespace {

// The cast matters: std::isspace is undefined for negative values, and bytes of UTF-8 text above
// 127 are negative where char is signed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Works byte by byte, so in the C locale only ASCII letters are folded and other UTF-8 letters
// stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads an optional sign and then decimal digits, or hexadecimal ones after "$" or "0x": "-$1F"
// gives -31 and "0x10" gives 16. On failure out is left untouched, so callers can fall back to
// their default.
bool ParseInt(std::string_view text, std::int64_t& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The whole text has to be used up, so "12 mm" is refused and not read as 12. A number beyond
    // 64 bits fails through ec.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = negative ? -value : value;
    return true;
}

bool ParseFloat(std::string_view text, double& out) {
    std::string s(Trim(text));
    // std::from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    // Files written where the decimal separator is a comma.
    if (s.find('.') == std::string::npos) std::replace(s.begin(), s.end(), ',', '.');
    if (s.empty()) return false;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // std::from_chars also understands "inf" and "nan"; the finite test keeps them away from the
    // callers.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// An entry takes one line, so a line break inside a value would turn its rest into a separate line
// of the file. A CR LF pair becomes two blanks.
std::string OneLine(std::string_view value) {
    std::string out(value);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

// What a Save replays onto the file as it is on disk.
struct Change {
    // DeleteKey leaves value empty, and EraseSection leaves both key and value empty.
    enum Kind { Set, DeleteKey, EraseSection } kind;
    std::string section, key, value;
};

void Configure(CSimpleIniA& ini) {
    ini.SetUnicode(true);   // skip a UTF-8 signature when present
    ini.SetSpaces(false);   // key=value, as every ini reader expects
    ini.SetQuotes(true);    // keeps leading and trailing blanks of a value
    ini.SetMultiLine(false);
}

// Has to give the same result as IniLines::Apply: this one serves the reads until the next Save,
// the other one makes the file.
void Apply(CSimpleIniA& ini, const Change& c) {
    switch (c.kind) {
        case Change::Set: ini.SetValue(c.section.c_str(), c.key.c_str(), c.value.c_str()); break;
        case Change::DeleteKey: ini.Delete(c.section.c_str(), c.key.c_str()); break;
        // In SimpleIni a null key removes the whole section.
        case Change::EraseSection: ini.Delete(c.section.c_str(), nullptr); break;
    }
}

enum class LoadResult { Loaded, Missing, Failed };

// The file's bytes; empty for a missing file.
LoadResult ReadText(const fs::path& file, std::string& text) {
    text.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Missing is reported only when the file is known to be absent. One that exists but cannot
        // be opened, or whose existence cannot be checked, is Failed; Save relies on this to avoid
        // replacing a file it could not read.
        return fs::exists(file, ec) || ec ? LoadResult::Failed : LoadResult::Missing;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail bit on buffer, not on in, so testing in.bad() alone lets it
    // through as loaded empty text.
    if (in.bad()) return LoadResult::Failed;
    text = std::move(buffer).str();
    return LoadResult::Loaded;
}

void Parse(CSimpleIniA& ini, std::string text) {
    ini.Reset();
    // The keys after a damaged line must still be read: the parser stops at a NUL byte and
    // takes everything up to the next "]" as the name of a section that is not closed.
    std::replace(text.begin(), text.end(), '\0', '?');
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t first = text.find_first_not_of(" \t", start);
        // A line that opens a section without closing it is overwritten with blanks of the same
        // length, so the offsets still hold. In "[Main", "A=1", "[Other]" the first line is
        // blanked; A=1 is then read as an entry of whatever section came before. This touches the
        // copy for reading, not the file.
        if (first < end && text[first] == '[' && text.find(']', first) >= end)
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        start = end + 1;
    }
    ini.LoadData(text);
}

// A missing file is parsed as empty text, so it gives an empty set of entries just as a failed one
// does; the result tells them apart.
LoadResult LoadInto(CSimpleIniA& ini, const fs::path& file) {
    std::string text;
    const LoadResult r = ReadText(file, text);
    if (r == LoadResult::Failed) {
        ini.Reset();
        return r;
    }
    Parse(ini, std::move(text));
    return r;
}

// Takes off the carriage return as well, so lines of CR LF files compare like those of LF files.
std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Section and key names match regardless of case, in line with the lookups of CSimpleIniA.
bool SameName(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The file as lines, changed one key at a time. Lines that are not a section, a key or a comment
// (a damaged line, stray bytes, a NUL) are written back exactly as they were read: a write never
// drops what it did not mean to change.
class IniLines {
public:
    explicit IniLines(std::string_view text) {
        // The signature is set aside so that a header on the first line is still recognized; Text
        // puts it back.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            bom_ = true;
            text.remove_prefix(3);
        }
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // Each line is stored without its line feed but with its carriage return, so untouched
            // lines keep their own ending.
            lines_.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The first line decides the ending used for all lines written anew.
        if (!lines_.empty() && !lines_.front().empty() && lines_.front().back() == '\r') crlf_ = true;
    }

    void Apply(const Change& c) {
        switch (c.kind) {
            case Change::Set: Set(c.section, c.key, c.value); break;
            case Change::DeleteKey:
                // A section name may occur more than once, so the search goes on after each hit
                // and the key is removed from every one of them.
                for (std::size_t h = FindSection(c.section, 0); h < lines_.size(); h = FindSection(c.section, h + 1)) {
                    // SectionEnd is asked again on each turn because an erase moves the end up.
                    // For the same reason i advances only when nothing was erased, or the line
                    // that slid into its place would be skipped.
                    for (std::size_t i = h + 1; i < SectionEnd(h);) {
                        if (IsKey(i, c.key))
                            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                        else
                            ++i;
                    }
                }
                break;
            case Change::EraseSection:
                // Searches again from h, not h + 1, as after the erase the following section's
                // header may stand at h.
                for (std::size_t h = FindSection(c.section, 0); h < lines_.size(); h = FindSection(c.section, h)) {
                    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
                }
                break;
        }
    }

    std::string Text() const {
        std::string out = bom_ ? "\xEF\xBB\xBF" : "";
        for (const auto& line : lines_) {
            out += line;
            // Every line gets a line feed, so a file whose last line had none gains one on saving.
            out += '\n';
        }
        return out;
    }

private:
    // Gives the name between the brackets without surrounding blanks, "Main" for "[ Main ]", and
    // nothing for a line that is not a header.
    static std::optional<std::string_view> SectionName(std::string_view line) {
        line = TrimLine(line);
        if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
        return TrimLine(line.substr(1, line.size() - 2));
    }
    // Comment lines are refused first, so a commented-out entry such as ";Port=1" does not count
    // as the key.
    bool IsKey(std::size_t i, std::string_view key) const {
        const std::string_view line = TrimLine(lines_[i]);
        if (line.empty() || line.front() == ';' || line.front() == '#') return false;
        const std::size_t eq = line.find('=');
        return eq != std::string_view::npos && SameName(TrimLine(line.substr(0, eq)), key);
    }
    // Answers lines_.size() when there is no such section; the loops in Apply end on that value
    // and Set takes it as the sign to add one.
    std::size_t FindSection(std::string_view section, std::size_t from) const {
        for (std::size_t i = from; i < lines_.size(); ++i) {
            const auto name = SectionName(lines_[i]);
            if (name && SameName(*name, section)) return i;
        }
        return lines_.size();
    }
    // Index just past the section's last line, which is the next header or the end of the file.
    // Comments that stand before the next header still fall inside this range.
    std::size_t SectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines_.size() && !SectionName(lines_[i])) ++i;
        return i;
    }
    std::string Line(std::string text) const { return crlf_ ? text + "\r" : text; }

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        // Blanks at either end survive only inside quotes, as the reader takes them off.
        const bool quote = !value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                                              std::isspace(static_cast<unsigned char>(value.back())));
        const std::string assignment = key + "=" + (quote ? "\"" + value + "\"" : value);
        const std::size_t h = FindSection(section, 0);
        // A new section goes to the end of the file, set off by a blank line unless the file is
        // empty or already ends in one.
        if (h == lines_.size()) {
            if (!lines_.empty() && !TrimLine(lines_.back()).empty()) lines_.push_back(Line(""));
            lines_.push_back(Line("[" + section + "]"));
            lines_.push_back(Line(assignment));
            return;
        }
        const std::size_t end = SectionEnd(h);
        // For a section without entries the new key goes right below the header.
        std::size_t insertAt = h + 1;
        for (std::size_t i = h + 1; i < end; ++i) {
            if (IsKey(i, key)) {
                const std::string_view line = TrimLine(lines_[i]);
                // The key keeps the spelling it has in the file: setting BaudRate to 19200 on
                // "baudrate = 9600" gives "baudrate=19200". The copy is needed because line is a
                // view into the string that the next statement overwrites.
                const std::string written(TrimLine(line.substr(0, line.find('='))));
                lines_[i] = Line(written + assignment.substr(key.size()));
                return;
            }
            // A new key follows the section's last entry: comments after it belong to what follows.
            const std::string_view text = TrimLine(lines_[i]);
            if (!text.empty() && text.front() != ';' && text.front() != '#') insertAt = i + 1;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line(assignment));
    }

    std::vector<std::string> lines_;
    bool bom_ = false;
    bool crlf_ = false;
};

}  // namespace

// The parsed entries and the changes since the last load or save. Edits go through Record, which
// keeps the two in step; a change made in ini alone would be visible to reads and lost on Save.
struct IniFile::Impl {
    CSimpleIniA ini;
    std::vector<Change> changes;

    Impl() { Configure(ini); }
    // Null means the key is absent, while a key with an empty value gives an empty string. The
    // views are copied because SimpleIni wants text ending in a NUL.
    const char* Value(std::string_view section, std::string_view key) const {
        return ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    }
    void Record(Change c) {
        // Comes before the push, which moves the change away.
        Apply(ini, c);
        changes.push_back(std::move(c));
    }
};

IniFile::IniFile(fs::path file) : file_(std::move(file)), impl_(std::make_unique<Impl>()) {
    RemoveStaleReplacements(file_);
    Reload();
}
// The destructor and the moves are defined here because unique_ptr needs the complete Impl to
// delete it.
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

// A file that cannot be read leaves no entries, so the reads answer with their defaults.
void IniFile::Reload() {
    impl_->changes.clear();
    if (LoadInto(impl_->ini, file_) == LoadResult::Failed) impl_->ini.Reset();
}

bool IniFile::HasSection(std::string_view section) const {
    return impl_->ini.GetSection(std::string(section).c_str()) != nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return impl_->Value(section, key) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllSections(names);
    // Sorted by load order, so the names come out as they stand in the file.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.pItem);
    return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(std::string(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.pItem);
    return out;
}

// The default is for an absent key; a key that is there with nothing after "=" gives an empty
// string.
std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const char* v = impl_->Value(section, key);
    return v ? std::string(v) : std::string(def);
}

int IniFile::ReadInt(std::string_view section, std::string_view key, int def) const {
    const char* v = impl_->Value(section, key);
    std::int64_t value = 0;
    // A number outside the int range gives the default and is not cut down: "3000000000" fits the
    // 64-bit parse but is refused here.
    if (!v || !ParseInt(v, value) || value < INT32_MIN || value > INT32_MAX) return def;
    return static_cast<int>(value);
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const char* v = impl_->Value(section, key);
    double value = 0;
    return v && ParseFloat(v, value) ? value : def;
}

// Any number other than zero is true, so "2" and "-1" are as well. Words are compared without
// regard to case, and an unknown one gives the default.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const char* v = impl_->Value(section, key);
    if (!v) return def;
    std::int64_t number = 0;
    if (ParseInt(v, number)) return number != 0;
    std::string word = Lower(Trim(v));
    if (word == "true" || word == "yes") return true;
    if (word == "false" || word == "no") return false;
    return def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    impl_->Record({Change::Set, std::string(section), std::string(key), OneLine(value)});
}

void IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    char buf[64];
    // std::to_chars writes the shortest text that reads back as the same double, with a point
    // whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    WriteString(section, key, ec == std::errc() ? std::string_view(buf, static_cast<size_t>(end - buf)) : "0");
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Recorded even when the key is not in memory, since the file may have gained it by the time Save
// replays the list.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    impl_->Record({Change::DeleteKey, std::string(section), std::string(key), {}});
}

void IniFile::EraseSection(std::string_view section) {
    impl_->Record({Change::EraseSection, std::string(section), {}, {}});
}

bool IniFile::Save() {
    // Start from the file as it is now: keys written by someone else since we read it survive.
    std::string current;
    if (ReadText(file_, current) == LoadResult::Failed) return false;  // would lose its content
    IniLines lines(current);
    // Replayed in the order they were made, so erasing a section and then setting a key in it
    // leaves just that key.
    for (const Change& c : impl_->changes) lines.Apply(c);
    std::string text = lines.Text();
    // On failure the list of changes is kept, so a later Save can try again.
    if (!ReplaceFile(file_, text)) return false;
    auto fresh = std::make_unique<Impl>();
    Parse(fresh->ini, std::move(text));
    // Swapped in only after the file was replaced. From here on the reads also see what others had
    // written to the file in the meantime.
    impl_ = std::move(fresh);
    return true;
}

}  // namespace vmx::app
