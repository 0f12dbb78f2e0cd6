#include <gtest/gtest.h>

#include "app/texts.h"
#include "record_fixtures.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/node_data.h"

namespace vmx::records {
namespace {

using test::RowBuilder;

TEST(LoadMeasurement, FftLineCountsAndFrequencyRange) {
    struct Case {
        RowBuilder row;
        int lines, freqMin, freqMax;
    };
    auto row = [] { return RowBuilder(); };
    const Case cases[] = {
        // Line-count select 2 -> 1600; Fmax stored; low-frequency select 0 -> 2 Hz.
        {row().Byte(2, 0x21).Word(64, 500), 1600, 2, 500},
        // Explicit sizes with no count and no phase spectrum -> 800 lines.
        {row().Byte(15, 2).Word(64, 1000), 800, 2, 1000},
        // Explicit count kept; low-frequency select 1 -> 10 Hz.
        {row().Byte(15, 2).Word(20, 6400).Byte(1, 0x80).Word(64, 1000), 6400, 10, 1000},
        // No stored Fmax: 390625 / 390 rounded; none at all when the period is 0 too.
        {row().Word(10, 390), 400, 2, 1002},
        {row(), 400, 2, 0},
    };
    for (const Case& c : cases) {
        const TNodeData rec = c.row.Load();
        EXPECT_EQ(rec.LineCount, c.lines);
        EXPECT_EQ(rec.PointCount, c.lines);
        EXPECT_EQ(rec.FreqMin, c.freqMin);
        EXPECT_EQ(rec.FreqMax, c.freqMax);
    }
}

TEST(LoadMeasurement, HeaderSettingsOfSignalKinds) {
    // Averaging on, start mode 2, internal trigger; V, envelope, exponential, accelerometer;
    // Blackman-Harris with carrier select 3; tracking, phase, manual tuning, time domain.
    RowBuilder b;
    b.type = 6;
    b.Byte(0, 0x02 | 0x40 | 0x80).Byte(1, 0x01 | 0x0C | 0x20 | 0x40).Byte(2, 0x02 | 0x0C).Byte(3, 0x08 | 0x10 | 0x40 | 0x80);
    const TNodeData rec = b.Load();
    EXPECT_EQ(rec.AveragingOn, 1);
    EXPECT_EQ(rec.StartMode, 2);
    EXPECT_EQ(rec.Trigger, 1);
    EXPECT_EQ(rec.Quantity, 1);
    EXPECT_EQ(rec.IntegratorMode, 3);
    EXPECT_EQ(rec.AveragingType, 1);
    EXPECT_EQ(rec.SensorKind, 1);
    EXPECT_EQ(rec.Window, 2);
    EXPECT_EQ(rec.EnvelopeCarrier, 4.0);
    EXPECT_EQ(rec.Tracking, 1);
    EXPECT_EQ(rec.HasPhase, 1);
    EXPECT_EQ(rec.Booster, 1);
    EXPECT_EQ(rec.AveragingDomain, 1);

    // Averaging off: type and domain are not taken.
    b.Byte(0, 0);
    const TNodeData off = b.Load();
    EXPECT_EQ(off.AveragingType, 0);
    EXPECT_EQ(off.AveragingDomain, 0);
}

TEST(LoadMeasurement, ValueSizesAndShortBlobs) {
    // Converted FFT with a phase spectrum announced but only the amplitudes stored: the phase flag
    // is dropped and the missing half reads as zeros.
    RowBuilder b;
    b.Byte(15, 3).Word(20, 4).Byte(3, 0x11).Doubles({1, 2, 3, 4});
    TNodeData rec = b.Load();
    EXPECT_EQ(rec.Values.size(), 64u);
    EXPECT_EQ(rec.Header[3] & 1, 0);
    EXPECT_EQ(rec.Header[3] & 0x10, 0x10);

    // All values present: the flag stays.
    b.Doubles({0, 0, 0, 0});
    EXPECT_EQ(b.Load().Header[3] & 1, 1);

    // A time signal whose size word claims 65535 k-samples with no data at all is cut, not allocated.
    RowBuilder sig;
    sig.type = 6;
    sig.Word(20, 65535);
    sig.data.resize(10);
    rec = sig.Load();
    EXPECT_EQ(rec.PointCount, kMaxPointCount);
    EXPECT_EQ(rec.Values.size(), 2u * kMaxPointCount);
    EXPECT_EQ(rec.Calibration[0], 0);  // 32768 little-endian: low byte 0
    EXPECT_EQ(rec.Calibration[1], 0x80);

    // 1/3-octave: raw and converted sizes, band centres.
    RowBuilder oct;
    oct.type = 3;
    EXPECT_EQ(oct.Load().Values.size(), 204u);
    oct.Byte(15, 1);
    rec = oct.Load();
    EXPECT_EQ(rec.Values.size(), 272u);
    ASSERT_EQ(rec.X.size(), 34u);
    EXPECT_EQ(rec.X[9], 31.5);
    EXPECT_EQ(rec.FreqMax, 8000);
}

TEST(LoadMeasurement, TemplatesErrorsAndOtherLevels) {
    RowBuilder b;
    b.isTemplate = true;
    b.data = std::vector<std::uint8_t>(300, 0x41);
    TNodeData rec = b.Load();
    EXPECT_TRUE(rec.Values.empty());
    EXPECT_EQ(rec.TemplateData[64], 0x41);
    EXPECT_EQ(rec.PointCount, 0);

    app::TextTable::Instance().SetLanguage(app::Language::English);
    for (int type : {5, 12, 255, 300, -1}) {
        RowBuilder e;
        e.type = type;
        rec = e.Load();
        EXPECT_EQ(rec.KindName, "Error record") << type;
        EXPECT_TRUE(IsErrorKind(rec.DataKind)) << type;
        EXPECT_TRUE(rec.Values.empty());
    }

    TNodeData point;
    point.Level = 3;
    MeasurementRow row;
    row.id = 12;
    row.name = "P1";
    row.kind = 4;
    LoadMeasurement(row, point);
    EXPECT_EQ(point.Id, 12);
    EXPECT_EQ(point.Name, "P1");
    EXPECT_EQ(point.DataKind, 0);
}

TEST(LoadMeasurement, ApfcBalanceAndAlignment) {
    RowBuilder apfc;
    apfc.type = 8;
    apfc.header.assign(74, 0);
    apfc.Float(10, 600).Float(14, 3000).Byte(18, 3);
    apfc.data.assign(10, 0);
    TNodeData rec = apfc.Load();
    EXPECT_EQ(rec.PointCount, 4);
    EXPECT_EQ(rec.Values.size(), 32u);
    EXPECT_EQ(rec.XFirst, 10.0);
    EXPECT_EQ(rec.XLast, 50.0);
    EXPECT_EQ(test::Get<float>(std::vector<std::uint8_t>(rec.Header.begin(), rec.Header.end()), 10), 10.0f);

    RowBuilder bal;
    bal.type = 7;
    bal.header.assign(74, 0);
    bal.Word(0, 0xFFE9).Byte(2, 2).Byte(3, 3);
    bal.data.assign(2000, 1);
    rec = bal.Load();
    EXPECT_EQ(rec.PointCount, 6);
    EXPECT_EQ(rec.Values.size(), 1830u);

    // Alignment: the tolerance of straightness records is 0.6 unless DATA holds one.
    auto container = test::AlignContainer({1000});
    container[34] = 34;
    MeasurementRow row;
    row.kind = 10;
    row.header.assign(container.begin(), container.end());
    TNodeData al;
    al.Level = 4;
    LoadMeasurement(row, al);
    EXPECT_EQ(al.AlignProgram, 7);
    EXPECT_EQ(al.AlignData, 0.6f);
    EXPECT_EQ(al.AlignHeader.size(), container.size());
    std::vector<std::uint8_t> tolerance;
    test::Put<float>(tolerance, 0, 0.25f);
    row.data = tolerance;
    LoadMeasurement(row, al);
    EXPECT_EQ(al.AlignData, 0.25f);
}

TEST(MaskLineRange, ByKindAndCount) {
    struct Case {
        int n, kind, upper;
    };
    const Case cases[] = {{34, 3, 34}, {400, 4, 400}, {401, 4, 800}, {801, 4, 1600}, {6400, 4, 6400},
                          {6401, 4, 0},  {0, 4, 0},     {100, 6, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MaskLineRange(c.n, c.kind).upper, c.upper) << c.n << " " << c.kind;
        EXPECT_EQ(MaskLineRange(c.n, c.kind).lower, 1);
    }
}

}  // namespace
}  // namespace vmx::records
