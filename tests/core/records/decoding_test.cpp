/*
 * Builds measurement rows byte by byte with RowBuilder, loads them into TNodeData records and
 * checks what decoding for display and conversion for storage make of them. A test sets header
 * fields and stored values by offset, loads the row, calls DecodeRecord or ConvertForStorage, and
 * compares the axis, derived quantities, statistics or output bytes with numbers worked out by
 * hand. Both calls can change the record they are given, so a second run starts from a new load.
 * The later tests cover the decibel, averaging and fitting helpers; ActiveCoefficients() is shared
 * between tests, so it has to be reset before defaults are expected.
 */
#include "records/decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "record_fixtures.h"
#include "records/coefficients.h"
#include "records/kinds.h"

namespace vmx::records {
namespace {

using test::RowBuilder;
constexpr double kTwoPi = 6.283185307179586477;

TEST(DecodeFft, ConvertedAxisIntegrationAndStatistics) {
    // 801 lines shown as 800, 1000 Hz: 1.25 Hz spacing; lines from h16 = 2.
    RowBuilder b;
    b.Byte(15, 3).Word(20, 801).Word(64, 1000).Word(16, 2).Float(70, 0.5f);
    b.Doubles(std::vector<double>(801, 1.0));
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    ASSERT_TRUE(rec.Derived);
    ASSERT_GE(rec.X.size(), 801u);
    EXPECT_EQ(rec.X[1], 0.0);
    EXPECT_EQ(rec.X[2], 2.5);
    EXPECT_EQ(rec.X[799], 998.75);
    EXPECT_EQ(rec.X[800], 0.0);
    // Each integration divides by the angular frequency and multiplies by 1000. At 2.5 Hz w is
    // about 15.708, so A = 1 gives V of about 63.66, and that gives S of about 4052.8.
    const double w = kTwoPi * 2.5;
    EXPECT_DOUBLE_EQ(rec.V[2], 1000 / w);
    EXPECT_DOUBLE_EQ(rec.S[2], (1000 / w) * 1000 / w);
    EXPECT_EQ(rec.V[1], 0.0);  // below the first used line nothing is derived

    // Statistics from one line below h16 to the displayed count; extremes start at 0.
    double sumV = 0;
    for (int k = 2; k < 800; ++k) sumV += std::pow(1000 / (kTwoPi * k * 1.25), 2);
    EXPECT_DOUBLE_EQ(rec.RmsV, std::sqrt(sumV));
    EXPECT_EQ(rec.MinA, 0.0);
    EXPECT_EQ(rec.MaxA, 1.0);
    EXPECT_EQ(rec.XFirst, 0.0);
    EXPECT_EQ(rec.XLast, 998.75);
    // The instrument's overall value replaces the computed one.
    EXPECT_EQ(rec.RmsA, 0.5);
    // The amplitude follows the replaced RMS: 1.4142 * 0.5 is about 0.707. Taken from the sum over
    // the lines it would be near 40, so the replacement has to come first.
    EXPECT_DOUBLE_EQ(rec.Amplitude, std::sqrt(2.0) * 0.5);
}

// The derived quantities and the statistics are computed several lines at a time; every line
// and every sum must be bit for bit what the plain per-line formulas give, for each integrator
// mode, for line counts that leave a remainder, and with lines at 0 Hz.
TEST(DecodeFft, DerivedLinesAndSumsEqualThePlainFormulas) {
    // The mode sits in bits 2 and 3 of header byte 1, hence the shift below. Mode 3 must derive V
    // and S from A just as mode 0 does.
    for (const int mode : {0, 1, 2, 3}) {
        // Shown lines for these counts: 7 gives 0, 101 gives 100, 250 gives 200 (2.5 rounds to the
        // even 2) and 801 gives 800. With 7 lines the comparison loop has no turn, so the computed
        // RMS values and the maxima must be 0.
        for (const int lines : {7, 101, 250, 801}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << lines << " lines");
            std::vector<double> values(static_cast<std::size_t>(lines));
            // The values differ from line to line and some are negative, so a swapped or dropped
            // line changes the sums, and the maxima are tested against their starting value of 0.
            for (int i = 0; i < lines; ++i) values[static_cast<std::size_t>(i)] = 0.37 + std::sin(i * 0.7) * (i % 5);
            RowBuilder b;
            b.Byte(1, static_cast<std::uint8_t>(mode << 2)).Byte(15, 3).Word(20, static_cast<std::uint16_t>(lines));
            b.Word(64, 1000).Word(16, 1).Doubles(values);
            TNodeData rec = b.Load();
            DecodeRecord(rec, false);
            ASSERT_TRUE(rec.Derived);
            ASSERT_EQ(rec.IntegratorMode, mode);
            // Lines shown: the count rounded half to even to hundreds.
            const auto top = static_cast<std::size_t>(std::nearbyint(lines / 100.0) * 100);
            double sa = 0, sv = 0, ss = 0, maxA = 0, maxV = 0, maxS = 0;
            for (std::size_t k = 0; k < rec.X.size() && k < top; ++k) {
                const double x = rec.X[k], w = kTwoPi * x;
                double a = rec.A[k], v = rec.V[k], s = rec.S[k];
                if (k >= 1) {  // the first used line is 1; line 0 only counts in the statistics
                    if (mode == 1) {
                        // The factors are applied in the order written, because the comparison is
                        // exact and regrouping them could change the last bit. The test for 0 Hz
                        // gives 0 on such a line in all modes, which also avoids dividing by w =
                        // 0.
                        a = x == 0 ? 0 : w * v / 1000;
                        s = x == 0 ? 0 : v * 1000 / w;
                    } else if (mode == 2) {
                        v = x == 0 ? 0 : w * s / 1000;
                        // This uses the v computed one line earlier, not the one read from the
                        // record, so the two steps cannot change places.
                        a = x == 0 ? 0 : w * v / 1000;
                    } else {
                        v = x == 0 ? 0 : a * 1000 / w;
                        s = x == 0 ? 0 : v * 1000 / w;
                    }
                    ASSERT_EQ(rec.A[k], a) << "line " << k;
                    ASSERT_EQ(rec.V[k], v) << "line " << k;
                    ASSERT_EQ(rec.S[k], s) << "line " << k;
                }
                // Floating-point sums depend on the order of addition. The decoder may work on
                // several lines at once, but its result must equal adding the squares one line
                // after another.
                sa += a * a;
                sv += v * v;
                ss += s * s;
                maxA = std::max(maxA, a);
                maxV = std::max(maxV, v);
                maxS = std::max(maxS, s);
            }
            // The RMS of the measured quantity is the instrument's own value (explicit sizes).
            if (mode != 0) {
                // Each check is left out only for the mode that measures that quantity. Mode 3
                // leaves out none, so there even the RMS of A must be the computed one.
                EXPECT_EQ(rec.RmsA, std::sqrt(sa));
            }
            if (mode != 1) {
                EXPECT_EQ(rec.RmsV, std::sqrt(sv));
            }
            if (mode != 2) {
                EXPECT_EQ(rec.RmsS, std::sqrt(ss));
            }
            EXPECT_EQ(rec.MaxA, maxA);
            EXPECT_EQ(rec.MaxV, maxV);
            EXPECT_EQ(rec.MaxS, maxS);
        }
    }
}

// Header word 64 is left unset here. Decoding then stops without an error: Derived stays false and
// A stays empty although 400 values are stored, so callers must check before indexing.
TEST(DecodeFft, ZeroFmaxDecodesNothing) {
    RowBuilder b;
    b.Byte(15, 1).Doubles(std::vector<double>(400, 1.0));
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    EXPECT_FALSE(rec.Derived);
    EXPECT_TRUE(rec.A.empty());
}

TEST(DecodeFft, RawWithNoiseReduction) {
    // Fmax 400, lower frequency 10 Hz: threshold line 15.
    RowBuilder b;
    b.Byte(1, 0x80).Word(64, 400);
    std::vector<std::uint16_t> raw(400, 0);
    raw[14] = 7;  // line 15
    raw[15] = 3;  // line 16
    raw[16] = 2;  // line 17
    raw[17] = 8;  // line 18
    b.Words(raw);
    struct Case {
        bool noise;
        double line15, line16, line17, line18;
    };
    for (const Case& c : {Case{true, 0, 3, 0, 8}, Case{false, 7, 3, 2, 8}}) {
        TNodeData rec = b.Load();
        DecodeRecord(rec, c.noise);
        EXPECT_EQ(rec.A[14], c.line15);
        EXPECT_EQ(rec.A[15], c.line16);
        EXPECT_EQ(rec.A[16], c.line17);
        EXPECT_EQ(rec.A[17], c.line18);
        EXPECT_EQ(rec.V[17], 0.0);  // no axis, so nothing is integrated
    }
    // The threshold is not a plain ratio of its arguments: with 10 Hz it is 15 at Fmax 400, 4 at
    // 800 and 7 again at 1000.
    EXPECT_EQ(NoiseThreshold(40, 2), 30);
    EXPECT_EQ(NoiseThreshold(1000, 10), 7);
    EXPECT_EQ(NoiseThreshold(800, 10), 4);
}

// Header word 16 is 5 in all three cases and only the version text differs. From "080101000" on,
// values start at index 4; the older "071231999" starts them at index 5. All lines before the
// start are expected to be 0.
TEST(ConvertForStorage, VersionShiftsTheFirstLine) {
    RowBuilder b;
    b.Word(64, 1000).Word(16, 5).Words(std::vector<std::uint16_t>(400, 100));
    // Factors are stored as a 16-bit mantissa and a power of two to divide by: 32768 / 2^15 = 1.0.
    // With this factor at 1 the readings of 100 come out as 100.
    test::Put<std::uint16_t>(b.data, 56, 32768);  // lower-frequency correction 1.0
    test::Put<std::uint16_t>(b.data, 58, 15);
    for (auto [version, firstIndex] : {std::pair{"080101000", 4}, std::pair{"071231999", 5}, std::pair{"090000000", 4}}) {
        TNodeData rec = b.Load();
        const auto out = ConvertForStorage(rec, version, false);
        ASSERT_EQ(out.size(), 400u * 8);
        EXPECT_EQ(test::Get<double>(out, 8 * (firstIndex - 1)), 0.0) << version;
        EXPECT_EQ(test::Get<double>(out, 8 * firstIndex), 100.0) << version;
        EXPECT_EQ(test::Get<double>(out, 8 * 399), 100.0) << version;
    }
}

TEST(ConvertForStorage, SignalWordsCountFromTheInstrumentsZero) {
    // Stored signals take 32736 as the zero reading (not the 32768 of the display path).
    RowBuilder b;
    b.type = 6;
    b.Byte(1, 0x05).Word(20, 1).Word(10, 50);
    std::vector<std::uint16_t> raw(1024, 32736);
    raw[1] = 32836;
    raw[2] = 32768;
    b.Words(raw);
    TNodeData rec = b.Load();
    const auto out = ConvertForStorage(rec, "080101000", false);
    ASSERT_EQ(out.size(), 1024u * 8);
    const double scale = SensitivityJ(rec) * GainK(rec) * (double(WindowC(rec.Window)) / WindowD(rec.Window)) * 22.164;
    // Word 32736 gives 0, 32836 gives 100 / scale, and 32768, which the display path reads as
    // zero, gives 32 / scale. Using the display zero here would shift all stored points by 32
    // counts.
    EXPECT_EQ(test::Get<double>(out, 0), 0.0);
    EXPECT_DOUBLE_EQ(test::Get<double>(out, 8), 100 / scale);
    EXPECT_DOUBLE_EQ(test::Get<double>(out, 16), 32 / scale);
}

TEST(ConvertForStorage, BalancingKeepsWhatTheLoaderReads) {
    struct Case {
        std::uint16_t word0;
        std::uint8_t flags;
        std::size_t bytes;
    };
    // Word 0 is a count in the last two cases: 3 values take 3 * 8 = 24 bytes with flag 0x02 and 3
    // * 2 = 6 without it. 0xFFE9 marks the extended block of fixed size, 1830 bytes.
    const Case cases[] = {{0xFFE9, 0, 1830}, {3, 0x02, 24}, {3, 0, 6}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> header = test::Header74({{15, c.flags}}), data;
        test::Put<std::uint16_t>(header, 0, c.word0);
        // The 4000 bytes are more than any case keeps, so the surplus must be cut off.
        // Neighbouring bytes differ, so a copy from a shifted start would not match.
        for (std::size_t i = 0; i < 4000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7));
        MeasurementRow row;
        row.kind = 7;
        row.header = header;
        row.data = data;
        TNodeData rec;
        rec.Level = 4;
        LoadMeasurement(row, rec);
        const auto out = ConvertForStorage(rec, "080101000", false);
        ASSERT_EQ(out.size(), c.bytes) << c.word0;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << c.word0;
    }
}

