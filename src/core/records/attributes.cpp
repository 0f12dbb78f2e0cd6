#include "records/attributes.h"

#include <algorithm>

#include "app/texts.h"
#include "base/oem_text.h"
#include "records/blob_fields.h"

namespace vmx::records {
namespace {
// The longest prefix of at most `max` bytes that does not split a UTF-8 character.
std::string CutBytes(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}
}  // namespace

std::vector<AttributeEntry> ReadAttributes(std::span<const std::uint8_t> blob) {
    std::vector<AttributeEntry> entries;
    if (blob.size() < 2) return entries;
    const std::size_t count = std::min<std::size_t>(U16At(blob, 0), (blob.size() - 2) / kAttrEntrySize);
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t off = 2 + i * kAttrEntrySize;
        AttributeEntry e;
        e.Number = U16At(blob, off);
        const std::size_t len = std::min<std::size_t>(ByteAt(blob, off + 2), kAttrValueMax);
        e.Value.assign(reinterpret_cast<const char*>(blob.data() + off + 3), len);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<std::uint8_t> WriteAttributes(const std::vector<AttributeEntry>& entries) {
    if (entries.empty()) return {};
    const std::size_t count = std::min<std::size_t>(entries.size(), 0xFFFF);
    std::vector<std::uint8_t> blob(2 + count * kAttrEntrySize, 0);
    PutU16At(blob, 0, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t off = 2 + i * kAttrEntrySize;
        PutU16At(blob, off, entries[i].Number);
        const std::string text = CutBytes(entries[i].Value, kAttrValueMax);
        blob[off + 2] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), blob.begin() + static_cast<std::ptrdiff_t>(off + 3));
    }
    return blob;
}

std::string AttributeName(int number) {
    static constexpr const char* kKeys[] = {"strAttribute1", "strAttribute2", "strAttribute3", "strAttribute4",
                                            "strAttribute5", "strAttribute6", "strAttribute7", "strAttribute8",
                                            "strAttribute9", "strAttribute10"};
    if (number < 1 || number > 10) return {};
    return base::Utf8Left(app::Tr(kKeys[number - 1]), 60);
}

RecordTable ShowAttributes(const std::vector<AttributeEntry>& entries, const std::optional<std::string>& fileName) {
    RecordTable t;
    t.AddColumn("AttrID", "AttrID");
    t.AddColumn("AttrName", app::Tr("StrAttrNameTitle"));
    t.AddColumn("AttrValue", app::Tr("StrAttrValueTitle"));
    auto add = [&t](std::int64_t id, std::string name, std::string value) {
        const std::size_t row = t.AddRow();
        t.Set(row, "AttrID", id);
        t.Set(row, "AttrName", std::move(name));
        t.Set(row, "AttrValue", std::move(value));
    };
    for (const AttributeEntry& e : entries) add(e.Number, AttributeName(e.Number), e.Value);
    if (fileName) add(0, app::Tr("IDS_120"), *fileName);
    t.SetVisible("AttrID", false);
    return t;
}

}  // namespace vmx::records
