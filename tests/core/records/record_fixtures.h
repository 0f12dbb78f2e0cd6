#pragma once
// Small byte fixtures for record tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vmx::records::test {

// A 74-byte header with the given (offset, byte) pairs set.
inline std::vector<std::uint8_t> Header74(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    std::vector<std::uint8_t> h(74, 0);
    for (auto [off, v] : bytes) h[off] = v;
    return h;
}

template <typename T>
void Put(std::vector<std::uint8_t>& b, std::size_t off, T v) {
    if (b.size() < off + sizeof(T)) b.resize(off + sizeof(T), 0);
    std::memcpy(b.data() + off, &v, sizeof(T));  // the test hosts are little-endian like the blobs
}

template <typename T>
T Get(const std::vector<std::uint8_t>& b, std::size_t off) {
    T v{};
    std::memcpy(&v, b.data() + off, sizeof(T));
    return v;
}

// A current-layout alignment container with zeroed sections of the given lengths.
inline std::vector<std::uint8_t> AlignContainer(std::initializer_list<std::uint16_t> sections) {
    std::size_t total = 36;
    for (auto s : sections) total += s;
    std::vector<std::uint8_t> c(total, 0);
    const auto n = static_cast<std::uint16_t>(sections.size());
    Put<std::uint16_t>(c, 0, n);
    std::size_t i = 1;
    for (auto s : sections) Put<std::uint16_t>(c, 2 * i++, s);
    for (; i < 16; ++i) Put<std::uint16_t>(c, 2 * i, static_cast<std::uint16_t>(0xFFFF - i));
    return c;
}

}  // namespace vmx::records::test

#include "records/node_data.h"

namespace vmx::records::test {

// A signal-kind record row: header bytes/words set by the caller, a calibration block whose gain
// K is 1 (gain code 0) and values appended after it. J is 1 (mantissa 32768, exponent 15) and the
// window is Hanning (d = 1) unless the caller changes them.
struct RowBuilder {
    std::vector<std::uint8_t> header = Header74({});
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(256, 0);
    int type = 4;
    bool isTemplate = false;

    RowBuilder() {
        Put<std::uint16_t>(header, 12, 32768);
        header[14] = 15;
        header[2] = 1;
        Put<std::uint16_t>(data, 0, 32768);   // gain mantissa, step 0
        Put<std::uint16_t>(data, 18, 15);     // gain exponent, step 0
    }
    RowBuilder& Byte(std::size_t off, std::uint8_t v) { header[off] = v; return *this; }
    RowBuilder& Word(std::size_t off, std::uint16_t v) { Put(header, off, v); return *this; }
    RowBuilder& Float(std::size_t off, float v) { Put(header, off, v); return *this; }
    RowBuilder& Doubles(const std::vector<double>& values) {
        for (double v : values) Put(data, data.size(), v);
        return *this;
    }
    RowBuilder& Words(const std::vector<std::uint16_t>& values) {
        for (auto v : values) Put(data, data.size(), v);
        return *this;
    }
    TNodeData Load() const {
        TNodeData rec;
        LoadInto(rec);
        return rec;
    }
    void LoadInto(TNodeData& rec) const {
        rec.Level = 4;
        MeasurementRow row;
        row.id = 7;
        row.name = "m";
        row.kind = type;
        row.isTemplate = isTemplate;
        row.header.assign(header.begin(), header.end());
        row.data.assign(data.begin(), data.end());
        LoadMeasurement(row, rec);
    }
};

}  // namespace vmx::records::test