TEST(ConvertForStorage, DisplacementRewritesTheOverallLevel) {
    RowBuilder b;
    b.Byte(1, 0x08).Word(64, 1000).Word(4, 77).Words(std::vector<std::uint16_t>(400, 1000));
    for (std::size_t off : {40u, 56u}) test::Put<std::uint16_t>(b.data, off, 32768);  // integrator 2, low-frequency
    for (std::size_t off : {42u, 58u}) test::Put<std::uint16_t>(b.data, off, 15);
    TNodeData rec = b.Load();
    // The returned bytes are ignored because the effect tested is on rec.Header, which the call
    // rewrites in place. Code that stores the header has to take it after the conversion.
    ConvertForStorage(rec, "080101000", false);
    // round(2.82842712 * sqrt(400 * 1000^2) * c) with c the Hanning constant.
    EXPECT_EQ(test::Get<std::uint16_t>({rec.Header.begin(), rec.Header.end()}, 4), 542);

    // With the older version the same row keeps the 77 it was built with, so the rewrite depends
    // on the version.
    TNodeData older = b.Load();
    ConvertForStorage(older, "071231999", false);
    EXPECT_EQ(test::Get<std::uint16_t>({older.Header.begin(), older.Header.end()}, 4), 77);
}

TEST(Decibels, DefaultReferences) {
    // Other tests put their own coefficients in this shared object; without the reset the results
    // would depend on the order of the tests.
    ActiveCoefficients() = Coefficients{};
    EXPECT_NEAR(ToDb(0, true, 0.003136), 20.0, 1e-12);
    EXPECT_NEAR(ToDb(1, true, 0.0005), 20.0, 1e-12);
    // Quantity 2 uses the multiplier 10 where the others use 20, so ten times the reference gives
    // 10 dB, not 20. A value of 0 has no logarithm and is returned as 0; with the flag off the
    // value passes through in its own unit.
    EXPECT_NEAR(ToDb(2, true, 0.001), 10.0, 1e-12);
    EXPECT_EQ(ToDb(0, true, 0.0), 0.0);
    EXPECT_EQ(ToDb(0, false, 0.25), 0.25);
    EXPECT_NEAR(FromDb(0, true, 20), 0.003136, 1e-15);
    EXPECT_EQ(FromDb(0, false, 20), 20.0);
}

