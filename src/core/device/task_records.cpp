/*
 * Lays measuring tasks out as fixed-offset byte records, some in a buffer the caller supplies and
 * some as new vectors. A spectrum template header is decoded once by SpectrumTaskOf, and both the
 * route entry and the task file then place those values at their own offsets. Buffers other than
 * the directory entry start zeroed, so a field that is not written reads as zero. Checksums go in
 * last because they cover bytes written before them.
 */
#include "device/task_records.h"

#include <algorithm>
#include <cmath>

#include "base/byte_order.h"
#include "base/crc.h"
#include "base/date_time.h"
#include "base/number_format.h"
#include "base/oem_text.h"
#include "base/rounding.h"
#include "device/memory_image.h"
#include "device/route_files.h"
#include "device/template_params.h"

namespace vmx::device {
namespace {

// OEM text cut or blank-padded to `width` bytes.
void PutPadded(std::span<std::uint8_t> dest, std::string_view utf8, std::size_t width) {
    // The width counts OEM bytes after conversion, and `dest` must hold that many. Blanks go in
    // first and the text over them, so a 3-byte name in a 14-byte field ends in 11 blanks.
    const std::string oem = base::Utf8ToOem(utf8);
    std::fill_n(dest.begin(), width, std::uint8_t{' '});
    std::copy_n(oem.begin(), std::min(oem.size(), width), dest.begin());
}

void PutDate(std::span<std::uint8_t> record, double date) {
    const base::CivilTime c = base::DecodeDayCount(date);
    // Two digits of the year are kept: 2024 is stored as 24.
    record[6] = static_cast<std::uint8_t>(c.year % 100);
    record[7] = static_cast<std::uint8_t>(c.month);
    record[8] = static_cast<std::uint8_t>(c.day);
    record[9] = record[10] = record[11] = 0;
}

void PutHeadCrc(std::span<std::uint8_t> record) {
    // The sum starts at byte 6, so point, route, number and type lie outside it. Changing the
    // date, header or remark afterwards needs a new sum.
    base::PutU16(record, kHeadCrcOffset, base::Crc16Arc(record.subspan(6, kHeadCrcOffset - 6)));
}

}  // namespace

void PutTaskHead(std::span<std::uint8_t> record, const TaskHead& head) {
    // `record` must hold at least kImageRecordSize bytes. Clearing it first means a short header
    // or remark is followed by zeros, not by what the buffer held before.
    std::fill(record.begin(), record.begin() + kImageRecordSize, std::uint8_t{0});
    record[0] = head.point;
    record[1] = head.route;
    base::PutU16(record, 2, 1);
    record[4] = head.number;
    record[5] = head.type;
    PutDate(record, head.date);
    std::copy_n(head.header.begin(), std::min<std::size_t>(head.header.size(), kHeaderSize),
                record.begin() + kHeadHeaderOffset);
    // The cut counts characters before conversion, and the copy is bounded again in bytes. Unlike
    // the plant and workshop names, a short remark is not blank-padded.
    const std::string remark = base::Utf8ToOem(base::Utf8Left(head.remark, kHeadCommentSize));
    std::copy_n(remark.begin(), std::min(remark.size(), kHeadCommentSize), record.begin() + kHeadCommentOffset);
    PutHeadCrc(record);
}

void PutRouteDescription(std::span<std::uint8_t> record, std::uint8_t point, std::uint8_t route, std::uint8_t number,
                         double date, std::string_view plant, std::string_view workshop) {
    std::fill(record.begin(), record.begin() + kImageRecordSize, std::uint8_t{0});
    record[0] = point;
    record[1] = route;
    base::PutU16(record, 2, 1);
    record[4] = number;
    record[5] = kRouteDescriptionType;
    PutDate(record, date);
    base::PutU16(record, 32, 1);
    // The two names take the place of the remark as two adjacent 20-byte halves.
    PutPadded(record.subspan(kHeadCommentOffset), plant, 20);
    PutPadded(record.subspan(kHeadCommentOffset + 20), workshop, 20);
    PutHeadCrc(record);
}

void PutDirectoryEntry(std::span<std::uint8_t> entry, std::uint8_t point, std::uint8_t route, std::string_view name) {
    entry[0] = point;
    entry[1] = route;
    PutPadded(entry.subspan(2), name, kDirectoryNameSize);
}

SpectrumTask SpectrumTaskOf(std::span<const std::uint8_t> h) {
    // The header must reach byte 65. The high-pass bit becomes a frequency here, 10 when bit 7 of
    // byte 1 is set and otherwise 2, while the window stays an index of two bits.
    SpectrumTask t;
    t.upper = base::GetU16(h, 64);
    t.highPass = (h[1] & 0x80) != 0 ? 10 : 2;
    t.carrier = h[30];
    t.window = h[2] & 3;
    t.lines = static_cast<std::uint16_t>(records::SignalHeader(h).FftLineCount());
    t.input1 = h[24];
    t.input2 = h[28];
    t.amp1 = h[22];
    t.amp2 = h[26];
    t.trigger = h[32];
    t.averaging = h[36];
    t.averages = h[34];
    return t;
}

std::optional<std::vector<std::uint8_t>> RouteEntryOfTemplate(std::uint32_t version, std::string_view pointPath,
                                                              std::string_view name, int type,
                                                              std::span<const std::uint8_t> header,
                                                              std::span<const std::uint8_t> taskBlock) {
    const bool spectrum = type == 4;
    const bool whole = version == 2 && (type == 1 || type == 2 || type == 7 || type == 9 || type == 11);
    // Spectra pass with any version number, the whole-header types with version 2 alone. Any
    // version other than 2 gets the version 1 size below.
    if (!spectrum && !whole) return std::nullopt;
    std::vector<std::uint8_t> e(version == 2 ? kRouteEntrySizeV2 : kRouteEntrySizeV1, 0);
    const std::string path = base::Utf8ToOem(pointPath);
    // The last byte of the path field is left out of the copy, so the text stays zero-terminated.
    std::copy_n(path.begin(), std::min(path.size(), kRoutePathSize - 1), e.begin());
    if (!taskBlock.empty()) {
        // The first byte is a length and is bounded by both the field and the bytes present: a
        // length of 50 in a 31-byte block copies 30.
        const std::size_t n = std::min<std::size_t>({taskBlock[0], kRouteTaskBlockSize, taskBlock.size() - 1});
        std::copy_n(taskBlock.begin() + 1, n, e.begin() + kRouteTaskBlockOffset);
    }
    if (spectrum) {
        const SpectrumTask t = SpectrumTaskOf(header);
        // The form word tells the two layouts apart. The spectrum fields follow without alignment
        // gaps, so the line count sits at the odd offset 201.
        base::PutU16(e, kRouteTaskFormOffset, kTaskFormSpectrum);
        base::PutU16(e, 196, t.upper);
        e[198] = t.highPass;
        e[199] = t.carrier;
        e[200] = t.window;
        base::PutU16(e, 201, t.lines);
        e[203] = t.input1;
        e[204] = t.input2;
        e[205] = t.amp1;
        e[206] = t.amp2;
        e[207] = t.trigger;
        e[208] = t.averaging;
        e[209] = t.averages;
    } else {
        base::PutU16(e, kRouteTaskFormOffset, static_cast<std::uint16_t>(kTaskFormHeader + type));
        std::copy_n(header.begin(), std::min<std::size_t>(header.size(), kHeaderSize), e.begin() + kRouteTaskOffset);
    }
    if (version == 2) {
        const std::string oem = base::Utf8ToOem(name);
        std::copy_n(oem.begin(), std::min(oem.size(), kRouteNameSize - 1), e.begin() + kRouteNameOffset);
    }
    return e;
}

std::vector<std::uint8_t> BuildSpectrumTaskFile(std::span<const std::uint8_t> header) {
    constexpr auto kBig = base::Endian::Big;
    const SpectrumTask t = SpectrumTaskOf(header);
    std::vector<std::uint8_t> f(kTaskFileSize, 0);
    const std::array<std::uint8_t, 2> inputs{t.input1, t.input2};
    const std::array<std::uint8_t, 2> amps{t.amp1, t.amp2};
    // Input 3 means off and is not counted. Two channels on one input still count as two, so the
    // word at 0 is 1, 2 or 3.
    const int channels = (t.input1 < 3 ? 1 : 0) + (t.input2 < 3 ? 1 : 0);
    base::PutU16(f, 0, static_cast<std::uint16_t>(1 + channels), kBig);
    base::PutU16(f, 2, 238, kBig);
    base::PutU16(f, 4, 2, kBig);
    base::PutU16(f, 6, 2, kBig);
    base::PutU16(f, 8, t.lines, kBig);
    // The second channel comes last, so on a shared input its values win.
    for (std::size_t c = 0; c < 2; ++c) {
        const std::size_t v = inputs[c];
        // Values are filed by input, not by channel: input 2 puts its window in byte 66. An index
        // of 3 would run into the neighbouring field, here byte 67.
        if (v >= 3) continue;
        base::PutU16(f, 38 + 2 * v, t.upper, kBig);
        f[64 + v] = t.window;
        f[68 + v] = 1;
        f[80 + v] = amps[c];
        f[83 + v] = static_cast<std::uint8_t>(t.upper & 0xFF);
        f[86 + v] = t.highPass;
        f[89 + v] = t.carrier;
    }
    base::PutU16(f, 62, t.upper, kBig);
    // The floor of 25 keeps the logarithm defined and not negative. 400 lines give log2(16) = 4
    // and the code 10; 25 or fewer give 6.
    const double lines = std::max<double>(t.lines, 25);
    f[67] = static_cast<std::uint8_t>(base::RoundHalfEven(std::log2(lines / 25)) + 6);
    f[71] = t.input1;
    f[72] = t.input2;
    f[73] = t.trigger;
    f[74] = t.averaging;
    f[75] = t.averages;
    const std::span<const std::uint8_t> all(f);
    // The order matters: the first sum covers bytes 10 to 245 and is stored at 246, and the second
    // covers bytes 0 to 251, the first sum included.
    base::PutU16(f, 246, base::Crc16Msb(all.subspan(10, 236)), kBig);
    base::PutU16(f, 252, base::Crc16Msb(all.first(252)), kBig);
    return f;
}

std::string TaskFileName(double now, int position) {
    // Position 2 on 5 March at 14:07:09 gives "0305_140709_2.fft". The year is not part of the
    // name.
    const base::CivilTime c = base::DecodeDayCount(now);
    return base::FormatText("%.2d%.2d_%.2d%.2d%.2d_%d.fft", {c.month, c.day, c.hour, c.minute, c.second, position});
}

}  // namespace vmx::device
