/*
 * Reads and writes fixed-size text fields whose first byte is the length, converting between the
 * field's bytes and UTF-8 strings. The field does not record its encoding: ReadShortString takes
 * well-formed UTF-8 as it is and decodes anything else as CP1251. WriteShortString prefers CP1251,
 * one byte per character, and falls back to UTF-8 when a character has no such byte.
 */
#include "diagnostics/short_string.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vmx::diagnostics {
namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F. 0x98 has no character.
constexpr std::array<char32_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The letters from 0xC0 on are contiguous in both sets, so an offset is enough: 0xE0 is 0x0410 +
// 0x20 = U+0430. The two tests leave 0x80 to 0xBF for the table, so its index stays within 0 to
// 63.
char32_t FromCp1251(std::uint8_t b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHighHalf[b - 0x80];
}

// The inverse of FromCp1251. U+FFFD is refused although the table contains it, since there it only
// marks the byte without a character. nullopt is what sends WriteShortString to UTF-8.
std::optional<std::uint8_t> ToCp1251(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (c - 0x0410));
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == c && c != 0xFFFD) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

// Puts six bits in each following byte and the rest in the lead byte: U+0416 splits into 0x10 and
// 0x16 and becomes 0xD0 0x96.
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

// Length in bytes of the well-formed UTF-8 character at s[i], 0 when malformed.
std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length. A continuation byte (0x80 to 0xBF) in this
    // place matches no pattern and gives 0.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    if (n == 2 && b < 0xC2) return 0;  // overlong
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Needs an n that Utf8CharLength returned and that is not 0, since nothing is checked again here.
// 0xD0 0x96 gives 0x10 << 6 | 0x16 = U+0416.
char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t n) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8CharLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string ReadShortString(std::span<const std::uint8_t> field) {
    if (field.empty()) return {};
    // The length byte may claim more than the field holds: 200 in a field of 10 bytes is cut to 9.
    const std::size_t length = std::min<std::size_t>(field[0], field.size() - 1);
    const std::string_view raw(reinterpret_cast<const char*>(field.data() + 1), length);
    if (IsUtf8(raw)) return std::string(raw);
    std::string out;
    // Two bytes per character suit Cyrillic letters; the few that need three, such as U+20AC,
    // merely make the string grow.
    out.reserve(raw.size() * 2);
    for (char c : raw) AppendUtf8(out, FromCp1251(static_cast<std::uint8_t>(c)));
    return out;
}

void WriteShortString(std::span<std::uint8_t> field, std::string_view text) {
    if (field.empty()) return;
    // Clears the rest of the field so that no earlier, longer text remains behind the new one.
    // `text` must therefore not point into `field`.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    // A length byte cannot express more than 255, however large the field is.
    const std::size_t capacity = std::min<std::size_t>(field.size() - 1, 255);
    // Single bytes when every character has one, else UTF-8 cut at a character boundary.
    std::string single;
    bool fits = true;
    // Stops once the field is full, so a character beyond the cut does not force the whole text
    // into UTF-8.
    for (std::size_t i = 0; i < text.size() && single.size() < capacity;) {
        const std::size_t n = Utf8CharLength(text, i);
        const auto byte = n == 0 ? std::nullopt : ToCp1251(DecodeUtf8(text, i, n));
        if (!byte) {
            fits = false;
            break;
        }
        single += static_cast<char>(*byte);
        i += n;
    }
    std::string_view bytes = single;
    if (!fits) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < text.size();) {
            // A malformed byte counts as one character; this keeps the loop moving and copies the
            // byte unchanged.
            const std::size_t n = std::max<std::size_t>(Utf8CharLength(text, i), 1);
            // With a capacity of 5, three two-byte characters are cut to two, 4 bytes in all,
            // rather than splitting the third.
            if (i + n > capacity) break;
            i += n;
            end = i;
        }
        bytes = text.substr(0, end);
    }
    field[0] = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field.begin() + 1);
}

}  // namespace vmx::diagnostics
