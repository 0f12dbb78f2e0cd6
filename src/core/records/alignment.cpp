/*
 * Brings a stored alignment container into one layout with fixed byte offsets and reads the
 * program, units and texts out of it. Normalisation comes first: it moves the sections of an older
 * container to byte 34 and pads short data. DeriveAlignment and the flatness checks then read
 * single bytes at offsets that hold only in that layout. The derived units code, 0 or 2, in turn
 * selects unit names and rounding.
 */
#include "records/alignment.h"

#include <algorithm>
#include <cstdlib>

#include "app/texts.h"
#include "base/number_format.h"
#include "records/blob_fields.h"

namespace vmx::records {
namespace {

constexpr std::size_t kSectionsStart = 34;
constexpr std::size_t kFillerEndWord = 16;  // word 16 (offset 32) is 0, the filler ends before it

bool FillerPresent(std::span<const std::uint8_t> c, std::size_t n) {
    // With six sections, words 7 to 15 must read 0xFFF8 down to 0xFFF0. From 15 sections on there
    // is no filler word left to check and the test passes.
    for (std::size_t i = n + 1; i < kFillerEndWord; ++i)
        if (U16At(c, 2 * i) != 0xFFFF - i) return false;
    return true;
}

// An older container with six sections had the sections right behind the length table.
bool IsOlderLayout(std::span<const std::uint8_t> c) {
    constexpr std::size_t n = 6;
    if (U16At(c, 0) != n || FillerPresent(c, n)) return false;
    const std::size_t from = 2 + 2 * n;
    // Compares the 17 bytes from 14 with those from 34. Without a difference the container is not
    // taken for an older one and stays unmoved.
    for (std::size_t i = 0; i < 29 - 2 * n; ++i)
        if (ByteAt(c, from + i) != ByteAt(c, kSectionsStart + i)) return true;
    return false;
}

}  // namespace

std::size_t AlignContainerLength(std::span<const std::uint8_t> c) {
    const std::size_t n = U16At(c, 0);
    if (n == 0) return kAlignMaxSize;
    std::size_t len = 36;
    // Count and lengths come from the data, so the sum stops at the cap. Lengths 100 and 50 give
    // 36 + 150 = 186.
    for (std::size_t i = 1; i <= n && len < kAlignMaxSize; ++i) len += U16At(c, 2 * i);
    return std::min(len, kAlignMaxSize);
}

std::vector<std::uint8_t> NormaliseAlignContainer(std::span<const std::uint8_t> blob) {
    std::vector<std::uint8_t> c(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(blob.size(), kAlignMaxSize)));
    if (IsOlderLayout(c)) {
        constexpr std::size_t n = 6;
        const std::size_t from = 2 + 2 * n;
        // Byte 14 moves to byte 34, so the copy grows by 20 bytes, or loses its tail at the cap.
        // The filler written below makes FillerPresent true, so normalising the result again moves
        // nothing.
        std::vector<std::uint8_t> moved(std::min(kAlignMaxSize, c.size() + (kSectionsStart - from)), 0);
        std::copy(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(std::min(from, c.size())), moved.begin());
        for (std::size_t i = n + 1; i < kFillerEndWord; ++i) PutU16At(moved, 2 * i, static_cast<std::uint16_t>(0xFFFF - i));
        PutU16At(moved, 2 * kFillerEndWord, 0);
        // More than 14 input bytes make the new buffer longer than 34, so the size subtraction
        // below cannot wrap around.
        if (c.size() > from)
            std::copy_n(c.begin() + static_cast<std::ptrdiff_t>(from),
                        std::min(c.size() - from, moved.size() - kSectionsStart),
                        moved.begin() + static_cast<std::ptrdiff_t>(kSectionsStart));
        c = std::move(moved);
    }
    // Short containers are padded to the length they declare so that every field reads as stored
    // or as 0; longer ones keep their trailing bytes (up to the cap).
    const std::size_t declared = AlignContainerLength(c);
    if (c.size() < declared) c.resize(declared, 0);
    return c;
}

AlignDerived DeriveAlignment(std::span<const std::uint8_t> c) {
    AlignDerived d;
    const int code = ByteAt(c, 34);
    // Codes 0, 1 and 5 keep the imperial flag in byte 84, codes 32 to 34 in byte 47. Code 0 with
    // byte 84 equal to 3 gives the soft-foot check in imperial units.
    const bool imperialMachine = (ByteAt(c, 84) & 2) != 0;
    const bool imperialLine = (ByteAt(c, 47) & 1) != 0;
    switch (code) {
        case 0:
            d.program = AlignHorizontal;
            if (ByteAt(c, 84) & 1) {
                d.program = AlignSoftFoot;
                d.readings = 1;
            }
            d.units = imperialMachine ? 2 : 0;
            break;
        case 1: d.program = AlignCardan; d.units = imperialMachine ? 2 : 0; break;
        case 5: d.program = AlignVertical; d.units = imperialMachine ? 2 : 0; break;
        case 32: d.program = AlignBoreCenterline; d.units = imperialLine ? 2 : 0; break;
        case 33: d.program = AlignSpindle; d.units = imperialLine ? 2 : 0; break;
        case 34: d.program = AlignStraightness; d.units = imperialLine ? 2 : 0; break;
        case 35: d.program = AlignFlatness; break;
        default: break;
    }
    return d;
}

std::string AlignProgramName(int program, int readings) {
    (void)readings;  // the soft-foot check is its own program
    switch (program) {
        case AlignHorizontal: return app::Tr("strAlignmentProgram1");
        case AlignSoftFoot: return app::Tr("strAlignmentProgram1") + " " + app::Tr("strAlignmentProgram2");
        case AlignVertical: return app::Tr("strAlignmentProgram3");
        case AlignBoreCenterline: return app::Tr("strAlignmentProgram4");
        case AlignCardan: return app::Tr("strAlignmentProgram5");
        case AlignSpindle: return app::Tr("strAlignmentProgram6");
        case AlignStraightness: return app::Tr("strAlignmentProgram7");
        case AlignFlatness: return app::Tr("strAlignmentProgram8");
        default: return {};
    }
}

std::string AlignUnitName(int units, int unitKind) {
    static constexpr const char* kMetric[] = {"strUnitMM", "strUnitMM", "strUnitMM100", "strUnitMMM"};
    static constexpr const char* kImperial[] = {"strUnitInch", "strUnitMils", "strUnitMilsInch", "strUnitMilsInch"};
    // The tables hold kinds 1 to 4 at index kind - 1; AlignUnitReading is 5 and so gets an empty
    // name.
    if (unitKind < 1 || unitKind > 4) return {};
    if (units == 0) return app::Tr(kMetric[unitKind - 1]);
    if (units == 2) return app::Tr(kImperial[unitKind - 1]);
    return {};
}

double AlignDisplayValue(int units, int unitKind, double value) {
    const bool twoDecimals = units == 2 && unitKind != AlignUnitReading;
    // Rounding through text yields the number this format prints: an imperial offset of 1.236
    // becomes 1.24, an imperial reading stays 1.236.
    const std::string text = base::FormatText(twoDecimals ? "%10.2f" : "%10.3f", {value});
    return std::strtod(text.c_str(), nullptr);
}

bool FlatnessCircular(std::span<const std::uint8_t> c) { return (ByteAt(c, 48) & 0x20) != 0; }

std::string FlatnessShapeName(std::span<const std::uint8_t> c) {
    return app::Tr(FlatnessCircular(c) ? "strAilgnmentFlatnessShapeCirc" : "strAilgnmentFlatnessShapeRect");
}

}  // namespace vmx::records
