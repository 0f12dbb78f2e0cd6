#include "device/byte_order_conversion.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "base/byte_order.h"

namespace vmx::device {
namespace {

// In-place swaps at file offsets; a field that does not fit in the buffer is left alone.
class Swapper {
public:
    explicit Swapper(std::span<std::uint8_t> b) : b_(b) {}

    void W(std::size_t off) {
        if (Fits(off, 2)) std::swap(b_[off], b_[off + 1]);
    }
    void D(std::size_t off) {
        if (Fits(off, 4)) {
            std::swap(b_[off], b_[off + 3]);
            std::swap(b_[off + 1], b_[off + 2]);
        }
    }
    void W(std::initializer_list<std::size_t> offs) {
        for (auto o : offs) W(o);
    }
    void D(std::initializer_list<std::size_t> offs) {
        for (auto o : offs) D(o);
    }
    // `count` fields of `width` bytes from `first`, `step` bytes apart; stops at the buffer end
    // (counts may come from the file and be absurd).
    void Run(std::size_t first, std::uint64_t count, std::size_t step, std::size_t width) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t off = first + i * step;
            if (off + width > b_.size()) return;
            if (width == 2) W(static_cast<std::size_t>(off));
            else D(static_cast<std::size_t>(off));
        }
    }
    // Every `step` bytes from `first` to `last` inclusive.
    void Range(std::size_t first, std::size_t last, std::size_t step, std::size_t width) {
        Run(first, (last - first) / step + 1, step, width);
    }