TEST(AverageRecords, GroupsAndMethods) {
    app::TextTable::Instance().SetLanguage(app::Language::English);
    std::vector<TNodeData> records;
    for (double a : {1.0, 2.0, 3.0}) {
        TNodeData r = CreateEmptyRecord(4, 2, 0);
        r.A = {a, 2 * a};
        r.X = {0, 5};
        records.push_back(r);
    }
    TNodeData oct = CreateEmptyRecord(3, 34, 1);
    oct.OctaveValues.assign(34, 2.0);
    records.push_back(oct);
    // Pointers are collected only after the last push_back, since a growing vector may move its
    // records and leave earlier pointers dangling.
    std::vector<const TNodeData*> list;
    for (const auto& r : records) list.push_back(&r);

    const auto squares = AverageRecords(list, 1);
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_EQ(squares[0].Name, "Average data, mean square value, FFT(2), M/S^2");
    // The three FFT records form one group: 1 + 4 + 9 = 14 for the first line and 4 + 16 + 36 = 56
    // for the second, hence the overall root of 70. The octave record differs in kind and size and
    // forms a group of its own.
    EXPECT_DOUBLE_EQ(squares[0].A[0], std::sqrt(14.0));  // not divided by the count
    EXPECT_DOUBLE_EQ(squares[0].A[1], std::sqrt(56.0));
    EXPECT_EQ(squares[0].X[1], 5.0);
    EXPECT_DOUBLE_EQ(squares[0].RmsA, std::sqrt(70.0));
    EXPECT_EQ(squares[1].Name, "Average data, mean square value, 1/3 octave spectrum(34), MM/S");
    EXPECT_DOUBLE_EQ(squares[1].RmsS, std::sqrt(34 * 4.0));

    const auto means = AverageRecords(list, 0);
    EXPECT_DOUBLE_EQ(means[0].A[0], 2.0);
    EXPECT_DOUBLE_EQ(means[0].A[1], 4.0);
}

