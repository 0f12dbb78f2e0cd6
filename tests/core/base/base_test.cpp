// Checksums, mantissa numbers, rounding and byte order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/crc.h"
#include "base/error.h"
#include "base/mantissa.h"
#include "base/rounding.h"

namespace vmx::base {
namespace {

// Bit-at-a-time forms of the two 16-bit checksums, to check the table-driven ones against.
std::uint16_t SlowArc(const std::vector<std::uint8_t>& d) {
    // The low bit goes first: each byte is XORed into the low end, the register shifts right, and
    // the constant is applied when the bit that falls out is 1. The single byte 0x01 gives 0xC0C1.
    std::uint16_t c = 0;
    for (auto b : d) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
    }
    return c;
}
std::uint16_t SlowMsb(const std::vector<std::uint8_t>& d) {
    std::uint16_t c = 0;
    for (auto b : d) {
        // The high bit goes first here, so the byte enters at the top and the register shifts
        // left. The constant is the same as in SlowArc but is not mirrored, so the two are
        // different checksums. The single byte 0x01 reaches 0x8000 after seven shifts, and the
        // eighth gives 0xA001.
        c ^= static_cast<std::uint16_t>(b << 8);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ 0xA001) : static_cast<std::uint16_t>(c << 1);
    }
    return c;
}

TEST(Crc, KnownValues) {
    EXPECT_EQ(Crc16Arc("123456789"), 0xBB3D);
    EXPECT_EQ(Crc16Msb("abc"), 0x8394);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    // Empty input leaves all three at 0, which is also the value a continued checksum starts from.
    EXPECT_EQ(Crc16Arc(""), 0);
    EXPECT_EQ(Crc16Msb(""), 0);
    EXPECT_EQ(Crc32(""), 0u);
}

TEST(Crc, TablesMatchBitwiseAndContinue) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(1000);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    EXPECT_EQ(Crc16Arc(data), SlowArc(data));
    EXPECT_EQ(Crc16Msb(data), SlowMsb(data));

    const std::span<const std::uint8_t> all(data);
    // The cuts at 0 and at the full size leave one part empty, so going on from nothing and adding
    // nothing are both covered.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{333}, data.size()}) {
        const auto a = all.first(cut), b = all.subspan(cut);
        EXPECT_EQ(Crc16Arc(b, Crc16Arc(a)), Crc16Arc(all)) << cut;
        EXPECT_EQ(Crc16Msb(b, Crc16Msb(a)), Crc16Msb(all)) << cut;
        // Crc32 hands out its register inverted, so continuing from an earlier result must undo
        // that inversion first.
        EXPECT_EQ(Crc32(b, Crc32(a)), Crc32(all)) << cut;
    }
}

// A number is stored as mantissa * 2^-exponent, with the mantissa kept in 32768..65535 where the
// exponent allows: 0.75 * 2^16 = 49152 gives {49152, 16}. Zero, negative numbers and NaN share {0,
// 32}, while a positive number too small to store gives {0, 255}.
TEST(Mantissa, Encode) {
    struct Case {
        double x;
        std::uint16_t m;
        std::uint8_t e;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1.0, 32768, 15},
        {0.0, 0, 32},
        {-5.0, 0, 32},
        {nan, 0, 32},
        {32768.0, 32768, 0},
        {40000.4, 40000, 0},
        {65535.0, 65535, 0},
        {65535.0 / 2.0, 65535, 1},                   // the largest mantissa with a non-zero exponent
        {65534.0 / 4.0, 65534, 2},
        {0.75, 49152, 16},
        {32768.5 / 32768.0, 32768, 15},              // half goes to the even mantissa
        {32769.5 / 32768.0, 32770, 15},
        {65535.5 / 1024.0, 32768, 9},                // rounds up to 65536: same value one exponent down
        {65536.0, 65535, 0},                         // above the range: largest number, no wrap
        {1e12, 65535, 0},
        {std::ldexp(1.0, -250), 32, 255},            // exponent is only 8 bits
        {1e-300, 0, 255},
    };
    for (const Case& c : cases) {
        const Mantissa got = EncodeMantissa(c.x);
        // The cast makes the 8-bit exponent print as a number instead of a character.
        EXPECT_EQ(got, (Mantissa{c.m, c.e})) << c.x << " -> " << got.mantissa << "/" << int(got.exponent);
    }
}

