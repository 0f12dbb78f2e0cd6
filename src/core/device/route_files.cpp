/*
 * Reads and builds route files, which consist of a big-endian header, entries of one fixed size
 * and a checksum, and derives templates from their entries. Entries are held in memory with
 * little-endian words: reading swaps a copy, and building swaps back before the checksum is taken,
 * because the checksum covers the bytes as they stand in the file. A further function splits a
 * point path into the names of its four levels.
 */
#include "device/route_files.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/byte_order.h"
#include "base/crc.h"
#include "base/oem_text.h"
#include "base/regular_file.h"
#include "base/rounding.h"
#include "device/byte_order_conversion.h"
#include "device/file_dates.h"

namespace vmx::device {
namespace {

void Swap16(std::span<std::uint8_t> b, std::size_t off) {
    // A field that would run past the end is left alone, so entries of any length can be passed.
    if (off + 2 <= b.size()) std::swap(b[off], b[off + 1]);
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t off) {
    return off + 2 <= b.size() ? static_cast<std::uint16_t>(b[off] | b[off + 1] << 8) : 0;
}

void SwapTaskFields(std::span<std::uint8_t> entry, std::uint16_t form) {
    if (form == kTaskFormSpectrum) {
        Swap16(entry, 196);
        Swap16(entry, 201);
    } else if (form >= kTaskFormHeader && entry.size() >= kRouteTaskOffset + 74) {
        // What the form exceeds kTaskFormHeader by is the record type; TemplateFromRouteEntry
        // derives its Type in the same way.
        SwapHeaderFields(form - kTaskFormHeader, entry.subspan(kRouteTaskOffset, 74));
    }
}

std::string ZeroTerminated(std::span<const std::uint8_t> b) {
    auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
    return std::string(b.begin(), end);
}

// Names are written by the instruments in their OEM code page, as every text of theirs.
std::string ZeroTerminatedText(std::span<const std::uint8_t> b) { return base::OemToUtf8(ZeroTerminated(b)); }

}  // namespace

void RouteEntryToLittleEndian(std::span<std::uint8_t> entry) {
    // The form word must be swapped first, since its little-endian value decides which task fields
    // are swapped after it.
    Swap16(entry, 192);
    Swap16(entry, 194);
    SwapTaskFields(entry, U16(entry, 192));
}

void RouteEntryToBigEndian(std::span<std::uint8_t> entry) {
    // Runs before the form word is swapped, the reverse of the order above: afterwards a form of 2
    // would read as 512 and select the wrong fields.
    SwapTaskFields(entry, U16(entry, 192));
    Swap16(entry, 192);
    Swap16(entry, 194);
}

std::uint16_t RouteFileChecksum(std::span<const std::uint8_t> header,
                                const std::vector<std::span<const std::uint8_t>>& entries) {
    std::uint16_t crc = base::Crc16Msb(header);
    static const std::array<std::uint8_t, kRouteEntrySizeV2> kZeros{};
    for (auto e : entries) {
        const std::size_t n = std::min(e.size(), kRouteEntrySizeV2);
        crc = base::Crc16Msb(e.first(n), crc);
        // Shorter entries are checksummed as if zero-filled to the version 2 size, so the sum
        // covers padding that the file itself does not contain.
        crc = base::Crc16Msb(std::span<const std::uint8_t>(kZeros).first(kRouteEntrySizeV2 - n), crc);
    }
    return crc;
}

std::optional<RouteFile> ReadRouteFile(std::span<const std::uint8_t> contents) {
    if (contents.size() < kRouteHeaderSize) return std::nullopt;
    RouteFile file;
    file.DeclaredCount = base::GetU16(contents, 2, base::Endian::Big);
    file.Version = base::GetU32(contents, 6, base::Endian::Big);
    const std::size_t size = file.EntrySize();
    std::vector<std::span<const std::uint8_t>> raw;
    std::size_t pos = kRouteHeaderSize;
    // The bytes present decide how many entries are read; DeclaredCount is only reported. pos
    // never passes the end, so the unsigned difference cannot wrap.
    while (contents.size() - pos >= size) {
        auto bytes = contents.subspan(pos, size);
        // These spans keep the file's own byte order for the checksum, while the entry gets a
        // swapped copy.
        raw.push_back(bytes);
        RouteEntry e;
        e.Bytes.assign(bytes.begin(), bytes.end());
        RouteEntryToLittleEndian(e.Bytes);
        e.Name = ZeroTerminatedText(std::span<const std::uint8_t>(e.Bytes).first(kRoutePathSize));
        file.Entries.push_back(std::move(e));
        pos += size;
    }
    // With fewer than two bytes left, StoredChecksum stays unset. A checksum that differs is
    // recorded in ChecksumOk, and the file is still returned.
    if (contents.size() - pos >= 2) {
        file.StoredChecksum = base::GetU16(contents, pos, base::Endian::Big);
        file.ChecksumOk = *file.StoredChecksum == RouteFileChecksum(contents.first(kRouteHeaderSize), raw);
    }
    return file;
}

std::optional<RouteFile> LoadRouteFile(const std::filesystem::path& path) {
    // The header, as many of the larger entries as a 16-bit count can declare, and the two
    // checksum bytes.
    constexpr std::uint64_t kMaxRouteFile = kRouteHeaderSize + 65535 * kRouteEntrySizeV2 + 2;
    std::vector<std::uint8_t> contents;
    if (base::ReadRegularFile(path, kMaxRouteFile, contents) != base::FileRead::Ok) return std::nullopt;
    auto file = ReadRouteFile(contents);
    if (file) file->Date = FileDate(path);
    return file;
}

std::vector<std::uint8_t> BuildRouteFile(std::uint32_t version, const std::vector<std::vector<std::uint8_t>>& entries) {
    const std::size_t size = version == 2 ? kRouteEntrySizeV2 : kRouteEntrySizeV1;
    std::vector<std::uint8_t> file(kRouteHeaderSize, 0);
    base::PutU16(file, 0, static_cast<std::uint16_t>(kRouteHeaderSize), base::Endian::Big);
    // The count field has 16 bits, so callers must pass no more than 65535 entries.
    base::PutU16(file, 2, static_cast<std::uint16_t>(entries.size()), base::Endian::Big);
    base::PutU32(file, 6, version, base::Endian::Big);
    for (const auto& e : entries) {
        std::vector<std::uint8_t> bytes(size, 0);
        // An entry shorter than the version's size is filled up with zeros and a longer one is
        // cut.
        std::copy_n(e.begin(), std::min(e.size(), size), bytes.begin());
        RouteEntryToBigEndian(bytes);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    // The spans are taken only after the last entry is in, because each insert may move the
    // vector's storage; they are used up before the checksum is appended.
    std::vector<std::span<const std::uint8_t>> raw;
    for (std::size_t i = 0; i < entries.size(); ++i)
        raw.push_back(std::span<const std::uint8_t>(file).subspan(kRouteHeaderSize + i * size, size));
    const std::uint16_t crc = RouteFileChecksum(std::span<const std::uint8_t>(file).first(kRouteHeaderSize), raw);
    // High byte first, as ReadRouteFile expects it.
    file.push_back(static_cast<std::uint8_t>(crc >> 8));
    file.push_back(static_cast<std::uint8_t>(crc));
    return file;
}

RouteTemplate TemplateFromRouteEntry(const RouteEntry& entry, std::uint32_t version) {
    RouteTemplate t;
    std::vector<std::uint8_t> b = entry.Bytes;
    b.resize(std::max(b.size(), kRouteEntrySizeV2), 0);  // version 1 entries end before the name
    t.PointPath = entry.Name;
    if (version == 2) t.Name = ZeroTerminatedText(std::span<const std::uint8_t>(b).subspan(kRouteNameOffset, kRouteNameSize - 1));
    const std::string block = ZeroTerminated(std::span<const std::uint8_t>(b).subspan(kRouteTaskBlockOffset, kRouteTaskBlockSize));
    // The block is stored with its length in front: "ABC" becomes 3, 'A', 'B', 'C'.
    t.TemplateData[0] = static_cast<std::uint8_t>(block.size());
    std::copy(block.begin(), block.end(), t.TemplateData.begin() + 1);

    t.TaskForm = U16(b, kRouteTaskFormOffset);
    auto& h = t.Header;
    if (t.TaskForm == kTaskFormSpectrum) {
        t.Type = 4;
        auto put16 = [&](std::size_t off, std::uint16_t v) { base::PutU16(h, off, v); };
        put16(64, U16(b, 196));
        // With halves rounded to even, 6 to 14 give 1 and set 128; 5 rounds to 0 and 15 to 2, so
        // both leave 0.
        h[1] = base::RoundHalfEven(b[198] / 10.0) == 1 ? 128 : 0;
        h[30] = b[199];
        h[2] = b[200] & 3;
        put16(20, U16(b, 201));
        h[15] = 2;  // the line count is the word at 20, not the 400..3200 code of byte 2
        // The entry keeps this and the following values as single bytes; the header has a 16-bit
        // word for each.
        put16(24, b[203]);
        put16(28, b[204]);
        put16(22, b[205]);
        put16(26, b[206]);
        put16(32, b[207]);
        put16(36, b[208]);
        put16(34, b[209]);
    } else if (t.TaskForm >= 2 && t.TaskForm != 256) {
        t.Type = t.TaskForm >= kTaskFormHeader ? t.TaskForm - kTaskFormHeader : t.TaskForm;
        std::copy_n(b.begin() + kRouteTaskOffset, h.size(), h.begin());
    }
    return t;
}

std::optional<std::array<std::string, 4>> RoutePointLevels(std::string_view pointPath) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : pointPath) {
        if (c == '/' || c == '\\') {
            // Empty parts are dropped, so leading, trailing and doubled separators make no
            // difference.
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    if (parts.size() < 4) return std::nullopt;
    std::array<std::string, 4> levels;
    // The last four parts count: "X/A/B/C/D" gives A, B, C and D, and whatever stands before them
    // is ignored.
    std::move(parts.end() - 4, parts.end(), levels.begin());
    return levels;
}

}  // namespace vmx::device
