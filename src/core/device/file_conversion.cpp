/*
 * Turns loaded instrument files into the measurements the program stores, each a type, a name, a
 * date, a header and a data block. ConvertFile selects a converter by file kind, and spectrum
 * files branch again by layout. The converters pick fields at fixed offsets, build a little-endian
 * header and widen sample values to doubles behind a common prefix. Arrays are range-checked
 * before they are read; a failed check throws DoesNotFit, which ConvertFile turns into a log line
 * and an empty result. Templates take a separate path that copies their bytes unchanged.
 */
#include "device/file_conversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <limits>

#include "app/log.h"
#include "base/mantissa.h"
#include "base/rounding.h"
#include "device/byte_order_conversion.h"
#include "records/alignment.h"
#include "records/blob_fields.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "records/measurement_name.h"

namespace vmx::device {
namespace {

using records::ByteAt;
using records::F32At;
using records::U16At;
using records::U32At;

// Thrown inside this file when a file claims more than its buffer holds.
struct DoesNotFit {};

// Assembles a header of fixed size, with multi-byte fields stored lowest byte first on any host.
// Fields that are not set stay 0, apart from byte 15. Offsets are not checked, so callers must
// stay within kHeaderSize. Take moves the bytes out, so it has to be the last call on a builder.
class HeaderBuilder {
public:
    HeaderBuilder() : h_(records::kHeaderSize, 0) { h_[15] = 3; }
    void Byte(std::size_t off, std::uint8_t v) { h_[off] = v; }
    void Word(std::size_t off, std::uint16_t v) {
        h_[off] = static_cast<std::uint8_t>(v);
        h_[off + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void DWord(std::size_t off, std::uint32_t v) {
        // 0x01020304 is stored as 04 03 02 01.
        for (std::size_t i = 0; i < 4; ++i) h_[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void Float(std::size_t off, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        DWord(off, bits);
    }
    void Mantissa(std::size_t mOff, std::size_t eOff, float value) {
        double x = value;
        // Not-a-number is replaced by 0 before encoding, so such a reading gives the header fields
        // of a zero value.
        if (std::isnan(x)) x = 0;
        const auto m = base::EncodeMantissa(x);
        Word(mOff, m.mantissa);
        h_[eOff] = m.exponent;
    }
    std::vector<std::uint8_t> Take() { return std::move(h_); }
    std::span<const std::uint8_t> View() const { return h_; }

private:
    std::vector<std::uint8_t> h_;
};

// The nearest whole number as a 16-bit field; values a field cannot hold are kept at its ends.
std::uint16_t NearestU16(double v) {
    // Infinity ends up here too and gives 0, whereas a finite value above the range becomes 65535.
    if (!std::isfinite(v) || v <= 0) return 0;
    if (v >= 65535) return 65535;
    return static_cast<std::uint16_t>(base::RoundHalfEven(v));
}

void RequireRange(const LoadedFile& f, std::uint64_t off, std::uint64_t bytes) {
    // Testing the offset first keeps the subtraction from wrapping below zero. For a 100-byte
    // buffer, offset 96 with 8 bytes fails because 8 is more than the remaining 4.
    if (off > f.Data.size() || bytes > f.Data.size() - off) throw DoesNotFit{};
}

// Builds the block that precedes the sample values: selected ranges of the file moved to their new
// places, the rest 0. The last range ends at byte 247, just before the two bytes set by hand.
// `input` is 0 for layouts without a channel of their own.
std::vector<std::uint8_t> DataPrefix(std::span<const std::uint8_t> d, std::uint8_t input) {
    std::vector<std::uint8_t> p(kDataPrefixSize, 0);
    auto copy = [&](std::size_t from, std::size_t n, std::size_t to) {
        for (std::size_t i = 0; i < n; ++i) p[to + i] = ByteAt(d, from + i);
    };
    copy(103, 15, 60);
    copy(119, 2, 75);
    copy(60, 4, 77);
    copy(126, 12, 106);
    copy(138, 124, 124);
    p[248] = 0x82;
    p[249] = input;
    return p;
}

// Appends the eight bytes of the double lowest first, independent of the host's byte order.
void AppendDouble(std::vector<std::uint8_t>& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Counts the zero values at the start of an array, with a result of at least 1. The values 0, 0,
// 0, 5 give 3, and an array starting with a non-zero value gives 1. The caller must have checked
// the range.
std::uint16_t LeadingZeroFloats(std::span<const std::uint8_t> d, std::size_t off, std::size_t n) {
    std::size_t k = 0;
    while (k < n && F32At(d, off + 4 * k) == 0.0f) ++k;
    return static_cast<std::uint16_t>(std::clamp<std::size_t>(k, 1, 65535));
}

// The same count and the same lower limit for 16-bit values.
std::uint16_t LeadingZeroWords(std::span<const std::uint8_t> d, std::size_t off, std::size_t n) {
    std::size_t k = 0;
    while (k < n && U16At(d, off + 2 * k) == 0) ++k;
    return static_cast<std::uint16_t>(std::clamp<std::size_t>(k, 1, 65535));
}

ConvertedMeasurement Made(int type, std::vector<std::uint8_t> header, std::vector<std::uint8_t> data,
                          std::string_view baseName, double date) {
    ConvertedMeasurement m;
    m.Type = type;
    // The name is derived from the header, so this must come before the header is moved away.
    m.Name = records::MeasurementName(type, header, baseName);
    m.CreationDate = date;
    m.Header = std::move(header);
    m.Data = std::move(data);
    return m;
}

std::uint64_t StandardChannelValues(bool spectrum, std::uint8_t sizeCode) {
    // Avoids an oversized shift. The huge result fails the caller's 65535 limit, and the division
    // by 8 leaves room for multiplying by a value width.
    if (sizeCode >= 40) return std::numeric_limits<std::uint64_t>::max() / 8;
    // Spectra scale from 25 values at code 6: code 8 gives 100, code 4 gives 25 >> 2 = 6. Signals
    // use plain powers of two, so code 10 gives 1024.
    if (spectrum) return sizeCode >= 6 ? std::uint64_t{25} << (sizeCode - 6) : std::uint64_t{25} >> (6 - sizeCode);
    return std::uint64_t{1} << sizeCode;
}

// Produces one measurement per channel from a file with one or two of them. The value arrays
// follow each other from byte 274, and each channel may be a spectrum of 4-byte floats or a signal
// of 2-byte integers. A second channel that does not fit discards the first as well, since the
// exception leaves the whole function.
std::vector<ConvertedMeasurement> StandardSpectrum(const LoadedFile& f, std::string_view baseName) {
    std::span<const std::uint8_t> d = f.Data;
    const std::uint8_t sizeCode = ByteAt(d, 93);
    const int channels = U16At(d, 6) != 0 ? 2 : 1;
    std::vector<ConvertedMeasurement> out;
    std::uint64_t offset = 274;
    for (int c = 1; c <= channels; ++c) {
        // The number of the input this channel uses, which selects its slot in the per-input
        // fields. With v = 1, byte 95 tells spectrum from signal and the float at 130 goes into
        // the mantissa field.
        const std::uint8_t v = ByteAt(d, 96 + static_cast<std::size_t>(c));
        const bool spectrum = ByteAt(d, 94 + v) != 0;
        const std::uint64_t n = StandardChannelValues(spectrum, sizeCode);
        const std::size_t width = spectrum ? 4 : 2;
        // The header counts values in 16 bits.
        if (n > 65535) throw DoesNotFit{};
        RequireRange(f, offset, n * width);
        const auto at = static_cast<std::size_t>(offset);
        const auto count = static_cast<std::size_t>(n);
        const std::uint8_t w = ByteAt(d, 106 + v);
        const float step = F32At(d, 60);

        HeaderBuilder h;
        // 5 * w writes w into two neighbouring two-bit fields, so 1 gives 5 and 2 gives 10. For 3
        // just the upper field is filled, giving 12; larger codes give 0.
        std::uint8_t h1 = w < 3 ? static_cast<std::uint8_t>(5 * w) : w == 3 ? 12 : 0;
        if ((ByteAt(d, 100) & 1) == 0) h1 |= 0x20;
        if (ByteAt(d, 112 + v) == 10) h1 |= 0x80;
        h.Byte(1, h1);
        h.Byte(2, ByteAt(d, 90 + v) & 1);
        h.Word(20, static_cast<std::uint16_t>(count));
        // Number of values times step: 1024 values at 0.5 give 512.
        h.Word(64, NearestU16(static_cast<double>(count) * step));
        h.DWord(70, U32At(d, 36 + 4 * static_cast<std::size_t>(v)));
        h.Mantissa(12, 14, F32At(d, 126 + 4 * static_cast<std::size_t>(v)));

        std::vector<std::uint8_t> data = DataPrefix(d, v);
        data.reserve(kDataPrefixSize + 8 * count);
        int type;
        if (spectrum) {
            type = records::DataKindFft;
            std::uint8_t h0 = 0;
            if (ByteAt(d, 100) != 0) h0 |= 0x02;
            if (ByteAt(d, 99) & 1) h0 |= 0x80;
            h.Byte(0, h0);
            if (ByteAt(d, 100) < 3) h.Byte(3, 0x80);
            // The byte is an exponent: 3 gives 8. The remainder keeps the shift defined, and
            // exponents 16 to 31 leave 0 in the 16-bit field.
            h.Word(8, static_cast<std::uint16_t>(std::uint32_t{1} << (ByteAt(d, 101) % 32)));
            h.Word(16, LeadingZeroFloats(d, at, count));
            for (std::size_t k = 0; k < count; ++k) AppendDouble(data, SanitisedFloat(F32At(d, at + 4 * k)));
        } else {
            type = records::DataKindSignal;
            // The step is stored in thousandths here, so 0.5 becomes 500.
            h.Word(10, NearestU16(1000.0 * step));
            h.Word(4, NearestU16(F32At(d, 48 + 4 * static_cast<std::size_t>(v))));
            h.Word(16, 0);
            for (std::size_t k = 0; k < count; ++k) AppendDouble(data, records::I16At(d, at + 2 * k));
        }
        auto m = Made(type, h.Take(), std::move(data), baseName, f.Date);
        // The suffix follows the position in the file, not the input number. It keeps the two
        // names apart when the rest is equal.
        m.Name += c == 1 ? " A" : " B";
        out.push_back(std::move(m));
        // Advances by this channel's own size, because the next one may have another value width.
        offset += n * width;
    }
    return out;
}

// Converts the two layouts that hold a single spectrum. Both write n amplitudes followed by n
// phases, so the data block has the same shape; they differ in where the fields lie and in whether
// phases exist.
ConvertedMeasurement FixedOrLongSpectrum(const LoadedFile& f, bool isLong, std::string_view baseName) {
    std::span<const std::uint8_t> d = f.Data;
    const std::size_t n = U16At(d, 34);
    HeaderBuilder h;
    h.Word(20, static_cast<std::uint16_t>(n));
    h.Byte(2, 16);
    h.DWord(70, U32At(d, 50));
    h.Mantissa(12, 14, F32At(d, 46));
    const std::uint8_t quantity = ByteAt(d, 36);
    // Repeats the code in two neighbouring two-bit fields: 2 gives 8 | 2 = 10.
    std::uint8_t h1 = static_cast<std::uint8_t>(quantity * 4) | quantity;

    // The single measurement of these layouts has no channel of its own.
    std::vector<std::uint8_t> data = DataPrefix(d, 0);
    // Room for 2 * n doubles of 8 bytes, amplitudes and phases.
    data.reserve(kDataPrefixSize + 16 * n);
    if (!isLong) {
        RequireRange(f, 1658, 4 * n);
        if (U16At(d, 4862) == 10) h1 |= 0x80;
        h.Word(64, NearestU16(F32At(d, 4858)));
        h.Word(16, LeadingZeroFloats(d, 1658, n));
        for (std::size_t k = 0; k < n; ++k) AppendDouble(data, SanitisedFloat(F32At(d, 1658 + 4 * k)));
        // This layout carries no phases; zeros fill their half of the block.
        for (std::size_t k = 0; k < n; ++k) AppendDouble(data, 0.0);
    } else {
        RequireRange(f, 3012, 4 * n);
        // The two component arrays and the word array are checked before anything is read from
        // them, like the amplitudes.
        RequireRange(f, 164, 2 * n);
        RequireRange(f, 1188, 2 * n);
        RequireRange(f, 2212, 2 * n);
        if (U16At(d, 64) == 10) h1 |= 0x80;
        h.Word(64, NearestU16(F32At(d, 60)));
        h.Byte(3, 0x11);
        // The leading zeros are counted in the word array at 2212, not in the amplitudes written
        // below.
        h.Word(16, LeadingZeroWords(d, 2212, n));
        for (std::size_t k = 0; k < n; ++k) AppendDouble(data, SanitisedFloat(F32At(d, 3012 + 4 * k)));
        for (std::size_t k = 0; k < n; ++k) {
            const int a = records::I16At(d, 164 + 2 * k);
            const int b = records::I16At(d, 1188 + 2 * k);
            double phase = 0;
            // A zero b gives phase 0 even when a is negative, where atan2 would return pi.
            // Otherwise the angle is in radians: a = 0, b = 3 gives pi / 2, and a = b = 1 gives pi
            // / 4.
            if (b == 0) phase = 0;
            else if (a == 0) phase = b > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
            else phase = std::atan2(static_cast<double>(b), static_cast<double>(a));
            AppendDouble(data, phase);
        }
    }
    // Written last because the 0x80 flag is read at a different offset in each branch.
    h.Byte(1, h1);
    return Made(records::DataKindFft, h.Take(), std::move(data), baseName, f.Date);
}

ConvertedMeasurement Balance(const LoadedFile& f, std::string_view baseName) {
    std::span<const std::uint8_t> d = f.Data;
    HeaderBuilder h;
    std::vector<std::uint8_t> data;
    // A structured file is kept whole as the data block, with a mark in word 0 where the other
    // layout has its item count.
    if (IsStructuredBalance(f)) {
        h.Word(0, records::BalanceHeader::kExtendedMark);
        for (std::size_t i = 2; i <= 6; ++i) h.Byte(i, ByteAt(d, 12 + i));
        h.Word(8, U16At(d, 20));
        h.DWord(10, U32At(d, 22));
        // The recorded file size may differ from the buffer length; the smaller of the two is
        // copied.
        data.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(std::min(f.FileSize, d.size())));
    } else {
        const std::uint16_t items = U16At(d, 12);
        // Items take 4 bytes each from byte 134, so 3 items need a buffer of at least 146 bytes.
        // The check must precede the iterator arithmetic below.
        RequireRange(f, 134, std::uint64_t{items} * 4);
        h.Word(0, items);
        h.Byte(2, ByteAt(d, 14));
        h.Byte(3, ByteAt(d, 15));
        h.Byte(4, ByteAt(d, 16));
        h.Word(8, U16At(d, 20));
        h.Float(10, static_cast<float>(ByteAt(d, 17)));
        data.assign(d.begin() + 134, d.begin() + 134 + static_cast<std::ptrdiff_t>(items) * 4);
    }
    return Made(records::DataKindBalance, h.Take(), std::move(data), baseName, f.Date);
}

// Here the normalised container itself becomes the header, and the data block is just the 4-byte
// tolerance. The program type is derived before the container is moved into the result.
ConvertedMeasurement Alignment(const LoadedFile& f, std::string_view baseName) {
    std::span<const std::uint8_t> d = f.Data;
    auto container = records::NormaliseAlignContainer(d.first(std::min(d.size(), records::kAlignMaxSize)));
    const auto derived = records::DeriveAlignment(container);
    // Bore and straightness records carry an editable tolerance, 0.6 until the user sets one.
    const bool tolerance = derived.program == records::AlignBoreCenterline || derived.program == records::AlignStraightness;
    const float value = tolerance ? 0.6f : 0.0f;
    std::vector<std::uint8_t> data(4);
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Lowest byte first: 0.6 is stored as 9A 99 19 3F, and other programs get four zero bytes.
    for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return Made(records::DataKindAlignment, std::move(container), std::move(data), baseName, f.Date);
}

// Chooses the converter. Tacho, thermo and bearing files fit entirely in the header and have an
// empty data block; their layouts are short enough to be written out here.
std::vector<ConvertedMeasurement> Convert(const LoadedFile& f, std::string_view baseName) {
    std::span<const std::uint8_t> d = f.Data;
    switch (f.Kind) {
        case FileKindTacho: {
            HeaderBuilder h;
            h.Mantissa(2, 4, F32At(d, 4));
            return {Made(records::DataKindTacho, h.Take(), {}, baseName, f.Date)};
        }
        case FileKindThermo: {
            HeaderBuilder h;
            h.Mantissa(0, 2, F32At(d, 4));
            h.Byte(3, 0);
            return {Made(records::DataKindThermo, h.Take(), {}, baseName, f.Date)};
        }
        case FileKindBearing: {
            HeaderBuilder h;
            h.Word(0, U16At(d, 8));
            h.Word(2, U16At(d, 10));
            // Widens a signed byte with its sign: FE, which is -2, becomes FFFE.
            h.Word(4, static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(ByteAt(d, 12)))));
            h.Word(6, U16At(d, 4));
            h.Word(8, U16At(d, 6));
            return {Made(records::DataKindBearing, h.Take(), {}, baseName, f.Date)};
        }
        case FileKindBalance: return {Balance(f, baseName)};
        case FileKindAlignment: return {Alignment(f, baseName)};
        case FileKindSpectrum:
            switch (SpectrumVariantOf(f)) {
                case SpectrumVariant::Standard: return StandardSpectrum(f, baseName);
                case SpectrumVariant::Long: return {FixedOrLongSpectrum(f, true, baseName)};
                case SpectrumVariant::Fixed: return {FixedOrLongSpectrum(f, false, baseName)};
                // An unrecognised layout still gives a spectrum entry, with a nearly blank header
                // and no data, so the file is not dropped.
                case SpectrumVariant::Other: {
                    HeaderBuilder h;
                    return {Made(records::DataKindFft, h.Take(), {}, baseName, f.Date)};
                }
            }
            return {};
        default: return {};
    }
}

}  // namespace

double SanitisedFloat(float value) {
    // "INF", "-INF" and "NAN" readings carry no value; nothing non-finite is ever stored.
    return std::isfinite(value) ? value : 0.0;
}

// Removes the folder and the last extension: "a.b.dat" gives "a.b".
std::string FileBaseName(const std::filesystem::path& file) { return file.stem().string(); }

// An empty result means that the kind is not handled or that the file was too short; the latter is
// logged. Other exceptions pass through to the caller.
std::vector<ConvertedMeasurement> ConvertFile(const LoadedFile& file, std::string_view baseName) {
    try {
        return Convert(file, baseName);
    } catch (const DoesNotFit&) {
        app::Log("Instrument file skipped, its contents are shorter than it declares: " + std::string(baseName));
        return {};
    }
}

// Header and data are taken over as they are, without the prefix or range checks used for files. A
// name in the task wins; otherwise one is made from the type, the header and the base name.
ConvertedMeasurement ConvertTemplate(const RouteTemplate& task, std::string_view baseName, double date) {
    ConvertedMeasurement m;
    m.Type = task.Type;
    m.IsTemplate = true;
    m.CreationDate = date;
    m.Header.assign(task.Header.begin(), task.Header.end());
    m.Data.assign(task.TemplateData.begin(), task.TemplateData.end());
    m.Name = task.Name.empty() ? records::MeasurementName(task.Type, m.Header, baseName) : task.Name;
    return m;
}

}  // namespace vmx::device
