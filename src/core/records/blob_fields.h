#pragma once
// Fields at fixed offsets of stored blobs. Blobs come from files and older databases, so a
// field that lies (partly) past the end of a short blob reads as 0 instead of failing.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vmx::records {

using Bytes = std::span<const std::uint8_t>;

std::uint8_t ByteAt(Bytes b, std::size_t off);
std::uint16_t U16At(Bytes b, std::size_t off);
std::int16_t I16At(Bytes b, std::size_t off);
std::uint32_t U32At(Bytes b, std::size_t off);
float F32At(Bytes b, std::size_t off);
double F64At(Bytes b, std::size_t off);

// Reads out.size() doubles from `off` on; those past the end of the blob read as 0. One copy for
// whole value arrays instead of a call per value.
void F64ArrayAt(Bytes b, std::size_t off, std::span<double> out);

// Writers that ignore a field that does not fit.
void PutU16At(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v);
void PutF32At(std::span<std::uint8_t> b, std::size_t off, float v);
void PutF64At(std::span<std::uint8_t> b, std::size_t off, double v);

// The mantissa/exponent value with the mantissa a u16 at `mOff` and the exponent the byte at `eOff`.
double MantissaAt(Bytes b, std::size_t mOff, std::size_t eOff);

}  // namespace vmx::records
