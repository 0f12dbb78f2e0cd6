#pragma once
// Text conversions. Everything inside the program is UTF-8; the instruments write OEM (CP866).
#include <cstddef>
#include <string>
#include <string_view>

namespace vmx::base {

std::string OemToUtf8(std::string_view oem);
// Characters without a CP866 form, and every byte of malformed UTF-8, become '?'.
std::string Utf8ToOem(std::string_view utf8);

// Length in characters (code points) of UTF-8 text, and the text cut to at most n characters
// without splitting a character. A malformed byte counts as one character.
std::size_t Utf8Length(std::string_view utf8);
std::string Utf8Left(std::string_view utf8, std::size_t n);

// Upper case of Latin (ASCII and Latin-1) and Cyrillic letters (names compared "ignoring
// case"); everything else, malformed bytes included, stays as it is.
std::string Utf8Upper(std::string_view utf8);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Without blanks and control characters at both ends.
std::string Trim(std::string_view s);

}  // namespace vmx::base