// The window opens record after record into the one it keeps: each must come out as if opened
// into a fresh record, whatever the one before left in the arrays.
TEST(DecodeRecord, ReopenedIntoAUsedRecordEqualsAFreshOne) {
    RowBuilder fft;
    fft.Byte(15, 3).Word(20, 801).Word(64, 1000).Word(16, 2).Float(70, 0.5f);
    fft.Doubles(std::vector<double>(801, 1.0));
    RowBuilder signal;
    signal.type = 6;
    signal.Byte(15, 2).Word(20, 3).Word(10, 100).Doubles({1, 2, -3});
    // The signal has 3 points and follows an FFT of 801 lines, so arrays that must shrink are
    // covered; the FFT after itself covers reuse at the same size.
    for (const RowBuilder* second : {&signal, &fft}) {
        TNodeData used = fft.Load();
        DecodeRecord(used, false);
        // Release comes between two uses of a record: it is called before LoadInto, and
        // DecodeRecord follows the load.
        Release(used);
        second->LoadInto(used);
        DecodeRecord(used, false);
        TNodeData fresh = second->Load();
        DecodeRecord(fresh, false);
        EXPECT_EQ(used.Values, fresh.Values);
        EXPECT_EQ(used.X, fresh.X);
        EXPECT_EQ(used.A, fresh.A);
        EXPECT_EQ(used.V, fresh.V);
        EXPECT_EQ(used.S, fresh.S);
        EXPECT_EQ(used.RmsA, fresh.RmsA);
        EXPECT_EQ(used.PeakToPeak, fresh.PeakToPeak);
        EXPECT_EQ(used.PointCount, fresh.PointCount);
    }
}

