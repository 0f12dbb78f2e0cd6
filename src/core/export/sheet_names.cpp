/*
 * Builds worksheet and file names in two stages: unacceptable characters are replaced first, then
 * a number is added until the name is new. Each object remembers the names it has given out, so
 * one must serve a whole workbook or folder.
 */
#include "export/sheet_names.h"

#include <algorithm>

#include "base/oem_text.h"

namespace vmx::xport {
namespace {

std::string Replaced(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// The last n characters of `text`.
std::string Utf8Right(std::string_view text, std::size_t n) {
    // Lengths are in characters, not bytes, so a Cyrillic letter is never split.
    const std::size_t length = base::Utf8Length(text);
    if (length <= n) return std::string(text);
    return std::string(text.substr(base::Utf8Left(text, length - n).size()));
}

std::string Fit(std::string_view text, std::size_t n, bool keepEnd) {
    return keepEnd ? Utf8Right(text, n) : base::Utf8Left(text, n);
}

// `base` with " (k)" for the k-th name that would repeat an earlier one, cut to `maxLength`.
std::string Numbered(std::string_view base, int k, std::size_t maxLength, bool keepEnd) {
    // The suffix is never cut; the text gives way. With a limit of 31, " (2)" leaves 27 characters
    // and " (10)" leaves 26.
    const std::string suffix = k < 2 ? std::string() : " (" + std::to_string(k) + ")";
    const std::size_t room = maxLength - std::min(maxLength, base::Utf8Length(suffix));
    return Fit(base, room, keepEnd) + suffix;
}

}  // namespace

// With both options, path "A/B" and measurement "1/2:3" give "A|B|1.2-3"; without names, sheet 4
// gives "A|B|4".
std::string WantedSheetName(std::string_view pointPath, std::string_view measurement, int number, bool withPath,
                            bool byName) {
    std::string name;
    if (withPath) name = Replaced(pointPath, '/', '|') + "|";
    if (byName)
        name += Replaced(Replaced(measurement, '/', '.'), ':', '-');
    else
        name += std::to_string(number);
    return name;
}

std::string SheetNames::Add(std::string_view wanted, bool keepEnd) {
    std::string legal = base::SanitizeText(wanted, '_');
    for (char& c : legal) {
        if (c == ':') c = '-';
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '/' || c == '\\') c = '_';
    }
    if (!legal.empty() && legal.front() == '\'') legal.front() = '_';
    if (!legal.empty() && legal.back() == '\'') legal.back() = '_';
    if (legal.empty()) legal = "_";
    if (base::EqualsIgnoreCase(legal, "History")) legal += '_';
    for (int k = 1;; ++k) {
        std::string name = Numbered(legal, k, kMaxLength, keepEnd);
        // Cutting the end can expose an apostrophe from inside the text, so the last character is
        // checked again.
        if (!name.empty() && name.back() == '\'') name.back() = '_';
        // The upper-case form is only the key for comparison; the returned name keeps its letter
        // case. A failed insert means the name is taken, and the next number is tried.
        if (taken_.insert(base::Utf8Upper(name)).second) return name;
    }
}

std::string FileNames::Add(std::string_view text, std::string_view extension) {
    std::string safe = base::SanitizeText(text, '_');
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    // Trimming comes before the loop, which also removes mixed endings such as "name. .".
    safe = base::Trim(safe);
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    if (!safe.empty() && safe.front() == '.') safe.front() = '_';
    if (safe.empty()) safe = "_";
    // Most file systems take 255 bytes; the room left is for the number and the extension.
    safe = base::Utf8LeftBytes(safe, 200);
    for (int k = 1;; ++k) {
        std::string name = safe + (k < 2 ? std::string() : " (" + std::to_string(k) + ")") + std::string(extension);
        if (taken_.insert(base::Utf8Upper(name)).second) return name;
    }
}

}  // namespace vmx::xport
