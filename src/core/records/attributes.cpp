/*
 * Turns an attribute list into its stored blob and back, and into a table for display. Reading
 * trusts the stored count only as far as whole entries fit. Writing passes each value through
 * AttributeValueProblem, the same test that callers can use on their own, and throws its message
 * instead of storing an altered text. Names are not stored; they are looked up from the entry's
 * number when shown.
 */
#include "records/attributes.h"

#include <algorithm>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "base/short_string.h"
#include "records/blob_fields.h"

namespace vmx::records {
namespace {
// The characters of `text` that the Windows code page lacks, each once, in order.
std::string Unstorable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the step grows until the next
        // lead byte and a two-byte letter is tested as one unit.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string_view c = text.substr(i, n);
        if (!base::Utf8ToAnsi(c) && out.find(c) == std::string::npos) out += c;
        i += n;
    }
    return out;
}
}  // namespace

std::vector<AttributeEntry> ReadAttributes(std::span<const std::uint8_t> blob) {
    std::vector<AttributeEntry> entries;
    if (blob.size() < 2) return entries;
    // The smaller of the declared count and what fits: a 300-byte blob declaring 3 entries yields
    // (300 - 2) / 253 = 1. This bound also keeps the subspan below inside the blob.
    const std::size_t count = std::min<std::size_t>(U16At(blob, 0), (blob.size() - 2) / kAttrEntrySize);
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t off = 2 + i * kAttrEntrySize;
        AttributeEntry e;
        e.Number = U16At(blob, off);
        e.Value = base::ReadShortString(blob.subspan(off + 2, kAttrValueMax + 1));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::string> AttributeValueProblem(int number, std::string_view value) {
    const std::optional<std::string> text = base::Utf8ToAnsi(value);
    // Length is checked after conversion because the limit counts code page bytes: 250 Cyrillic
    // letters take 500 bytes in UTF-8 but still fit.
    if (!text) return app::TrF("strAttrUnstorable", {AttributeName(number), Unstorable(value)});
    if (text->size() > kAttrValueMax)
        return app::TrF("strAttrTooLong", {AttributeName(number), static_cast<std::int64_t>(kAttrValueMax)});
    return std::nullopt;
}

std::vector<std::uint8_t> WriteAttributes(const std::vector<AttributeEntry>& entries) {
    if (entries.empty()) return {};
    const std::size_t count = std::min<std::size_t>(entries.size(), 0xFFFF);
    // Zero filling leaves the unused tail of each fixed-size slot as zeros after a short text.
    std::vector<std::uint8_t> blob(2 + count * kAttrEntrySize, 0);
    PutU16At(blob, 0, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t off = 2 + i * kAttrEntrySize;
        PutU16At(blob, off, entries[i].Number);
        // Throwing here guarantees that the conversion below has a value and that its length fits
        // both the slot and the length byte.
        if (auto problem = AttributeValueProblem(entries[i].Number, entries[i].Value)) throw vmx::Error(*problem);
        const std::optional<std::string> text = base::Utf8ToAnsi(entries[i].Value);
        blob[off + 2] = static_cast<std::uint8_t>(text->size());
        std::copy(text->begin(), text->end(), blob.begin() + static_cast<std::ptrdiff_t>(off + 3));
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
