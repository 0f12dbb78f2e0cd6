#pragma once
// Little- and big-endian readers and writers over byte buffers. The stored layouts are packed
// little-endian; some instrument files are big-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vmx::base {

enum class Endian { Little, Big };

// Reads from a fixed buffer; reading past the end throws vmx::Error("Unexpected end of data")
// without moving the position.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data, Endian endian = Endian::Little);
    std::uint8_t U8();
    std::int8_t I8();
    std::uint16_t U16();
    std::int16_t I16();
    std::uint32_t U32();
    std::int32_t I32();
    std::uint64_t U64();
    std::int64_t I64();
    float F32();
    double F64();
    std::span<const std::uint8_t> Bytes(std::size_t n);
    std::string Text(std::size_t n);  // n raw bytes as they are
    void Skip(std::size_t n);
    void Seek(std::size_t pos);
    std::size_t Pos() const { return pos_; }
    std::size_t Size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    Endian endian_;
};

// Appends to a growing buffer.
class ByteWriter {
public:
    explicit ByteWriter(Endian endian = Endian::Little) : endian_(endian) {}
    void U8(std::uint8_t v);
    void I8(std::int8_t v);
    void U16(std::uint16_t v);
    void I16(std::int16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v);
    void U64(std::uint64_t v);
    void I64(std::int64_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(std::span<const std::uint8_t> b);
    void Zeros(std::size_t n);
    std::vector<std::uint8_t>& Data() { return data_; }
    std::vector<std::uint8_t> Take() { return std::move(data_); }

private:
    std::vector<std::uint8_t> data_;
    Endian endian_;
};

// Fixed-place access inside a buffer (header fields at known offsets); bounds are checked.
std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
std::int16_t GetI16(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
std::int32_t GetI32(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
float GetF32(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
double GetF64(std::span<const std::uint8_t> b, std::size_t off, Endian e = Endian::Little);
void PutU16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v, Endian e = Endian::Little);
void PutI16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v, Endian e = Endian::Little);
void PutU32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v, Endian e = Endian::Little);
void PutI32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v, Endian e = Endian::Little);
void PutF32(std::span<std::uint8_t> b, std::size_t off, float v, Endian e = Endian::Little);
void PutF64(std::span<std::uint8_t> b, std::size_t off, double v, Endian e = Endian::Little);

}  // namespace vmx::base