// The arrays are sized without being cleared first: every value a decoder does not write (lines
// before the first used one or past the displayed ones, the quantities a record has no values
// for) must come out 0, never what the record held before.
TEST(DecodeRecord, LeavesNothingOfThePreviousRecord) {
    const auto fft = [](std::uint8_t mode, std::uint16_t firstLine) {
        RowBuilder b;
        b.Byte(1, static_cast<std::uint8_t>(mode << 2)).Byte(15, 3).Word(20, 801).Word(64, 1000).Word(16, firstLine);
        b.Doubles(std::vector<double>(801, 1.5));
        return b;
    };
    const auto signal = [](std::uint8_t mode, std::uint8_t storage) {
        RowBuilder b;
        b.type = DataKindSignal;
        b.Byte(1, static_cast<std::uint8_t>(mode << 2)).Byte(15, storage).Word(10, 100);
        if (storage == 2) b.Word(20, 3).Doubles({1, 2, -3});
        else b.Word(20, 1).Words({40000, 30000, 32768});  // 1024 points, the rest not stored
        return b;
    };
    RowBuilder apfc;
    apfc.type = DataKindApfc;
    apfc.header.assign(74, 0);
    apfc.Float(10, 600).Float(14, 3000).Byte(18, 3);
    apfc.data.assign(32, 1);
    const std::vector<std::pair<const char*, RowBuilder>> cases = {
        {"FFT Lin", fft(IntegratorLin, 2)},
        {"FFT Int1", fft(IntegratorInt1, 2)},
        {"FFT Int2", fft(IntegratorInt2, 2)},
        {"FFT first line past the displayed ones", fft(IntegratorLin, 900)},
        {"converted signal Int1", signal(IntegratorInt1, 2)},
        {"raw signal Int2", signal(IntegratorInt2, 0)},
        {"frequency response", apfc},
    };
    constexpr double kStale = -7.25e200;  // no decoder's value
    for (const auto& [what, row] : cases) {
        TNodeData used;
        // The marker fills 2048 places, more than any case decodes, so an array that keeps its
        // memory still holds the marker wherever the decoder does not write.
        for (ValueArray* a : {&used.X, &used.A, &used.V, &used.S}) a->assign(2048, kStale);
        Release(used);
        row.LoadInto(used);
        DecodeRecord(used, false);
        TNodeData fresh = row.Load();
        DecodeRecord(fresh, false);
        // Without this check a decoder that produced nothing would pass, because empty arrays
        // contain no marker and equal each other.
        EXPECT_GT(used.X.size(), 0u) << what;
        for (auto array : {&TNodeData::X, &TNodeData::A, &TNodeData::V, &TNodeData::S}) {
            const ValueArray& values = used.*array;
            EXPECT_EQ(std::count(values.begin(), values.end(), kStale), 0) << what;
            EXPECT_EQ(values, fresh.*array) << what;
        }
    }
}