    std::uint8_t Byte(std::size_t off) const { return off < b_.size() ? b_[off] : 0; }
    std::uint16_t U16(std::size_t off) const {
        return Fits(off, 2) ? static_cast<std::uint16_t>(b_[off] | b_[off + 1] << 8) : 0;
    }
    void PutU16(std::size_t off, std::uint16_t v) {
        if (Fits(off, 2)) {
            b_[off] = static_cast<std::uint8_t>(v);
            b_[off + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    std::size_t Size() const { return b_.size(); }
    std::span<std::uint8_t> Bytes() { return b_; }

private:
    bool Fits(std::size_t off, std::size_t n) const { return off <= b_.size() && n <= b_.size() - off; }
    std::span<std::uint8_t> b_;
};

constexpr std::size_t kWidenedWords = 16;
constexpr std::size_t kWidenedData = 34;  // the data after a widened header start at word 17

// Clears the first byte and takes the variant marker from it.
std::uint8_t TakeMarker(Swapper& s) {
    auto b = s.Bytes();
    if (b.empty()) return 0;
    const std::uint8_t first = b[0];
    b[0] = 0;
    return (first & 0x80) ? first : 0;
}

// Word 0 holds N; words 1..N follow. Word 0 itself is made little-endian as well.
void ConvertHeaderWords(Swapper& s, std::size_t n) {
    s.PutU16(0, static_cast<std::uint16_t>(n));
    s.Run(2, n, 2, 2);
}

// A header shorter than 16 words is widened: the data move up to start at byte 34, the missing
// words get the complement of their index and word 16 gets the marker.
void WidenHeader(Swapper& s, std::size_t n, std::uint8_t marker) {
    if (n >= kWidenedWords) return;
    auto b = s.Bytes();
    const std::size_t from = 2 * (n + 1);
    if (b.size() <= kWidenedData) return;
    // The buffer holds 32 spare bytes, so the move loses nothing but padding.
    std::memmove(b.data() + kWidenedData, b.data() + from, b.size() - kWidenedData);
    for (std::size_t i = n + 1; i < kWidenedWords; ++i) s.PutU16(2 * i, static_cast<std::uint16_t>(0xFFFF - i));
    s.PutU16(2 * kWidenedWords, marker);
}

// Number of values of a standard-variant channel: 25 x 2^(L-6) lines or 2^L samples; absurd
// size codes give counts the buffer bounds cut short.
std::uint64_t ChannelValues(bool spectrum, std::uint8_t sizeCode) {
    const unsigned l = std::min<unsigned>(sizeCode, 48);
    if (spectrum) return l >= 6 ? std::uint64_t{25} << (l - 6) : std::uint64_t{25} >> (6 - l);
    return std::uint64_t{1} << l;
}

void ConvertStandardSpectrum(Swapper& s) {
    s.Range(36, 60, 4, 4);
    s.Range(64, 86, 2, 2);
    s.W({88, 122, 124});
    s.D({126, 130, 134});
    s.Range(138, 258, 4, 4);
    const std::uint8_t sizeCode = s.Byte(93);
    std::uint64_t offset = 274;
    for (int c = 1; c <= 2; ++c) {
        const bool present = s.U16(2 + 2 * static_cast<std::size_t>(c)) > 2;
        const bool spectrum = s.Byte(94 + s.Byte(96 + static_cast<std::size_t>(c))) != 0;
        const std::uint64_t count = ChannelValues(spectrum, sizeCode);
        const std::size_t width = spectrum ? 4 : 2;
        if (present && offset < s.Size()) s.Run(static_cast<std::size_t>(offset), count, width, width);
        offset += count * width;  // channel 2 follows channel 1 whether or not channel 1 was taken
    }
    s.D(262);
    s.W({266, 268, 272});
}

void ConvertSpectrum(Swapper& s, ConversionResult& r) {
    std::size_t n = std::max<std::size_t>(r.HeaderWords, 3);
    ConvertHeaderWords(s, n);
    WidenHeader(s, n, r.Marker);
    // Word 17 is a header word of its own only when the file's header did not reach it.
    if (n <= kWidenedWords) s.W(34);
    if (r.Marker != 0 && r.Marker != 129) return;
    const std::uint16_t word1 = s.U16(2);
    if (r.Marker == 129 && word1 == 128) {
        s.W({38, 40, 42, 44});
        s.D({46, 50, 54, 60});
        s.W(64);
        s.Run(164, 1424, 2, 2);
        s.Run(3012, 400, 4, 4);
        s.W(4612);
    } else if (r.Marker == 0 && word1 == 22) {
        s.W({38, 40, 42, 44});
        s.D({46, 50, 54});
        s.Run(58, 800, 2, 2);
        s.Run(1658, 800, 4, 4);
        s.D(4858);
        s.W({4862, 4864});
    } else {
        ConvertStandardSpectrum(s);
    }
}

void ConvertAlignment(Swapper& s, ConversionResult& r) {
    const std::size_t n = r.HeaderWords;
    ConvertHeaderWords(s, n);
    WidenHeader(s, n, r.Marker);
    s.D({35, 39, 43});
    switch (s.Byte(34)) {
        case 0:
        case 1:
        case 5:
            s.Range(47, 79, 4, 4);
            s.Range(87, 195, 4, 4);
            s.Range(199, 319, 4, 4);
            s.W({323, 325, 327});
            s.D(329);
            s.W(333);
            break;
        case 32:
        case 34: {
            const std::uint8_t u = s.Byte(49);
            s.Run(57, u, 4, 4);
            s.Run(657, u, 8, 4);
            s.Run(661, u, 8, 4);
            s.Run(1867, u, 4, 4);
            s.Run(2467, u, 8, 4);
            s.Run(2471, u, 8, 4);
            // Straightness with splices: a seventh section of 429 bytes.
            if (s.Byte(34) == 34 && n == 7 && s.U16(14) == 429) {
                s.W(3667);
                s.D({3671, 3675, 3679, 3683, 3687});
            }
            break;
        }
        case 33:
            s.D({49, 53, 57});
            s.Range(61, 181, 4, 4);
            s.W({185, 187, 189});
            s.D(191);
            s.W(195);
            break;
        case 35:
            s.D(49);
            s.Range(63, 83, 4, 4);
            s.Range(87, 19615, 4, 4);
            s.Range(19619, 26015, 4, 4);
            s.D(26021);
            s.Range(26035, 26055, 4, 4);
            break;
        default:
            break;
    }
}

constexpr std::uint32_t kStructuredBalanceMark = 0x780BB1AD;
constexpr std::size_t kStructuredBalanceMinSize = 1104;

void ConvertBalance(Swapper& s, ConversionResult& r, std::size_t fileSize) {
    ConvertHeaderWords(s, r.HeaderWords);
    const bool structured = r.HeaderWords == 2 && fileSize >= kStructuredBalanceMinSize &&
                            s.Size() >= 134 && base::GetU32(s.Bytes(), 130, base::Endian::Big) == kStructuredBalanceMark;
    if (structured) {
        s.PutU16(0, static_cast<std::uint16_t>(s.U16(0) | 0xC000));
        s.PutU16(2, static_cast<std::uint16_t>(fileSize));
        s.W({12, 20});
        s.D(22);
        s.Range(34, 86, 4, 4);
        s.D(130);
        s.W({134, 144});
        // A file shorter than its layout converts only what its buffer holds.
        s.Range(146, 1086, 4, 4);
        s.Range(1110, 1310, 4, 4);
        return;
    }
    s.W({12, 20});
    s.D(22);
    const std::uint16_t r16 = s.U16(12);
    for (std::size_t i = 0; i < r16 / 2u; ++i) {
        if (134 + 8 * i >= s.Size()) break;
        s.D(134 + 8 * i);
        s.D(138 + 8 * i);
    }
}

}  // namespace

ConversionResult ConvertToLittleEndian(int kind, std::span<std::uint8_t> buffer, std::size_t fileSize) {
    Swapper s(buffer);
    ConversionResult r;
    r.HeaderWords = s.Byte(1);
    r.Marker = TakeMarker(s);
    switch (kind) {
        case FileKindTacho:
        case FileKindThermo:
            s.W({0, 2});
            s.D(4);
            s.W(8);
            break;
        case FileKindBearing: s.W({0, 2, 4, 6, 8, 10, 14}); break;
        case FileKindFolder: s.W({0, 2}); break;
        case FileKindSpectrum: ConvertSpectrum(s, r); break;
        case FileKindAlignment: ConvertAlignment(s, r); break;
        case FileKindBalance: ConvertBalance(s, r, fileSize); break;
        default: break;
    }
    return r;
}

void ConvertFileToLittleEndian(LoadedFile& file) {
    const auto r = ConvertToLittleEndian(file.Kind, file.Data, file.FileSize);
    file.Marker = r.Marker;
    file.HeaderWords = r.HeaderWords;
}

SpectrumVariant SpectrumVariantOf(const LoadedFile& file) {
    if (file.Marker != 0 && file.Marker != 129) return SpectrumVariant::Other;
    const std::uint16_t word1 = file.Data.size() >= 4 ? static_cast<std::uint16_t>(file.Data[2] | file.Data[3] << 8) : 0;
    if (file.Marker == 129 && word1 == 128) return SpectrumVariant::Long;
    if (file.Marker == 0 && word1 == 22) return SpectrumVariant::Fixed;
    return SpectrumVariant::Standard;
}

bool IsStructuredBalance(const LoadedFile& file) {
    return file.Data.size() >= 2 && (file.Data[1] & 0xC0) == 0xC0;
}

void SwapHeaderFields(int type, std::span<std::uint8_t> header) {
    Swapper s(header);
    switch (type) {
        case 1: s.W({0, 2, 6}); break;
        case 2: s.W({0, 2, 4, 6, 8, 10}); break;
        case 3:
        case 4:
        case 6:
            s.W({4, 6, 8, 10, 12, 16, 18, 20, 62, 64});
            s.Range(22, 60, 2, 2);
            s.D({66, 70});
            break;
        case 7:
            s.W({0, 8});
            s.D(10);
            break;
        case 8:
            s.W({4, 6, 20, 22});
            s.D({10, 14});
            break;
        case 9:
            s.W({34, 36});
            s.D({2, 6, 10, 14, 18, 22, 26, 30});
            break;
        case 11: s.W(0); break;
        default: break;
    }
}

}  // namespace vmx::device
