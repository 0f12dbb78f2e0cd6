/*
 * Bounds-checked access to fields of a byte blob. The readers and writers test the whole field
 * width before handing over to the byte-order helpers, so a field cut off by the end is treated as
 * absent, not read in part.
 */
#include "records/blob_fields.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "base/mantissa.h"

namespace vmx::records {
namespace {
// Subtracting after the first test avoids off + width, which could wrap around for a huge offset.
// With 10 bytes, offset 9 and width 2, one byte remains and the field does not fit.
bool Fits(Bytes b, std::size_t off, std::size_t width) { return off <= b.size() && b.size() - off >= width; }
bool Fits(std::span<std::uint8_t> b, std::size_t off, std::size_t width) {
    return off <= b.size() && b.size() - off >= width;
}
}  // namespace

std::uint8_t ByteAt(Bytes b, std::size_t off) { return off < b.size() ? b[off] : 0; }
std::uint16_t U16At(Bytes b, std::size_t off) { return Fits(b, off, 2) ? base::GetU16(b, off) : 0; }
std::int16_t I16At(Bytes b, std::size_t off) { return Fits(b, off, 2) ? base::GetI16(b, off) : 0; }
std::uint32_t U32At(Bytes b, std::size_t off) { return Fits(b, off, 4) ? base::GetU32(b, off) : 0; }
float F32At(Bytes b, std::size_t off) { return Fits(b, off, 4) ? base::GetF32(b, off) : 0.0f; }
double F64At(Bytes b, std::size_t off) { return Fits(b, off, 8) ? base::GetF64(b, off) : 0.0; }

void F64ArrayAt(Bytes b, std::size_t off, std::span<double> out) {
    // Only whole doubles count: 20 bytes from `off` give 2, and the last 4 bytes are ignored.
    const std::size_t available = off < b.size() ? (b.size() - off) / 8 : 0;
    const std::size_t n = std::min(available, out.size());
    if constexpr (std::endian::native == std::endian::little) {
        if (n > 0) std::memcpy(out.data(), b.data() + off, 8 * n);
    } else {
        for (std::size_t i = 0; i < n; ++i) out[i] = base::GetF64(b, off + 8 * i);
    }
    // Overwrites whatever the caller's buffer held beyond the values found.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0);
}

void PutU16At(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
    if (Fits(b, off, 2)) base::PutU16(b, off, v);
}
void PutF32At(std::span<std::uint8_t> b, std::size_t off, float v) {
    if (Fits(b, off, 4)) base::PutF32(b, off, v);
}

void PutF64At(std::span<std::uint8_t> b, std::size_t off, double v) {
    if (Fits(b, off, 8)) base::PutF64(b, off, v);
}

double MantissaAt(Bytes b, std::size_t mOff, std::size_t eOff) {
    return base::MantissaValue(U16At(b, mOff), ByteAt(b, eOff));
}

}  // namespace vmx::records
