/*
 * Checks what loaded records look like once they are turned into value tables, summary tables and
 * parameter lists. Each test writes header and data bytes at fixed offsets, loads them into a
 * TNodeData, fills a table or list from it and reads cells back by row and column name. A cell
 * without a value holds std::monostate, which the tests tell apart from a zero. Expected texts are
 * English, so the tests share a fixture that sets the language.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/texts.h"
#include "record_fixtures.h"
#include "records/alignment.h"
#include "records/decoding.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"

namespace vmx::records {
namespace {

using test::RowBuilder;

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
};

// Replaces the builder's whole header, so its default scale and window settings are gone and the
// record sees just the bytes passed in. The data block keeps its 256 default bytes.
TNodeData PointRecord(int type, std::vector<std::uint8_t> header) {
    RowBuilder b;
    b.type = type;
    b.header = std::move(header);
    return b.Load();
}

TEST_F(TablesTest, PointValueKinds) {
    std::vector<std::uint8_t> tacho(74, 0);
    test::Put<std::uint16_t>(tacho, 0, 2);
    // A mantissa followed by an exponent that divides it: 32768 / 2^5 = 1024.
    test::Put<std::uint16_t>(tacho, 2, 32768);
    tacho[4] = 5;  // 1024 rpm
    RecordTable t = MakeValueTable();
    FillValueTable(t, PointRecord(1, tacho), false);
    ASSERT_EQ(t.RowCount(), 1u);
    EXPECT_EQ(std::get<double>(t.Get(0, "TachoMin")), 1024.0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get(0, "TachoHz")));  // frequency 0: no period
    EXPECT_EQ(t.VisibleColumns(), (std::vector<std::string>{"Date", "EPC", "TachoMin", "TachoSec", "TachoHz"}));

    // Slide bearing: a result equal to its threshold is not detected.
    std::vector<std::uint8_t> slide(74, 0);
    // The threshold of this first result stays 0, so it counts as detected and is printed rounded
    // to four decimals. The second result is 0.5 against a threshold of 0.5, which checks that the
    // comparison is strict.
    test::Put<float>(slide, 2, 1.23456f);
    test::Put<float>(slide, 6, 0.5f);
    test::Put<float>(slide, 22, 0.5f);
    t = MakeValueTable();
    FillValueTable(t, PointRecord(9, slide), false);
    EXPECT_EQ(std::get<std::string>(t.Get(0, "slbFin_Excess")), "1.2346");
    EXPECT_EQ(std::get<std::string>(t.Get(0, "slbTear")), "not detected");
}

TEST_F(TablesTest, BearingCondition) {
    struct Case {
        std::int16_t dBm, dBc;
        int condition;
    };
    // The word at offset 4 stays at 10. Either of the other two can raise the condition alone, as
    // 50 with 20 and 10 with 50 both give 3. The step from 1 to 2 is tested at its edge: 29 is
    // still 1, 30 is 2.
    for (const Case& c : {Case{50, 20, 3}, Case{30, 25, 2}, Case{29, 29, 1}, Case{10, 50, 3}}) {
        std::vector<std::uint8_t> h(74, 0);
        test::Put<std::int16_t>(h, 4, 10);
        test::Put<std::int16_t>(h, 6, c.dBm);
        test::Put<std::int16_t>(h, 8, c.dBc);
        EXPECT_EQ(BearingCondition(PointRecord(2, h)), c.condition) << c.dBm << " " << c.dBc;
    }
}

TEST_F(TablesTest, BalancingItemFormat) {
    // P = 2 points, Q = 1 plane, 8-byte items.
    std::vector<std::uint8_t> h(74, 0);
    const int P = 2, Q = 1;
    // With P = 2 and Q = 1 this is 6 + 2 + 5 + 2 = 15 items.
    const int items = 3 * P + Q * P + Q * (Q + P + 2) + P;
    test::Put<std::uint16_t>(h, 0, static_cast<std::uint16_t>(items));
    h[2] = P;
    h[3] = Q;
    h[15] = 2;
    RowBuilder b;
    b.type = 7;
    b.header = h;
    // The items start at the first data byte, so the builder's default block has to go first.
    b.data.clear();
    // Item k holds the value k and the angle 100 + k, so a cell shows directly which item it was
    // read from. RestVibValue in row 1, for example, must be item 6 + 2 + 5 + 2 = 15, the last
    // one.
    for (int k = 1; k <= items; ++k) {
        test::Put<float>(b.data, b.data.size(), static_cast<float>(k));
        test::Put<float>(b.data, b.data.size(), static_cast<float>(100 + k));
    }
    RecordTable t = MakeValueTable();
    FillValueTable(t, b.Load(), false);
    ASSERT_EQ(t.RowCount(), 2u);
    EXPECT_EQ(std::get<double>(t.Get(0, "AOCValue")), 2.0);          // Q^2 + p
    EXPECT_EQ(std::get<double>(t.Get(1, "AOValue")), 5.0);           // Q^2 + P + p
    EXPECT_EQ(std::get<double>(t.Get(0, "QRAngle")), 106.0);         // Q^2 + 2P + 1
    EXPECT_EQ(std::get<double>(t.Get(1, "AP1Value")), 12.0);         // (Q+P+1)Q + 3P + p
    EXPECT_EQ(std::get<double>(t.Get(1, "RestVibValue")), 15.0);     // 3P + QP + Q(Q+P+2) + p
    // These columns have one entry per plane, and with Q = 1 the second row has nothing to show.
    for (const char* c : {"QRValue", "PValue", "TrWeightValue"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get(1, c))) << c;

    RecordTable s = MakeSummaryTable();
    FillSummaryTable(s, b.Load(), false);
    EXPECT_EQ(std::get<std::int64_t>(s.Get(0, "PointCount")), 2);
    EXPECT_EQ(std::get<std::string>(s.Get(0, "Mode")), "M/S^2");
}

TEST_F(TablesTest, BalancingCountsOfADamagedHeaderAreBounded) {
    // 255 points and planes in a header of a few bytes: the rows stop at what an instrument records.
    for (const bool extended : {false, true}) {
        std::vector<std::uint8_t> h(74, 0);
        test::Put<std::uint16_t>(h, 0, extended ? 0xFFE9 : 4);
        h[2] = 255;
        h[3] = 255;
        RowBuilder b;
        b.type = 7;
        b.header = h;
        b.data.assign(32, 0);
        RecordTable t = MakeValueTable();
        FillValueTable(t, b.Load(), false);
        // Both header forms must stop at 112 rows. The 32 data bytes could not fill that many, so
        // the row count comes from the limited header counts and not from the data.
        EXPECT_EQ(t.RowCount(), 8u * 14u) << extended;
    }
}

TEST_F(TablesTest, FftRowsAndPhaseTable) {
    RowBuilder b;
    b.Byte(15, 3).Word(20, 100).Word(64, 100).Word(16, 5).Byte(3, 0x10);
    // In each pair the first word is the phase and half of the second is the line: 6 / 2 = 3 and
    // 16 / 2 = 8.
    b.Word(22, static_cast<std::uint16_t>(-45)).Word(24, 6);    // line 3: below the first used line
    b.Word(26, 30).Word(28, 16);                                 // line 8
    b.Doubles(std::vector<double>(100, 0.003136));
    TNodeData rec = b.Load();
    // Changes rec in place, so it has to run before the tables are filled from it.
    DecodeRecord(rec, false);
    RecordTable t = MakeValueTable();
    FillValueTable(t, rec, true);
    ASSERT_EQ(t.RowCount(), 95u);  // lines 6..100
    EXPECT_EQ(std::get<double>(t.Get(0, "F")), 5.0);
    EXPECT_NEAR(std::get<double>(t.Get(0, "A")), 20.0, 1e-9);
    EXPECT_EQ(std::get<std::int64_t>(t.Get(2, "Fazes")), 30);  // line 8
    for (std::size_t r = 0; r < t.RowCount(); ++r)
        if (r != 2) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get(r, "Fazes"))) << r;
        }

    RecordTable s = MakeSummaryTable();
    FillSummaryTable(s, rec, false);
    const double rmsA = std::get<double>(s.Get(0, "rms A"));
    // The factor is the rounded 1.414214; a full-precision square root of 2 would differ by more
    // than this comparison allows.
    EXPECT_DOUBLE_EQ(std::get<double>(s.Get(0, "Diff")), 2 * 1.414214 * rmsA);
    EXPECT_TRUE(s.Columns()[3].Visible);  // Amplituda for acceleration
}

TEST_F(TablesTest, FftPhaseSpectrumInDegrees) {
    RowBuilder b;
    b.Byte(15, 3).Word(20, 2).Word(64, 100).Byte(3, 0x11);
    // Two amplitudes, then two phases in radians. -pi/2 is -90 degrees and wraps to 270; 0.5 is
    // 28.65 degrees and rounds to 29.
    b.Doubles({1, 1, -3.14159265358979 / 2, 0.5});
    TNodeData rec = b.Load();
    EXPECT_EQ(FftPhase(rec, 1), 270);
    EXPECT_EQ(FftPhase(rec, 2), 29);
}

// Returns the first row with this name, or null when there is none, which is how the tests check
// that a row is left out. The pointer refers into rows and is valid only as long as they exist.
const std::string* Value(const ParameterRows& rows, const std::string& name) {
    for (const auto& [n, v] : rows)
        if (n == name) return &v;
    return nullptr;
}

TEST_F(TablesTest, ParameterListRows) {
    TNodeData tacho = PointRecord(1, std::vector<std::uint8_t>(74, 0));
    tacho.Loaded = true;
    tacho.Name = "T";
    std::vector<std::string> names;
    for (const auto& r : BuildParameterRows(&tacho, nullptr)) names.push_back(r.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Template", "Measure date"}));

    RowBuilder fft;
    fft.Byte(15, 2).Word(20, 801).Word(64, 1000);
    TNodeData rec = fft.Load();
    rec.Loaded = true;
    ParameterRows rows = BuildParameterRows(&rec, nullptr);
    // The list shows 800 for a stored count of 801, unlike the measurement name, which prints 801.
    EXPECT_EQ(*Value(rows, "Lines FFT"), "800");
    EXPECT_EQ(*Value(rows, "Averages"), "Avg.: Off");
    EXPECT_EQ(Value(rows, "Averaging"), nullptr);
    EXPECT_EQ(Value(rows, "Trigger threshold"), nullptr);
    EXPECT_EQ(*Value(rows, "Booster"), "Autotuning");
    EXPECT_EQ(*Value(rows, "Sensor sensitivity"), "1 pC");
    EXPECT_EQ(*Value(rows, "Range"), "2..1000");

    // The builder still holds the settings from above. Word 8 supplies the average count and word
    // 62 the threshold, and both rows appear only now that their features are on.
    fft.Byte(0, 0x82).Word(8, 4).Word(62, 300);  // averaging on, internal trigger
    rec = fft.Load();
    rec.Loaded = true;
    rows = BuildParameterRows(&rec, nullptr);
    EXPECT_EQ(*Value(rows, "Averages"), "Avg.: 4");
    EXPECT_EQ(*Value(rows, "Averaging"), "Frequency");
    EXPECT_EQ(*Value(rows, "Trigger threshold"), "300");

    RowBuilder sig;
    sig.type = 6;
    sig.Byte(15, 2).Word(20, 8192);
    rec = sig.Load();
    rec.Loaded = true;
    EXPECT_EQ(*Value(BuildParameterRows(&rec, nullptr), "Sampling length"), "4");

    EXPECT_EQ(BuildParameterRows(nullptr, nullptr), (ParameterRows{{"No data", "Node not open"}}));
}

TEST_F(TablesTest, ParameterListKeepsTheSameRecord) {
    TNodeData rec = PointRecord(1, std::vector<std::uint8_t>(74, 0));
    rec.Loaded = true;
    rec.Name = "first";
    ParameterList list;
    list.SetRecord(&rec);
    rec.Name = "changed";
    // The list recognises a record by its address, so a change inside the same object does not
    // rebuild the rows. The copy below has equal contents but another address, and that does.
    list.SetRecord(&rec);
    EXPECT_EQ(list.Rows()[0].second, "first");
    TNodeData other = rec;
    list.SetRecord(&other);
    EXPECT_EQ(list.Rows()[0].second, "changed");
}

TEST_F(TablesTest, AlignmentDisplayAndStraightness) {
    // The first two arguments together decide the rounding: 2 with 1 keeps two decimals, while 0
    // with 1 and 2 with 5 keep three.
    EXPECT_EQ(AlignDisplayValue(0, 1, 1.23456), 1.235);
    EXPECT_EQ(AlignDisplayValue(2, 1, 1.23456), 1.23);
    EXPECT_EQ(AlignDisplayValue(2, 5, 1.23456), 1.235);

    // Straightness in splice mode: 7 sections, 5 points, point 3 missing.
    auto c = test::AlignContainer({4000, 0, 0, 0, 0, 0, 0});
    c[34] = 34;
    c[49] = 5;
    c[1862] = 0;   // fixed position 1 is point 1
    c[1863] = 9;   // beyond the points: not shown
    c[3690] = 1;   // a splice
    // n counts from 1, so the first interval is at offset 57 and the first pair of coordinates at
    // 657 and 661. The value 10000000 marks a missing coordinate.
    for (int n = 1; n <= 5; ++n) {
        test::Put<float>(c, 53 + 4 * n, 100.0f);
        test::Put<float>(c, 649 + 8 * n, static_cast<float>(n));
        test::Put<float>(c, 653 + 8 * n, n == 3 ? 10000000.0f : static_cast<float>(2 * n));
    }
    MeasurementRow row;
    row.kind = 10;
    row.header.assign(c.begin(), c.end());
    TNodeData rec;
    // Measurement data is loaded at level 4; a level 3 node takes just the id and name from its
    // row.
    rec.Level = 4;
    LoadMeasurement(row, rec);
    ASSERT_EQ(rec.AlignProgram, AlignStraightness);

    RecordTable v = MakeValueTable();
    FillValueTable(v, rec, false);
    // Numbers are right-aligned to ten characters. Five points have four intervals between them,
    // and dropping the third leaves 3 of them with a total of 300.
    EXPECT_EQ(std::get<std::string>(v.Get(1, "AlStrValue")), "         3");  // intervals 1, 2 and 4
    EXPECT_EQ(std::get<std::string>(v.Get(0, "AlStrValue")), "   300.000");
    EXPECT_EQ(v.VisibleColumns(), (std::vector<std::string>{"AlText", "AlStrValue"}));

    RecordTable s = MakeSummaryTable();
    FillSummaryTable(s, rec, false);
    ASSERT_EQ(s.RowCount(), 9u);
    EXPECT_EQ(std::get<std::string>(s.Get(2, "AlNum")), "3o");
    EXPECT_EQ(std::get<std::string>(s.Get(0, "AlRef")), "Fixed ref. 1");
    EXPECT_EQ(std::get<double>(s.Get(3, "AlDist")), 200.0);  // the missing point's interval is left out
    // Average over all five points, the missing one counting in the divisor only.
    EXPECT_EQ(std::get<std::string>(s.Get(7, "AlNum")), "Avg. value");
    // The sum is 24, so the average is 4.8 and not the 6 that dividing by the four present points
    // would give.
    EXPECT_DOUBLE_EQ(std::get<double>(s.Get(7, "AlVer")), (2 + 4 + 8 + 10) / 5.0);
}

TEST_F(TablesTest, CardanHasTwoSummaryRowsOthersNone) {
    // Naming std::pair in the first entry fixes the list's type, so the others can be plain
    // braces. The codes go into byte 34, which selects the alignment program.
    for (auto [code, rows] : {std::pair{1, 2u}, {0, 0u}, {5, 0u}, {33, 0u}}) {
        auto c = test::AlignContainer({300});
        c[34] = static_cast<std::uint8_t>(code);
        MeasurementRow row;
        row.kind = 10;
        row.header.assign(c.begin(), c.end());
        TNodeData rec;
        rec.Level = 4;
        LoadMeasurement(row, rec);
        RecordTable s = MakeSummaryTable();
        FillSummaryTable(s, rec, false);
        EXPECT_EQ(s.RowCount(), rows) << code;
    }
}

}  // namespace
}  // namespace vmx::records