TEST(DecodeSignal, ConvertedWithDefaultCalibration) {
    RowBuilder b;
    b.type = 6;
    b.Byte(15, 2).Word(20, 3).Word(10, 100).Doubles({1, 2, -3});
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    EXPECT_EQ(rec.A, (std::vector<double>{1, 2, -3}));
    // The span is divided by the number of points, not by the intervals between them: with 3
    // points the last lies at two thirds of 10000.
    EXPECT_DOUBLE_EQ(rec.X[2], 2 * 10000.0 / 3);
    EXPECT_EQ(rec.MaxValue, 2.0);
    EXPECT_EQ(rec.MinValue, -3.0);
    EXPECT_EQ(rec.PeakToPeak, 5.0);
    EXPECT_EQ(rec.PeakToPeakText, "\xE2\x80\xA1 5");
    // The block was not valid: the defaults are in place now.
    const std::vector<std::uint8_t> cal(rec.Calibration.begin(), rec.Calibration.end());
    EXPECT_EQ(test::Get<float>(cal, 128), 5.0f);
    EXPECT_EQ(test::Get<float>(cal, 208), 0.09f);
    EXPECT_EQ(test::Get<float>(cal, 244), 2.32f);
    EXPECT_EQ(cal[75], 0x80);
    EXPECT_EQ(cal[60], 1);
}

