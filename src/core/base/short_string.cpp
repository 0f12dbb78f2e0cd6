/*
 * Reads and writes fixed-size text fields that start with a length byte, choosing between code
 * page 1251 and UTF-8 by whether the bytes or characters fit the encoding.
 */
#include "base/short_string.h"

#include <algorithm>

#include "base/oem_text.h"

namespace vmx::base {

std::string ReadShortString(std::span<const std::uint8_t> field) {
    if (field.empty()) return {};
    const std::size_t length = std::min<std::size_t>(field[0], field.size() - 1);
    const std::string_view raw(reinterpret_cast<const char*>(field.data() + 1), length);
    return base::IsValidUtf8(raw) ? std::string(raw) : base::AnsiToUtf8(raw);
}

void WriteShortString(std::span<std::uint8_t> field, std::string_view text) {
    if (field.empty()) return;
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    // One byte goes to the length, which can't express more than 255.
    const std::size_t capacity = std::min<std::size_t>(field.size() - 1, 255);
    // Single bytes when every character that fits has one, else UTF-8 cut at a character boundary.
    const auto single = base::Utf8ToAnsi(base::Utf8Left(text, capacity));
    // In UTF-8 the limit counts bytes, so fewer characters may fit.
    const std::string bytes = single ? *single : base::Utf8LeftBytes(text, capacity);
    field[0] = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field.begin() + 1);
}

}  // namespace vmx::base
