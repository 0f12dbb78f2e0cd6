/*
 * Builds alignment containers in memory and checks how they are classified, padded, read as a
 * flatness grid and shown in the summary and value tables. Plane writes the grid and flags at
 * fixed offsets; helper tests pass its bytes straight to FlatnessPlane, while table tests load
 * them as a record first and compare the cell texts. Points are written as column then row, but
 * reference points and the positions in texts are row then column. Tests that compare translated
 * texts use the fixture, which selects English in the shared text table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/texts.h"
#include "record_fixtures.h"
#include "records/alignment.h"
#include "records/flatness.h"
#include "records/record_tables.h"

namespace vmx::records {
namespace {

// A flatness container with a grid of `columns` x `rows`, deviation(c, r) = c + r / 10.
struct Plane {
    std::vector<std::uint8_t> c = test::AlignContainer({19700});
    // Byte 34 holds the program code, 35 for flatness, and bytes 53 and 54 the grid size. In the
    // flag byte 0x10 means an irregular grid and 0x20 a circular plane; the low bits hold the
    // reading mode and the offset.
    Plane(int columns, int rows, std::uint8_t flags = 0) {
        c[34] = 35;
        c[48] = flags;
        c[53] = static_cast<std::uint8_t>(columns);
        c[54] = static_cast<std::uint8_t>(rows);
        for (int col = 1; col <= columns; ++col)
            for (int row = 1; row <= rows; ++row) Set(col, row, col + row / 10.0f);
    }
    // Columns and rows count from 1. Point (1, 1) is at 160 + 4 - 77 = 87, the next row 4 bytes on
    // and the next column 160 bytes on, which leaves room for 40 rows before columns overlap.
    void Set(int column, int row, float v) { test::Put<float>(c, 160 * column + 4 * row - 77, v); }
    TNodeData Load() const {
        StoredMeasurement m;
        m.Type = 10;
        m.Header = c;
        TNodeData rec;
        rec.Level = 4;
        LoadMeasurement(m, rec);
        return rec;
    }
};

std::string Text(const RecordTable& t, std::size_t row, const std::string& column) {
    const Cell& cell = t.Get(row, column);
    return std::holds_alternative<std::string>(cell) ? std::get<std::string>(cell) : "<none>";
}

class FlatnessTest : public ::testing::Test {
protected:
    void SetUp() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
};

// Which byte and bit hold the units depends on the program: codes 0, 1 and 5 use bit 0x02 of byte
// 84, codes 32 to 34 bit 0x01 of byte 47. A flag in the other byte has no effect. Bit 0x01 of byte
// 84 turns code 0 into soft foot but changes nothing for code 1. An unknown code such as 7 gives
// program 0.
TEST(AlignContainer, ProgramAndUnitsFromTheirBits) {
    struct Case {
        int code;
        std::size_t flagOffset;
        std::uint8_t flags;
        int program, units, readings;
    };
    const Case cases[] = {
        {0, 84, 0x00, AlignHorizontal, 0, 0},     {0, 84, 0x02, AlignHorizontal, 2, 0},
        {0, 84, 0x01, AlignSoftFoot, 0, 1},       {0, 84, 0x03, AlignSoftFoot, 2, 1},
        {1, 84, 0x02, AlignCardan, 2, 0},         {1, 84, 0x01, AlignCardan, 0, 0},
        {5, 84, 0x02, AlignVertical, 2, 0},       {5, 47, 0x01, AlignVertical, 0, 0},
        {32, 47, 0x01, AlignBoreCenterline, 2, 0}, {32, 47, 0x02, AlignBoreCenterline, 0, 0},
        {33, 47, 0x01, AlignSpindle, 2, 0},       {33, 84, 0x02, AlignSpindle, 0, 0},
        {34, 47, 0x01, AlignStraightness, 2, 0},  {35, 47, 0x01, AlignFlatness, 0, 0},
        {7, 84, 0x02, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> container(200, 0);
        container[34] = static_cast<std::uint8_t>(c.code);
        container[c.flagOffset] = c.flags;
        const AlignDerived d = DeriveAlignment(container);
        EXPECT_EQ(d.program, c.program) << c.code << " " << int(c.flags);
        EXPECT_EQ(d.units, c.units) << c.code << " " << c.flagOffset << " " << int(c.flags);
        EXPECT_EQ(d.readings, c.readings) << c.code;
    }
}

TEST(AlignContainer, ShortContainerPaddedToItsDeclaredLength) {
    // Two sections of 10 and 20 bytes: 36 + 30 bytes, whatever arrived.
    std::vector<std::uint8_t> c(40, 0xAA);
    // Word 0 is the number of sections and their lengths follow. The 40 bytes that arrived are
    // 0xAA, so the 26 bytes added to reach 66 can be told apart as zeros.
    test::Put<std::uint16_t>(c, 0, 2);
    test::Put<std::uint16_t>(c, 2, 10);
    test::Put<std::uint16_t>(c, 4, 20);
    const auto n = NormaliseAlignContainer(c);
    ASSERT_EQ(n.size(), 66u);
    EXPECT_TRUE(std::equal(c.begin(), c.end(), n.begin()));
    EXPECT_TRUE(std::all_of(n.begin() + 40, n.end(), [](std::uint8_t b) { return b == 0; }));
}

// The sign of the class follows the deviation and its size grows with the share of the tolerance:
// 0.2 gives 1, 0.25 already 2, 0.9 gives 3 and a full tolerance or more 4. With tolerance 0 there
// is no share to compute, so any deviation gives 1 whatever its sign.
TEST(FlatnessHelpers, PointClass) {
    struct Case {
        double v, t;
        int cls;
    };
    for (const Case& c : {Case{-0.3, 1.0, -2}, {1.0, 1.0, 4}, {0.0, 1.0, 0}, {0.5, 0.0, 1}, {-0.5, 0.0, 1},
                          {0.2, 1.0, 1}, {0.25, 1.0, 2}, {-0.9, 1.0, -3}, {-1.5, 1.0, -4}, {0.0, 0.0, 0}})
        EXPECT_EQ(FlatnessPointClass(c.v, c.t), c.cls) << c.v << " " << c.t;
}

TEST(FlatnessHelpers, GridPositionsByShape) {
    Plane rect(5, 3);
    test::Put<float>(rect.c, 63, 100.0f);
    test::Put<float>(rect.c, 67, 40.0f);
    FlatnessPlane p(rect.c);
    EXPECT_DOUBLE_EQ(p.GridX(1), 0.0);
    // Five columns have four intervals, so 100 / 4 = 25 and column 3 is at 50. In the same way row
    // 3 of 3 is at the full 40.
    EXPECT_DOUBLE_EQ(p.GridX(3), 50.0);
    EXPECT_DOUBLE_EQ(p.GridY(3), 40.0);

    Plane irregular(3, 3, 0x10);
    test::Put<float>(irregular.c, 19279 + 8, 12.5f);  // column 2
    test::Put<float>(irregular.c, 19439 + 12, 7.5f);  // row 3
    FlatnessPlane q(irregular.c);
    EXPECT_DOUBLE_EQ(q.GridX(1), 0.0);
    EXPECT_DOUBLE_EQ(q.GridX(2), 12.5);
    EXPECT_DOUBLE_EQ(q.GridY(1), 0.0);
    EXPECT_DOUBLE_EQ(q.GridY(3), 7.5);

    // A circle closes on itself, so 360 degrees are divided by the 4 columns, not by 3 intervals,
    // and column 2 is at 90. Radii start at entry 2 of the table, one entry later than the row
    // number.
    Plane circ(4, 2, 0x20);
    test::Put<float>(circ.c, 19439 + 8, 300.0f);   // entry 2: row 1
    test::Put<float>(circ.c, 19439 + 12, 200.0f);  // entry 3: row 2
    FlatnessPlane r(circ.c);
    EXPECT_DOUBLE_EQ(r.GridX(1), 0.0);
    EXPECT_DOUBLE_EQ(r.GridX(2), 90.0);
    EXPECT_DOUBLE_EQ(r.GridY(1), 300.0);
    EXPECT_DOUBLE_EQ(r.GridY(2), 200.0);

    // One grid line has no spacing to divide by.
    Plane single(1, 1);
    test::Put<float>(single.c, 63, 100.0f);
    EXPECT_DOUBLE_EQ(FlatnessPlane(single.c).GridX(1), 0.0);
    EXPECT_DOUBLE_EQ(FlatnessPlane(single.c).GridY(1), 0.0);
}

TEST(FlatnessHelpers, ExtremesSkipMissingValues) {
    Plane plane(3, 2);
    plane.Set(3, 2, kAlignMissing);  // the largest value is not measured
    plane.Set(2, 1, -4.0f);
    const auto e = FlatnessPlane(plane.c).FindExtremes();
    ASSERT_TRUE(e.found);
    // Point (3, 2) would be the largest with 3.2, but it is marked as not measured, so 3.1 at (3,
    // 1) wins. The value is stored as a float, hence the cast before comparing; -4 is exact and
    // needs none.
    EXPECT_FLOAT_EQ(static_cast<float>(e.max.value), 3.1f);
    EXPECT_EQ(e.max.column, 3);
    EXPECT_EQ(e.max.row, 1);
    EXPECT_EQ(e.min.value, -4.0);
    EXPECT_EQ(e.min.column, 2);

    Plane empty(2, 2);
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r) empty.Set(c, r, kAlignMissing);
    // With no measured point, found is false, and callers must test it before using max or min.
    EXPECT_FALSE(FlatnessPlane(empty.c).FindExtremes().found);
}

TEST(FlatnessHelpers, ReferencePointsOnlyInTheirMode) {
    Plane plane(3, 3, FlatnessRefPoints);
    const std::uint8_t stored[] = {0, 0, 0, 2, 2, 1};  // (row-1, column-1) of three points
    for (std::size_t i = 0; i < 6; ++i) plane.c[57 + i] = stored[i];
    FlatnessPlane p(plane.c);
    EXPECT_TRUE(p.IsReferencePoint(1, 1));
    EXPECT_TRUE(p.IsReferencePoint(1, 3));
    // The arguments are row, then column. The stored pair (2, 1) counts from 0 and means row 3,
    // column 2; the next check would fail if the two were swapped.
    EXPECT_TRUE(p.IsReferencePoint(3, 2));
    EXPECT_FALSE(p.IsReferencePoint(2, 3));
    // The stored pairs stay in the container when the mode changes, so the mode has to be checked
    // before they are used.
    plane.c[48] = FlatnessBestFit;
    EXPECT_FALSE(FlatnessPlane(plane.c).IsReferencePoint(1, 1));
}

TEST_F(FlatnessTest, SummaryGridRowOrder) {
    struct Case {
        std::uint32_t marker;
        std::string firstRow;
    };
    // Only the exact marker puts row 1 on top; with any other word tried here the last row comes
    // first.
    for (const Case& c : {Case{kFlatnessRowOrderMarker, "1"}, Case{0, "3"}, Case{0x7E000002, "3"}}) {
        Plane plane(4, 3);
        test::Put<std::uint32_t>(plane.c, 49, c.marker);
        test::Put<float>(plane.c, 63, 30.0f);
        plane.Set(2, 3, kAlignMissing);
        RecordTable s = MakeSummaryTable();
        FillSummaryTable(s, plane.Load(), false);
        ASSERT_EQ(s.RowCount(), 4u) << c.marker;
        EXPECT_EQ(s.VisibleColumns(), (std::vector<std::string>{"AlNum", "AlYPos", "AlX1", "AlX2", "AlX3", "AlX4"}));
        EXPECT_EQ(Text(s, 0, "AlYPos"), "Position");
        EXPECT_EQ(Text(s, 0, "AlX3"), "      20.0");
        EXPECT_EQ(Text(s, 1, "AlNum"), c.firstRow) << c.marker;
        // Table row 0 holds the positions, so plane row 3 is at table row 1 in reversed order and
        // at 3 in stored order. Its first value is 1 + 3 / 10 = 1.3.
        const std::size_t row3 = c.firstRow == "3" ? 1 : 3;
        EXPECT_EQ(Text(s, row3, "AlX1"), "1.300");
        EXPECT_EQ(Text(s, row3, "AlX2"), "");  // not measured
    }
}

TEST_F(FlatnessTest, SummaryGridCircularAndColumnReuse) {
    Plane circ(4, 2, 0x20);
    test::Put<float>(circ.c, 19439 + 8, 300.0f);
    RecordTable s = MakeSummaryTable();
    FillSummaryTable(s, circ.Load(), false);
    EXPECT_EQ(Text(s, 0, "AlX2"), "      90.0\xC2\xB0");
    EXPECT_EQ(Text(s, 1, "AlNum"), "D1");  // circular planes keep the stored order
    EXPECT_EQ(Text(s, 1, "AlYPos"), "     300.0");

    // A table that showed a wider grid before hides the columns this record does not have.
    RecordTable wide = MakeSummaryTable();
    FillSummaryTable(wide, Plane(6, 1).Load(), false);
    // Clearing the rows leaves the six grid columns in place. The next fill has to hide the four
    // it does not need, and the last one is still there with its caption "6".
    wide.ClearRows();
    FillSummaryTable(wide, Plane(2, 1).Load(), false);
    EXPECT_EQ(wide.VisibleColumns(), (std::vector<std::string>{"AlNum", "AlYPos", "AlX1", "AlX2"}));
    EXPECT_EQ(wide.Columns().back().Caption, "6");
}

TEST_F(FlatnessTest, ShortContainerWithLargestGrid) {
    // The grid claims 255 x 255 points but the container ends long before: the points past its
    // end read as 0, nothing is read outside it.
    auto c = test::AlignContainer({20});
    c[34] = 35;
    c[53] = 255;
    c[54] = 255;
    StoredMeasurement m;
    m.Type = 10;
    m.Header = c;
    TNodeData rec;
    rec.Level = 4;
    LoadMeasurement(m, rec);
    RecordTable s = MakeSummaryTable();
    FillSummaryTable(s, rec, false);
    EXPECT_EQ(s.RowCount(), 256u);
    EXPECT_EQ(Text(s, 255, "AlX255"), "0.000");
    RecordTable v = MakeValueTable();
    FillValueTable(v, rec, false);
    // All points read as 0, and on such a tie the first point keeps the extreme, hence position
    // (1;1).
    EXPECT_EQ(Text(v, 5, "AlStrValue"), "     0.000(1;1)");
}

TEST_F(FlatnessTest, ValueRows) {
    Plane plane(3, 2, FlatnessRefPoints | (FlatnessOffsetAllMinus << 2) | 0x10);
    test::Put<float>(plane.c, 63, 120.5f);
    test::Put<float>(plane.c, 67, 80.0f);
    const std::uint8_t stored[] = {0, 0, 0, 2, 1, 1};
    for (std::size_t i = 0; i < 6; ++i) plane.c[57 + i] = stored[i];
    // This makes row 1, column 1 the minimum. The maximum is column 3, row 2 with 3.2, shown as
    // (2;3), so the peak-to-peak value is 3.2 + 0.25 = 3.45.
    plane.Set(1, 1, -0.25f);
    test::Put<float>(plane.c, kFlatnessToleranceOffset, 0.05f);
    test::Put<float>(plane.c, kFlatnessAverageOffset, 1.5f);
    test::Put<float>(plane.c, kFlatnessDeviationOffset, 0.75f);
    TNodeData rec = plane.Load();
    ASSERT_EQ(rec.AlignProgram, AlignFlatness);
    RecordTable v = MakeValueTable();
    FillValueTable(v, rec, false);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Plane shape", "Rectangular"},
        {"X: Distance & no. of Columns", "120.50 (3 columns) Irregular grid"},
        {"Y: Distance & no. of Rows", "80.00 (2 rows) Irregular grid"},
        {"Readings", "3 ref. points(1;1),(1;3),(2;2)"},
        {"Offset", "all-"},
        {"Max.", "     3.200(2;3)"},
        {"Min.", "    -0.250(1;1)"},
        {"Pk-Pk", "     3.450"},
        {"Tolerance", "     0.050"},
        {"Avg. value", "     1.500"},
        {"Standard deviation", "     0.750"}};
    ASSERT_EQ(v.RowCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Text(v, i, "AlText"), expected[i].first);
        EXPECT_EQ(Text(v, i, "AlStrValue"), expected[i].second) << expected[i].first;
    }
    // FieldType is filled although it is not among the visible columns, so its value can only be
    // read through the table.
    EXPECT_EQ(std::get<std::int64_t>(v.Get(8, "FieldType")), 6);
    EXPECT_EQ(v.VisibleColumns(), (std::vector<std::string>{"AlText", "AlStrValue"}));

    // A circular plane has no size rows.
    RecordTable c = MakeValueTable();
    // Without the two size rows "Readings" moves up from row 3 to row 1, so rows cannot be
    // addressed by a fixed number for all shapes.
    FillValueTable(c, Plane(4, 2, 0x20).Load(), false);
    EXPECT_EQ(Text(c, 0, "AlStrValue"), "Circular");
    EXPECT_EQ(Text(c, 1, "AlText"), "Readings");
    EXPECT_EQ(Text(c, 1, "AlStrValue"), "Absolute data");
}

}  // namespace
}  // namespace vmx::records