TEST(Mantissa, RoundTripKeepsSixteenBits) {
    EXPECT_EQ(MantissaValue(32768, 15), 1.0);
    EXPECT_EQ(MantissaValue(3, 255), std::ldexp(3.0, -255));
    EXPECT_EQ(MantissaValue(0, 32), 0.0);
    std::mt19937 rng(11);
    // Powers from -30 to 15 need exponents from 0 to 45, well inside the 8-bit range, so each x
    // can have a full mantissa and the check for 32768 below holds.
    std::uniform_real_distribution<double> exp(-30, 15);
    for (int i = 0; i < 2000; ++i) {
        const double x = std::pow(2.0, exp(rng));
        const Mantissa m = EncodeMantissa(x);
        ASSERT_GE(m.mantissa, 32768) << x;
        // The error may be at most half a mantissa step. Just above 1.0 the exponent is 15, the
        // step is 2^-15 and the bound is 2^-16.
        EXPECT_LE(std::fabs(MantissaValue(m) - x), std::ldexp(1.0, -m.exponent - 1)) << x;
    }
}

TEST(Rounding, HalfEven) {
    // Ties go to the even neighbour. 4503599627370497 is 2^52 + 1, where adding 0.5 and cutting
    // off would already give the next integer. Values beyond the 64-bit range stop at its ends and
    // NaN gives 0, since a plain cast of either is undefined.
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
        {2.4999999, 2}, {2.5000001, 3}, {-0.4, 0}, {-1.6, -2}, {7.0, 7},
        {4503599627370497.0, 4503599627370497}, {-9007199254740992.0, -9007199254740992},
        {1e30, std::numeric_limits<std::int64_t>::max()}, {-1e30, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [x, want] : cases) EXPECT_EQ(RoundHalfEven(x), want) << x;
}

TEST(ByteOrder, ReadsBothOrders) {
    const std::vector<std::uint8_t> d = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFE};
    // Each reader keeps its own position over the same bytes, so the pairs below decode the same
    // places in both orders. Little-endian is the default.
    ByteReader le(d), be(d, Endian::Big);
    EXPECT_EQ(le.U16(), 0x0201);
    EXPECT_EQ(be.U16(), 0x0102);
    EXPECT_EQ(le.U32(), 0x06050403u);
    EXPECT_EQ(be.U32(), 0x03040506u);
    EXPECT_EQ(le.I16(), 0x0807);
    EXPECT_EQ(be.I16(), 0x0708);
    EXPECT_EQ(le.I16(), -257);  // FF FE little-endian = 0xFEFF
    EXPECT_EQ(be.I16(), -2);
    EXPECT_EQ(le.Remaining(), 0u);

    ByteReader r(d);
    EXPECT_EQ(r.U64(), 0x0807060504030201ull);
    r.Seek(8);
    EXPECT_EQ(r.I8(), -1);
    // Text returns the raw byte even though FE can never occur in valid UTF-8.
    EXPECT_EQ(r.Text(1), "\xFE");
}

TEST(ByteOrder, ReadPastEndThrowsWithoutMoving) {
    const std::vector<std::uint8_t> d = {1, 2, 3};
    ByteReader r(d);
    // One byte is left, so each read of two or more bytes below must fail.
    r.Skip(2);
    EXPECT_THROW(r.U16(), Error);
    EXPECT_THROW(r.U32(), Error);
    EXPECT_THROW(r.F64(), Error);
    EXPECT_THROW(r.Bytes(2), Error);
    // Position 2 plus the largest size_t wraps to 1, which would look like a place inside the data
    // if the sum were compared.
    EXPECT_THROW(r.Skip(std::numeric_limits<std::size_t>::max()), Error);
    EXPECT_THROW(r.Seek(4), Error);
    EXPECT_EQ(r.Pos(), 2u);
    EXPECT_EQ(r.U8(), 3);
    EXPECT_THROW(r.U8(), Error);
    // EXPECT_THROW checks only the type, so the message is caught and compared by hand.
    try {
        r.U8();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of data");
    }
    ByteReader empty({});
    EXPECT_THROW(empty.U8(), Error);
}

