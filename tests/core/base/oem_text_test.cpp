/*
 * Checks conversions between UTF-8 and two single-byte Cyrillic encodings, and the UTF-8 helpers
 * for counting, cutting, changing case, trimming, validating and cleaning text. The two encoders
 * treat failure differently: Utf8ToOem puts a question mark in place of what it can't convert,
 * while Utf8ToAnsi gives no result at all. Counting and cutting take each malformed byte as one
 * character, so damaged input still has a defined length.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/oem_text.h"

namespace vmx::base {
namespace {

TEST(OemText, KnownBytes) {
    // The small letters are not in one run: "п" is 0xAF, but the next letter "р" is 0xE0, with the
    // box-drawing characters between. One fixed offset can't map them all.
    const std::pair<unsigned char, const char*> cases[] = {
        {0x80, "А"}, {0x9F, "Я"}, {0xA0, "а"}, {0xAF, "п"}, {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"},
        {0xC9, "╔"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "р"}, {0xEF, "я"}, {0xF0, "Ё"}, {0xF1, "ё"},
        {0xF8, "°"}, {0xFC, "№"}, {0xFF, "\u00A0"},
    };
    for (const auto& [byte, utf8] : cases) {
        const std::string oem(1, static_cast<char>(byte));
        EXPECT_EQ(OemToUtf8(oem), utf8) << int(byte);
        EXPECT_EQ(Utf8ToOem(utf8), oem) << int(byte);
    }
    EXPECT_EQ(OemToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2, T58K!"), "Привет, T58K!");
    EXPECT_EQ(Utf8ToOem("Ёлка 12"), "\xF0\xAB\xAA\xA0 12");
}

TEST(OemText, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = OemToUtf8(all);
    // 256 characters from 256 bytes means that each byte, zero and the control codes included,
    // becomes exactly one character. The way back then proves that no two bytes share one.
    EXPECT_EQ(Utf8Length(utf8), 256u);
    EXPECT_EQ(Utf8ToOem(utf8), all);
}

TEST(OemText, UnmappableAndMalformedBecomeQuestionMarks) {
    // A valid character that can't be mapped gives one question mark whatever its length, but a
    // malformed sequence gives one per byte. After a bad lead byte decoding resumes at the very
    // next byte, so the "A" after 0xD0 survives.
    const std::pair<std::string, std::string> cases[] = {
        {"€5", "?5"},
        {"a\xF0\x9F\x98\x80z", "a?z"},        // emoji: valid, but not in the code page
        {"a\xFFz", "a?z"},                    // not a UTF-8 byte
        {"a\xD0", "a?"},                      // cut off at the end
        {"\xD0\x41", "?A"},                   // lead byte without continuation
        {"\xC0\xAF", "??"},                   // overlong '/'
        {"\xE0\x80\xAF", "???"},               // overlong '/' in three bytes
        {"\xED\xA0\x80", "???"},              // surrogate
        {"\x80\xBF", "??"},                   // stray continuations
        {"\xE2\x94", "??"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(Utf8ToOem(in), want);
}

TEST(Utf8, LengthAndLeft) {
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Length("Привет"), 6u);
    EXPECT_EQ(Utf8Length("a€😀"), 3u);
    EXPECT_EQ(Utf8Length("a\xFF\xD0"), 3u);  // each malformed byte counts once
    EXPECT_EQ(Utf8Left("Привет", 3), "При");
    EXPECT_EQ(Utf8Left("Привет", 0), "");
    EXPECT_EQ(Utf8Left("Привет", 10), "Привет");
    EXPECT_EQ(Utf8Left("a€😀b", 3), "a€😀");
    // 0xE2 starts a three-byte character that is cut short, so it counts alone as the third
    // character and 0x82 would be the fourth.
    EXPECT_EQ(Utf8Left("ab\xE2\x82", 3), "ab\xE2");
}

TEST(Utf8, CaseAndTrim) {
    // Only ASCII and Russian letters change; "é" and "ß" stay as they are.
    EXPECT_EQ(Utf8Upper("ёжик Ёлка abc xyz 123 éß€"), "ЁЖИК ЁЛКА ABC XYZ 123 Éß€");
    EXPECT_EQ(Utf8Upper("абвгдежзийклмнопрстуфхцчшщъыьэюя"), "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(Utf8Upper("a\xFF" "b"), "A\xFF" "B");
    EXPECT_TRUE(EqualsIgnoreCase("Цех Nr. 1", "цЕХ nR. 1"));
    EXPECT_TRUE(EqualsIgnoreCase("ёлка", "ЁЛКА"));
    // "ё" and "е" differ by more than case, so they stay different letters.
    EXPECT_FALSE(EqualsIgnoreCase("ёлка", "елка"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
    // Control characters are trimmed along with spaces, while the space inside the text stays.
    EXPECT_EQ(Trim(" \t\r\n Насос 1 \x7F\x01"), "Насос 1");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("x"), "x");
}

TEST(AnsiText, KnownBytesAndRoundTrip) {
    EXPECT_EQ(AnsiToUtf8("\xD7\xE0\xF1\xF2\xEE\xF2\xE0 \xA8\xB8 \xB9"), "Частота Ёё №");
    EXPECT_EQ(Utf8ToAnsi("Частота Ёё №"), std::optional<std::string>("\xD7\xE0\xF1\xF2\xEE\xF2\xE0 \xA8\xB8 \xB9"));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // no character there
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), std::optional<std::string>(one)) << b;
    }
    // No single-byte form, or not UTF-8 at all.
    EXPECT_FALSE(Utf8ToAnsi("日本").has_value());
    EXPECT_FALSE(Utf8ToAnsi("\xFF").has_value());
    // The replacement character is valid UTF-8, yet it must fail like any other character without
    // a byte of its own.
    EXPECT_FALSE(Utf8ToAnsi("\xEF\xBF\xBD").has_value());  // the replacement character
}

TEST(Utf8, ValidityAndByteCut) {
    EXPECT_TRUE(IsValidUtf8("abc Жж 😀"));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xD0"));              // cut short
    EXPECT_EQ(Utf8LeftBytes("aЖb", 2), "a");        // never half a character
    // "Ж" takes two bytes, so three bytes are the least that hold "aЖ".
    EXPECT_EQ(Utf8LeftBytes("aЖb", 3), "aЖ");
    EXPECT_EQ(Utf8LeftBytes("aЖb", 99), "aЖb");
}

// Text from outside on its way into storage, and stored text on its way to a terminal.
TEST(Utf8, ControlCharactersAreReplacedOrEscaped) {
    struct Case {
        std::string in, sanitized, escaped;
    };
    const Case cases[] = {
        {"Pump 1/2", "Pump 1/2", "Pump 1/2"},
        {"Жж\t1", "Жж?1", "Жж\\t1"},
        {"a\x1b[31mred", "a?[31mred", "a\\x1b[31mred"},
        {"line\r\nnext", "line??next", "line\\r\\nnext"},
        {"del\x7f", "del?", "del\\x7f"},
        {"c1\xC2\x85", "c1?", "c1\\u0085"},          // NEL, a C1 control
        {"\xff\xfe bad", "\xEF\xBF\xBD\xEF\xBF\xBD bad", "\\xff\\xfe bad"},
        {std::string("n\0ul", 4), "n?ul", "n\\x00ul"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeText(c.in), c.sanitized) << c.escaped;
        EXPECT_TRUE(IsValidUtf8(SanitizeText(c.in))) << c.escaped;
        EXPECT_FALSE(HasControlCharacters(SanitizeText(c.in))) << c.escaped;
        EXPECT_EQ(EscapeControlCharacters(c.in), c.escaped);
        // In valid text only control characters are changed by sanitizing, so a difference proves
        // there was one. The validity test excludes the row with malformed bytes, which changes
        // without containing any.
        EXPECT_EQ(HasControlCharacters(c.in), c.in != c.sanitized && IsValidUtf8(c.in)) << c.escaped;
    }
}

}  // namespace
}  // namespace vmx::base
