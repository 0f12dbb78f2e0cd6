/*
 * Converts text between UTF-8 and two single-byte Cyrillic encodings, and measures, cuts,
 * upper-cases and cleans UTF-8. The functions that read UTF-8 character by character step through
 * it with DecodeOne, which reports a code point and how many bytes to advance; those that build
 * characters from code points write them with AppendUtf8. Malformed input never stops the walk: it
 * arrives as kInvalid, one byte at a time, and each caller decides whether to replace, keep,
 * escape or refuse it. The lookup tables are the only shared state and don't change once built.
 */
#include "base/oem_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace vmx::base {

namespace {

// Code points of the OEM bytes 0x80..0xFF.
constexpr std::array<char32_t, 128> kOemHigh = {
    // 0x80..0x9F: capital А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: small а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
    0x043E, 0x043F,
    // 0xB0..0xDF: shades, box drawing and blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C,
    0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: small р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
    // 0xF0..0xFF: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4,
    0x25A0, 0x00A0};

// Code points of bytes 0x80..0xBF of code page 1251; 0xC0..0xFF are U+0410..U+044F. 0x98 has no character.
constexpr std::array<char32_t, 64> kAnsiHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// (code point, OEM byte) sorted by code point, for the way back.
const std::array<std::pair<char32_t, std::uint8_t>, 128>& ReverseTable() {
    // Built on the first call and reused; initialisation of a local static is thread-safe.
    static const auto table = [] {
        std::array<std::pair<char32_t, std::uint8_t>, 128> t{};
        // The index gives the byte: entry 112 holds U+0401, so its pair is (0x0401, 0xF0). Sorting
        // then orders the pairs by code point, which the binary search in Utf8ToOem depends on.
        for (std::size_t i = 0; i < kOemHigh.size(); ++i) t[i] = {kOemHigh[i], static_cast<std::uint8_t>(0x80 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// Writes the shortest form; U+0416 becomes 0xC0 | 0x10 and 0x80 | 0x16, that is D0 96. The range
// isn't checked, so kInvalid must be filtered out before the call.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lies above U+10FFFF, so no decoded character can equal it. It also fails every "less than" test
// on ranges, which lets the converters send it down their "no such character" path without a
// separate check.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one character at s[i]; returns the code point (kInvalid for a malformed sequence)
// and the number of bytes taken (1 for a malformed byte, so that decoding always advances).
std::pair<char32_t, std::size_t> DecodeOne(std::string_view s, std::size_t i) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // pass as ASCII. The caller guarantees i < s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 are left out because they could only encode values below 0x80, which
    // belong in one byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return {kInvalid, 1};
    }
    // A sequence cut off by the end of the text takes just its lead byte; the bytes left over are
    // then judged one by one.
    if (s.size() - i < len) return {kInvalid, 1};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {kInvalid, 1};
        // Each continuation byte adds six bits: E2 84 96 goes 0x2, 0x84, 0x2116.
        c = (c << 6) | (b & 0x3F);
    }
    // Some bad values show only after assembly: E0 80 80 gives 0, below the three-byte minimum of
    // 0x800, and F4 90 80 80 gives 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kInvalid, 1};
    return {c, len};
}

char32_t UpperOf(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // 0xF7 is the division sign, not a letter. 0xFF stays as it is because its capital, U+0178,
    // lies outside this block.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;      // Latin-1 letters
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;                // а..я
    // This row's capitals are 0x50 lower, not 0x20: U+0451 becomes U+0401.
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;                // ѐ..џ, ё among them
    return c;
}

}  // namespace

std::string OemToUtf8(std::string_view oem) {
    std::string out;
    // An estimate only: Cyrillic letters take two bytes, box-drawing characters three, so the
    // string may still grow.
    out.reserve(oem.size() * 2);
    for (char ch : oem) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            AppendUtf8(out, kOemHigh[b - 0x80]);
    }
    return out;
}

