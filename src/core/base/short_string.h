#pragma once
// Length-prefixed single-byte strings inside mask and defect-type blobs. Databases of earlier
// versions hold them in the Cyrillic Windows code page (1251); new ones are written the same way
// so that a character takes one byte, as the field sizes assume. Text the code page cannot hold
// is written as UTF-8. Reading accepts both.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vmx::base {

// The text of a field (length byte, then the characters); a length beyond the field is cut to it.
std::string ReadShortString(std::span<const std::uint8_t> field);
// Writes `text` into the whole field: length byte, at most field.size() - 1 characters (never a
// partial one), zeros after. An empty field is left alone.
void WriteShortString(std::span<std::uint8_t> field, std::string_view text);

}  // namespace vmx::base
