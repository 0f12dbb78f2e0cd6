#pragma once
// Text conversions. Everything inside the program is UTF-8; the instruments write OEM (CP866).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vmx::base {

std::string OemToUtf8(std::string_view oem);
// Characters without a CP866 form, and every byte of malformed UTF-8, become '?'.
std::string Utf8ToOem(std::string_view utf8);

// Windows Cyrillic (code page 1251), the single-byte text of databases of earlier versions.
std::string AnsiToUtf8(std::string_view ansi);
// nullopt when a character has no single-byte form or the text is not well-formed UTF-8.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Length in characters (code points) of UTF-8 text, and the text cut to at most n characters
// without splitting a character. A malformed byte counts as one character.
std::size_t Utf8Length(std::string_view utf8);
std::string Utf8Left(std::string_view utf8, std::size_t n);
// The text cut to at most `maxBytes` bytes without splitting a character.
std::string Utf8LeftBytes(std::string_view utf8, std::size_t maxBytes);

// Upper case of Latin (ASCII and Latin-1) and Cyrillic letters (names compared "ignoring
// case"); everything else, malformed bytes included, stays as it is.
std::string Utf8Upper(std::string_view utf8);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Without blanks and control characters at both ends.
std::string Trim(std::string_view s);

// Control characters: C0 (below U+0020), DEL and C1 (U+0080 to U+009F).
bool IsControlCharacter(char32_t c);
bool HasControlCharacters(std::string_view utf8);
// Text fit to store from outside data: each malformed byte becomes U+FFFD and each control
// character `replacement`.
std::string SanitizeText(std::string_view bytes, char replacement = '?');
// Text safe to print on a terminal: control characters and malformed bytes written as escapes
// ("\n", "\t", "\x1b", "\u0085"), so stored text can never drive the terminal.
std::string EscapeControlCharacters(std::string_view bytes);

}  // namespace vmx::base