TEST(DecodeSignal, ConvertedWithValidCalibration) {
    RowBuilder b;
    b.type = 6;
    b.Byte(15, 2).Word(20, 2).Doubles({300, -600});
    test::Put<float>(b.data, 77, 2.0f);     // time base
    b.data[248] = 0x82;
    b.data[60] = 0x12;                      // range 1, power-of-two gain 4
    test::Put<float>(b.data, 128, 5.0f);    // range gain
    test::Put<float>(b.data, 172, 2.0f);    // integrator gain, mode 0
    test::Put<float>(b.data, 106, 3.0f);    // sensor factor
    // A scale of 2.5 is used as stored: g = 5 * 4 * 2 * 3 * 2.5 = 300, so 300 becomes 1 and the
    // peak-to-peak value 3. A scale of 6 is not accepted and the default 2.32 takes its place. The
    // default must be the float 2.32f, as the double 2.32 differs by more than the comparison
    // allows.
    for (float scale : {2.5f, 6.0f}) {
        test::Put<float>(b.data, 244, scale);
        TNodeData rec = b.Load();
        DecodeRecord(rec, false);
        const double g = 5.0 * 4 * 2 * 3 * (scale == 6.0f ? 2.32f : scale);
        EXPECT_DOUBLE_EQ(rec.A[0], 300 * (1 / g));
        EXPECT_DOUBLE_EQ(rec.X[1], 500.0 / 2);
        EXPECT_DOUBLE_EQ(rec.PeakToPeak, 900 * (1 / g));
    }
}

TEST(DecodeSignal, RawReadings) {
    RowBuilder b;
    b.type = 6;
    b.Byte(1, 0x05).Word(20, 1).Word(10, 50);  // velocity, integrator 1
    test::Put<std::uint16_t>(b.data, 36, 16384);  // velocity integrator factor 2
    test::Put<std::uint16_t>(b.data, 38, 13);
    std::vector<std::uint16_t> raw(1024, 32768);
    raw[1] = 32768 + 100;
    raw[2] = 32768 - 300;
    b.Words(raw);
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    ASSERT_EQ(rec.V.size(), 1024u);
    // The reading is taken from the zero at 32768 and divided by the factor 16384 / 2^13 = 2: 100
    // gives 50 and -300 gives -150.
    EXPECT_EQ(rec.V[1], 50.0);
    EXPECT_EQ(rec.X[3], 0.15);
    EXPECT_EQ(rec.MaxValue, 50.0);
    EXPECT_EQ(rec.MinValue, -150.0);
    EXPECT_EQ(rec.PeakToPeakText, "\xE2\x80\xA1 200");
}

TEST(DecodeOctave, RawMantissas) {
    RowBuilder b;
    b.type = 3;
    b.Byte(1, 1);  // velocity
    b.data.resize(256 + 204, 0);
    // The 34 mantissas take 2 bytes each from offset 256, and the 34 one-byte exponents follow at
    // 256 + 68. Band 34 therefore has its mantissa at + 66 and its exponent at + 101, and 16384 /
    // 2^13 = 2.
    test::Put<std::uint16_t>(b.data, 256 + 0, 32768);
    b.data[256 + 68] = 15;
    test::Put<std::uint16_t>(b.data, 256 + 66, 16384);
    b.data[256 + 101] = 13;
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    EXPECT_EQ(rec.OctaveValues[0], 1.0);
    EXPECT_EQ(rec.OctaveValues[33], 2.0);
    EXPECT_DOUBLE_EQ(rec.RmsV, std::sqrt(5.0));
    EXPECT_EQ(rec.MaxV, 2.0);
    EXPECT_EQ(rec.XLast, 8000.0);

    b.Word(16, 1);  // band 1 skipped
    rec = b.Load();
    DecodeRecord(rec, false);
    EXPECT_EQ(rec.OctaveValues[0], 0.0);
    EXPECT_DOUBLE_EQ(rec.RmsV, 2.0);
}

