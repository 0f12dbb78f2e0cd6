/*
 * Turns raw bytes into integers, floats and text and back, in either byte order. Reading and
 * writing go through two templates, Load and Store, which work on unsigned values one byte at a
 * time, so neither the host's byte order nor the alignment of the buffer matters. Signed and
 * floating types are converted to or from the unsigned type of the same width. Reads and
 * fixed-place writes pass a bounds check first and throw on failure, while ByteWriter grows its
 * buffer instead.
 */
#include "base/byte_order.h"

#include <bit>
#include <cstring>
#include <string>

#include "base/error.h"

namespace vmx::base {

namespace {

[[noreturn]] void ThrowEnd() { throw Error("Unexpected end of data"); }

// Assembles an unsigned value from n bytes in the given order; the caller checked bounds.
template <typename T>
T Load(const std::uint8_t* p, Endian e) {
    T v = 0;
    if (e == Endian::Little) {
        // Starts at the last byte, which is the most significant here: bytes 34 12 give 0x12, then
        // 0x1234.
        for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | p[i]);
    }
    return v;
}

// Peels bytes off from the least significant end and mirrors the index for big-endian: 0x1234
// becomes 34 12 or 12 34. Like Load it checks nothing, so the caller must provide sizeof(T) bytes
// at p.
template <typename T>
void Store(std::uint8_t* p, T v, Endian e) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const auto b = static_cast<std::uint8_t>(v >> (8 * i));
        if (e == Endian::Little)
            p[i] = b;
        else
            p[sizeof(T) - 1 - i] = b;
    }
}

void CheckRange(std::size_t size, std::size_t off, std::size_t n) {
    // The order of the tests matters: size - off cannot wrap once off <= size is known, whereas
    // off + n could overflow and pass. With size 10, off 8 and n 4, 4 > 2 throws.
    if (off > size || n > size - off) ThrowEnd();
}

}  // namespace

// ---- ByteReader ----

ByteReader::ByteReader(std::span<const std::uint8_t> data, Endian endian) : data_(data), endian_(endian) {}

// The path by which every read advances. The check comes before pos_ moves, so a failed read
// leaves the position alone. The result is a view into the caller's buffer, not a copy, and is
// valid only as long as that buffer. Zero bytes may be asked for even at the end.
std::span<const std::uint8_t> ByteReader::Bytes(std::size_t n) {
    CheckRange(data_.size(), pos_, n);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

std::uint8_t ByteReader::U8() { return Bytes(1)[0]; }
std::int8_t ByteReader::I8() { return static_cast<std::int8_t>(U8()); }
std::uint16_t ByteReader::U16() { return Load<std::uint16_t>(Bytes(2).data(), endian_); }
std::int16_t ByteReader::I16() { return static_cast<std::int16_t>(U16()); }
std::uint32_t ByteReader::U32() { return Load<std::uint32_t>(Bytes(4).data(), endian_); }
std::int32_t ByteReader::I32() { return static_cast<std::int32_t>(U32()); }
std::uint64_t ByteReader::U64() { return Load<std::uint64_t>(Bytes(8).data(), endian_); }
std::int64_t ByteReader::I64() { return static_cast<std::int64_t>(U64()); }
// Reinterprets the bit pattern, so NaN payloads and negative zero are not changed by a numeric
// conversion.
float ByteReader::F32() { return std::bit_cast<float>(U32()); }
double ByteReader::F64() { return std::bit_cast<double>(U64()); }

std::string ByteReader::Text(std::size_t n) {
    auto s = Bytes(n);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Goes through Bytes only for its check and its step; the view is dropped.
void ByteReader::Skip(std::size_t n) { Bytes(n); }

void ByteReader::Seek(std::size_t pos) {
    // A position equal to the size is allowed: it is the end, where nothing remains to be read.
    if (pos > data_.size()) ThrowEnd();
    pos_ = pos;
}

// ---- ByteWriter ----

void ByteWriter::U8(std::uint8_t v) { data_.push_back(v); }
void ByteWriter::I8(std::int8_t v) { U8(static_cast<std::uint8_t>(v)); }

void ByteWriter::U16(std::uint16_t v) {
    // The old size is noted before growing, since resize may move the buffer; the pointer is taken
    // only afterwards.
    const std::size_t at = data_.size();
    data_.resize(at + 2);
    Store(data_.data() + at, v, endian_);
}
void ByteWriter::I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }

void ByteWriter::U32(std::uint32_t v) {
    const std::size_t at = data_.size();
    data_.resize(at + 4);
    Store(data_.data() + at, v, endian_);
}
void ByteWriter::I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

void ByteWriter::U64(std::uint64_t v) {
    const std::size_t at = data_.size();
    data_.resize(at + 8);
    Store(data_.data() + at, v, endian_);
}
void ByteWriter::I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
void ByteWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

// The span must not point into this writer's own buffer, because growing it could invalidate the
// source.
void ByteWriter::Bytes(std::span<const std::uint8_t> b) { data_.insert(data_.end(), b.begin(), b.end()); }
void ByteWriter::Zeros(std::size_t n) { data_.insert(data_.end(), n, 0); }

// ---- fixed places ----

namespace {
template <typename T>
T GetAt(std::span<const std::uint8_t> b, std::size_t off, Endian e) {
    // Checks the full width, not just the offset: a 4-byte field at offset 6 of an 8-byte buffer
    // throws.
    CheckRange(b.size(), off, sizeof(T));
    return Load<T>(b.data() + off, e);
}
template <typename T>
void PutAt(std::span<std::uint8_t> b, std::size_t off, T v, Endian e) {
    // The check precedes the first stored byte, so a refused write leaves the buffer unchanged.
    CheckRange(b.size(), off, sizeof(T));
    Store(b.data() + off, v, e);
}
}  // namespace

std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t off, Endian e) { return GetAt<std::uint16_t>(b, off, e); }
std::int16_t GetI16(std::span<const std::uint8_t> b, std::size_t off, Endian e) {
    return static_cast<std::int16_t>(GetAt<std::uint16_t>(b, off, e));
}
std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t off, Endian e) { return GetAt<std::uint32_t>(b, off, e); }
std::int32_t GetI32(std::span<const std::uint8_t> b, std::size_t off, Endian e) {
    return static_cast<std::int32_t>(GetAt<std::uint32_t>(b, off, e));
}
float GetF32(std::span<const std::uint8_t> b, std::size_t off, Endian e) {
    return std::bit_cast<float>(GetAt<std::uint32_t>(b, off, e));
}
double GetF64(std::span<const std::uint8_t> b, std::size_t off, Endian e) {
    return std::bit_cast<double>(GetAt<std::uint64_t>(b, off, e));
}

void PutU16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v, Endian e) { PutAt(b, off, v, e); }
void PutI16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v, Endian e) {
    PutAt(b, off, static_cast<std::uint16_t>(v), e);
}
void PutU32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v, Endian e) { PutAt(b, off, v, e); }
void PutI32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v, Endian e) {
    PutAt(b, off, static_cast<std::uint32_t>(v), e);
}
void PutF32(std::span<std::uint8_t> b, std::size_t off, float v, Endian e) {
    PutAt(b, off, std::bit_cast<std::uint32_t>(v), e);
}
void PutF64(std::span<std::uint8_t> b, std::size_t off, double v, Endian e) {
    PutAt(b, off, std::bit_cast<std::uint64_t>(v), e);
}

}  // namespace vmx::base