std::string Utf8ToOem(std::string_view utf8) {
    const auto& rev = ReverseTable();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [c, len] = DecodeOne(utf8, i);
        i += len;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Zero is below every byte in the table, so the search lands on the pair of this code
        // point if there is one. kInvalid sorts past the last pair and so becomes '?'.
        const auto it = std::lower_bound(rev.begin(), rev.end(), std::pair<char32_t, std::uint8_t>{c, 0});
        out += (it != rev.end() && it->first == c) ? static_cast<char>(it->second) : '?';
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b >= 0xC0)
            AppendUtf8(out, 0x0410 + (b - 0xC0));
        else
            AppendUtf8(out, kAnsiHigh[b - 0x80]);
    }
    return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [c, len] = DecodeOne(utf8, i);
        i += len;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x0410 && c <= 0x044F) {
            // The letters are contiguous in both encodings: U+0416 is six past U+0410 and gives
            // 0xC6.
            out += static_cast<char>(0xC0 + (c - 0x0410));
        } else {
            // U+FFFD fills the slot of byte 0x98 in the table, so a plain search would wrongly
            // find it there and write 0x98.
            const auto it = c == 0xFFFD ? kAnsiHigh.end() : std::find(kAnsiHigh.begin(), kAnsiHigh.end(), c);
            if (it == kAnsiHigh.end()) return std::nullopt;  // also every malformed byte
            // The position gives the byte: U+2116 is at index 57, hence 0xB9.
            out += static_cast<char>(0x80 + (it - kAnsiHigh.begin()));
        }
    }
    return out;
}

// Stops at the first malformed byte; empty text is valid.
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto [c, len] = DecodeOne(bytes, i);
        if (c == kInvalid) return false;
        i += len;
    }
    return true;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) i += DecodeOne(utf8, i).second;
    return n;
}

std::string Utf8Left(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    // Ends at n characters or at the end of the text, whichever comes first, so i is a character
    // boundary and never exceeds the size.
    for (std::size_t k = 0; k < n && i < utf8.size(); ++k) i += DecodeOne(utf8, i).second;
    return std::string(utf8.substr(0, i));
}

std::string Utf8LeftBytes(std::string_view utf8, std::size_t maxBytes) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        i += DecodeOne(utf8, i).second;
        // `end` trails at the last boundary that fits. With two-byte letters and a limit of 3, i
        // goes 2, 4 and the result has 2 bytes.
        if (i > maxBytes) break;
        end = i;
    }
    return std::string(utf8.substr(0, end));
}

std::string Utf8Upper(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [c, len] = DecodeOne(utf8, i);
        if (c == kInvalid)
            out += utf8[i];  // malformed bytes are kept as they are
        else
            AppendUtf8(out, UpperOf(c));
        i += len;
    }
    return out;
}

// Malformed bytes must match exactly, since upper-casing leaves them unchanged.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return Utf8Upper(a) == Utf8Upper(b); }

std::string Trim(std::string_view s) {
    auto blank = [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        // Testing single bytes can't split a character, because every byte of a multi-byte UTF-8
        // sequence is 0x80 or higher.
        return b <= 0x20 || b == 0x7F;
    };
    std::size_t first = 0, last = s.size();
    while (first < last && blank(s[first])) ++first;
    while (last > first && blank(s[last - 1])) --last;
    return std::string(s.substr(first, last - first));
}

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool HasControlCharacters(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [c, len] = DecodeOne(utf8, i);
        // A lone byte 0x85 is malformed and not counted here; the control character U+0085 is the
        // pair C2 85.
        if (c != kInvalid && IsControlCharacter(c)) return true;
        i += len;
    }
    return false;
}

// Tabs and line breaks are control characters too and get replaced. The result can outgrow the
// input, as U+FFFD takes three bytes in place of one.
std::string SanitizeText(std::string_view bytes, char replacement) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto [c, len] = DecodeOne(bytes, i);
        if (c == kInvalid)
            AppendUtf8(out, 0xFFFD);
        else if (IsControlCharacter(c))
            out += replacement;
        else
            out.append(bytes.substr(i, len));
        i += len;
    }
    return out;
}

std::string EscapeControlCharacters(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto [c, len] = DecodeOne(bytes, i);
        // Both cases take exactly one byte, so bytes[i] is the whole unit; for kInvalid the code
        // point is no use and the raw byte is what gets printed.
        if (c == kInvalid || c < 0x80) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == kInvalid || IsControlCharacter(c)) {
                out += "\\x";
                // High half first: 0x1B gives '1', then 'b'.
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += static_cast<char>(b);
            }
        } else if (IsControlCharacter(c)) {
            // The characters left here are U+0080 to U+009F, so the upper two digits are always 00
            // and U+0085 ends in "85".
            out += "\\u00";
            out += kHex[(c >> 4) & 15];
            out += kHex[c & 15];
        } else {
            out.append(bytes.substr(i, len));
        }
        i += len;
    }
    return out;
}

}  // namespace vmx::base
