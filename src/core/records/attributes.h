#pragma once
// Attribute lists of plant nodes: up to ten numbered texts ("Company", "Machine", ...) kept as one
// blob per node.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_table.h"

namespace vmx::records {

struct AttributeEntry {
    std::uint16_t Number = 0;  // 1..10
    std::string Value;         // at most kAttrValueMax characters of the Windows code page
};

inline constexpr std::size_t kAttrEntrySize = 253;
inline constexpr std::size_t kAttrValueMax = 250;

// Reads the blob: u16 count, then count entries of 253 bytes (u16 number, length byte, text).
// Entries that the blob does not hold completely are dropped. Texts are one byte per character in
// the Windows Cyrillic code page (1251), as databases of every version hold them; rows written as
// UTF-8 by earlier builds of ours read as they were.
std::vector<AttributeEntry> ReadAttributes(std::span<const std::uint8_t> blob);
// The blob of a list; an empty list gives an empty blob (the caller deletes the row then). A value
// with a character the code page lacks, or longer than kAttrValueMax characters, is refused with
// vmx::Error naming the attribute: the stored slot can hold nothing else, and nothing is cut.
std::vector<std::uint8_t> WriteAttributes(const std::vector<AttributeEntry>& entries);
// Why a value cannot be stored for attribute `number`, in the user's words; nullopt when it can.
std::optional<std::string> AttributeValueProblem(int number, std::string_view value);

// The attribute name of a number 1..10 (empty for other numbers).
std::string AttributeName(int number);

// The list as shown: columns `AttrID` (hidden), `AttrName` and `AttrValue`, one row per entry in
// stored order and, when a file name is given, a last row numbered 0 named "File name".
RecordTable ShowAttributes(const std::vector<AttributeEntry>& entries,
                           const std::optional<std::string>& fileName = std::nullopt);

}  // namespace vmx::records