TEST(DecodeApfc, FillsMissingFrequenciesByStep) {
    RowBuilder b;
    b.type = 8;
    b.header.assign(74, 0);
    // The limits are per minute: 600 / 60 = 10 Hz and 3000 / 60 = 50 Hz. The four points step by
    // 10 Hz, so the last is at 40. A stored frequency that is not 0 replaces the step value for
    // its own point only, as 100 does for point 2.
    b.Float(10, 600).Float(14, 3000).Byte(18, 3);
    b.data.assign(32, 0);
    test::Put<std::uint16_t>(b.data, 0, 32768);  // amplitude of point 1
    b.data[16] = 15;
    test::Put<std::int16_t>(b.data, 24, -90);   // phase of point 1
    test::Put<std::uint16_t>(b.data, 10, 100);  // frequency of point 2 stored
    TNodeData rec = b.Load();
    DecodeRecord(rec, false);
    EXPECT_EQ(rec.X, (std::vector<double>{10, 100, 30, 40}));
    EXPECT_EQ(rec.A[0], 1.0);
    EXPECT_EQ(rec.S[0], -90.0);
    EXPECT_EQ(rec.MinS, -90.0);
    EXPECT_EQ(rec.MaxA, 1.0);

    b.Byte(19, 4);  // 1/3 octave steps
    rec = b.Load();
    DecodeRecord(rec, false);
    // With octave steps each point is 2^(1/3) above the one before, so the fourth is 10 * 2^(3/3)
    // = 20 Hz.
    EXPECT_DOUBLE_EQ(rec.X[3], 10 * std::pow(2.0, 1.0));
}

TEST(NumericHelpers, BandLevelPolynomialAndEstimation) {
    const std::vector<double> v{3, 4, 12};
    // The second argument is the last index and is included: up to 2 the level is the root of 9 +
    // 16 + 144 = 169, up to 1 the root of 9 + 16 = 25.
    EXPECT_EQ(BandLevel(v, 2, 3, 0, false, true), 13.0);
    EXPECT_EQ(BandLevel(v, 1, 3, 0, false, true), 5.0);
    EXPECT_EQ(BandLevel(v, 2, 3, 0, false, false), 4.0);

    TNodeData rec = CreateEmptyRecord(4, 10, 0);
    rec.IntegratorMode = 3;
    for (int i = 0; i < 10; ++i) {
        rec.X[static_cast<std::size_t>(i)] = i;
        rec.A[static_cast<std::size_t>(i)] = 1 + 2 * i + 3 * i * i;
    }
    const auto a = PolynomialFit(rec, 0, 2);
    EXPECT_NEAR(a[0], 1, 1e-9);
    EXPECT_NEAR(a[1], 2, 1e-9);
    EXPECT_NEAR(a[2], 3, 1e-9);
    EXPECT_NEAR(PolynomialValue(a, 10), 321, 1e-6);
    // The result has seven places, enough for degrees 0 to 6. Degree 7 does not fit and gives all
    // zeros instead of a write past the end.
    EXPECT_EQ(PolynomialFit(rec, 0, 7), (std::array<double, 7>{}));
    rec.IntegratorMode = 0;
    EXPECT_EQ(PolynomialFit(rec, 0, 2), (std::array<double, 7>{1, 0, 0, 0, 0, 0, 0}));
    // A singular system (all points at x = 0) leaves the coefficients at 0.
    TNodeData flat = CreateEmptyRecord(6, 5, 0);
    EXPECT_EQ(PolynomialFit(flat, 0, 2), (std::array<double, 7>{}));

    ActiveCoefficients() = Coefficients{};
    // Below 20 and above 40 the coefficient is constant. Level 30 is halfway, yet it gets only
    // 0.0625 of the rise of 0.9, which is 0.5 to the fourth power, so the result is 0.15625.
    for (auto [level, expected] : {std::pair{10.0, 0.1}, {20.0, 0.1}, {30.0, 0.1 + 0.0625 * 0.9}, {40.0, 1.0}, {55.0, 1.0}})
        EXPECT_DOUBLE_EQ(EstimationCoefficient(level), expected) << level;
    ActiveCoefficients().CCLimits = {20};
    EXPECT_EQ(EstimationCoefficient(30), 0.0);
    // Puts the defaults back, because the single limit set above would otherwise stay in force for
    // later tests.
    ActiveCoefficients() = Coefficients{};
}

}  // namespace
}  // namespace vmx::records