TEST(ByteOrder, WriterRoundTrip) {
    for (Endian e : {Endian::Little, Endian::Big}) {
        ByteWriter w(e);
        w.U8(0xAB);
        w.I8(-3);
        w.U16(0xBEEF);
        w.I16(-12345);
        w.U32(0xDEADBEEF);
        w.I32(-123456789);
        w.U64(0x0123456789ABCDEFull);
        w.I64(-1234567890123456789ll);
        w.F32(-1.5f);
        w.F64(3.141592653589793);
        w.Zeros(2);
        const std::uint8_t tail[] = {9, 8};
        w.Bytes(tail);
        const auto data = w.Take();
        // The sum shows that fields are written back to back with no padding.
        ASSERT_EQ(data.size(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 2 + 2u);
        ByteReader r(data, e);
        EXPECT_EQ(r.U8(), 0xAB);
        EXPECT_EQ(r.I8(), -3);
        EXPECT_EQ(r.U16(), 0xBEEF);
        EXPECT_EQ(r.I16(), -12345);
        EXPECT_EQ(r.U32(), 0xDEADBEEFu);
        EXPECT_EQ(r.I32(), -123456789);
        EXPECT_EQ(r.U64(), 0x0123456789ABCDEFull);
        EXPECT_EQ(r.I64(), -1234567890123456789ll);
        EXPECT_EQ(r.F32(), -1.5f);
        EXPECT_EQ(r.F64(), 3.141592653589793);
        // These are the two bytes written by Zeros.
        EXPECT_EQ(r.U16(), 0);
        EXPECT_EQ(r.U8(), 9);
        EXPECT_EQ(r.U8(), 8);
    }
    // A round trip cannot notice a mistake that writer and reader share, so the exact bytes are
    // checked as well.
    ByteWriter w;
    w.U32(0x11223344);
    EXPECT_EQ(w.Data(), (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
    // IEEE single 1.0 is 3F800000.
    ByteWriter b(Endian::Big);
    b.F32(1.0f);
    EXPECT_EQ(b.Data(), (std::vector<std::uint8_t>{0x3F, 0x80, 0, 0}));
}

TEST(ByteOrder, FixedPlacesAreBoundsChecked) {
    std::vector<std::uint8_t> buf(8, 0);
    PutU16(buf, 0, 0x1234);
    PutI16(buf, 2, -2, Endian::Big);
    PutF32(buf, 4, 2.5f);
    EXPECT_EQ(buf[0], 0x34);
    EXPECT_EQ(buf[1], 0x12);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(buf[3], 0xFE);
    EXPECT_EQ(GetU16(buf, 0), 0x1234);
    EXPECT_EQ(GetU16(buf, 0, Endian::Big), 0x3412);
    EXPECT_EQ(GetI16(buf, 2, Endian::Big), -2);
    EXPECT_EQ(GetF32(buf, 4), 2.5f);
    PutI32(buf, 4, -7, Endian::Big);
    EXPECT_EQ(GetI32(buf, 4, Endian::Big), -7);
    PutU32(buf, 0, 0xCAFEBABE);
    EXPECT_EQ(GetU32(buf, 0), 0xCAFEBABEu);
    PutF64(buf, 0, -0.125, Endian::Big);
    EXPECT_EQ(GetF64(buf, 0, Endian::Big), -0.125);

    // The copy shows that a refused Put changes nothing: the range has to be checked before the
    // first byte is stored.
    const std::vector<std::uint8_t> before = buf;
    const std::size_t huge = std::numeric_limits<std::size_t>::max();
    EXPECT_THROW(GetU16(buf, 7), Error);
    EXPECT_THROW(GetU32(buf, 5), Error);
    EXPECT_THROW(GetF64(buf, 1), Error);
    EXPECT_THROW(GetI16(buf, huge), Error);  // offset + size must not wrap around
    EXPECT_THROW(PutU16(buf, 7, 1), Error);
    // The largest size_t less 1, plus 4 bytes, wraps to 2, which is inside the 8-byte buffer.
    EXPECT_THROW(PutU32(buf, huge - 1, 1), Error);
    EXPECT_THROW(PutF64(buf, 1, 1.0), Error);
    EXPECT_EQ(buf, before);
}

}  // namespace
}  // namespace vmx::base
