#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/reports/report_fixtures.h"
#include "device/instrument_files.h"
#include "export/sheet_content.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "records/record_tables.h"

namespace vmx::xport::test {
namespace {

namespace fx = vmx::fixtures;
using records::Cell;
using reports::test::SampleRecord;

const SheetCell* At(const Sheet& s, int row, int col) {
    for (const SheetCell& c : s.cells)
        if (c.row == row && c.col == col) return &c;
    return nullptr;
}

std::string Text(const Sheet& s, int row, int col) {
    const SheetCell* c = At(s, row, col);
    if (c == nullptr) return "<none>";
    if (const auto* t = std::get_if<std::string>(&c->value)) return *t;
    return {};
}

CellStyle Style(const Sheet& s, int row, int col) {
    const SheetCell* c = At(s, row, col);
    return c == nullptr ? CellStyle::Plain : c->style;
}

int LastRow(const Sheet& s) {
    int last = 0;
    for (const SheetCell& c : s.cells) last = std::max(last, c.row);
    return last;
}

std::unique_ptr<records::TNodeData> Fft() {
    auto rec = SampleRecord(device::FileKindSpectrum, fx::StandardSpectrumFile({}), "Plant/Shop/Route/Pump (m)");
    rec->Name = "m";
    rec->ParentPath = "Plant/Shop/Route/Pump";
    rec->Attributes = {{1, "Acme"}, {2, "Pump 7"}};
    return rec;
}

// The name and path on top, the FFT table under a one-row header from row 5, the point's
// attributes right of it after one empty column, and the cells in the order a streaming writer
// needs them.
TEST(SheetContent, FftLayout) {
    const auto rec = Fft();
    const Sheet s = BuildSheet(*rec, {});
    EXPECT_EQ(Text(s, 0, 0), "Name:");
    EXPECT_EQ(Text(s, 0, 1), "m");
    EXPECT_EQ(Text(s, 1, 0), "Path:");
    EXPECT_EQ(Text(s, 1, 1), "Plant/Shop/Route/Pump");
    for (int row : {0, 1})
        for (int col : {0, 1}) EXPECT_EQ(Style(s, row, col), CellStyle::Title);

    records::RecordTable table = records::MakeValueTable();
    records::FillValueTable(table, *rec, false);
    const std::vector<std::string> columns = table.VisibleColumns();
    ASSERT_EQ(columns, (std::vector<std::string>{"F", "A", "V", "S", "Fazes"}));
    for (int col = 0; col < 5; ++col) EXPECT_EQ(Style(s, kDataTop, col), CellStyle::HeaderGroup) << col;
    EXPECT_EQ(Text(s, kDataTop, 0), "F, Hz");
    // One header row: the data follow at once, one sheet row per table row, values as decoded.
    ASSERT_GT(table.RowCount(), 100u);
    for (std::size_t r : {std::size_t{0}, table.RowCount() - 1}) {
        const int row = kDataTop + 1 + static_cast<int>(r);
        ASSERT_NE(At(s, row, 2), nullptr) << r;
        EXPECT_EQ(At(s, row, 2)->value, table.Get(r, "V")) << r;
        EXPECT_EQ(Style(s, row, 2), CellStyle::Number);
    }
    EXPECT_EQ(At(s, kDataTop + 1 + static_cast<int>(table.RowCount()), 0), nullptr);

    // Attributes: column G (after F left empty), from the header row down.
    EXPECT_EQ(Text(s, kDataTop, 6), "Parameter");
    EXPECT_EQ(Text(s, kDataTop, 7), "Value");
    EXPECT_EQ(Style(s, kDataTop, 6), CellStyle::AttributeHeader);
    EXPECT_EQ(Text(s, kDataTop + 1, 7), "Acme");
    EXPECT_EQ(Text(s, kDataTop + 2, 7), "Pump 7");
    for (int row = 0; row <= LastRow(s); ++row) EXPECT_EQ(At(s, row, 5), nullptr) << row;

    for (std::size_t i = 1; i < s.cells.size(); ++i) {
        const SheetCell& a = s.cells[i - 1];
        const SheetCell& b = s.cells[i];
        ASSERT_TRUE(a.row < b.row || (a.row == b.row && a.col < b.col)) << i;
    }
    ASSERT_GE(s.columnWidths.size(), 8u);
    EXPECT_GT(s.columnWidths[1], s.columnWidths[0]);  // the path is the widest text of column B
}

// "group|part" captions: the group written once over its columns with the look that centres it
// across them, the parts in the row below, captions without a part alone in their group; the
// data start under the second row.
TEST(SheetContent, GroupedHeaderOfBalancing) {
    const auto rec = SampleRecord(device::FileKindBalance, fx::BalanceFile({}), "P/S/R/Fan (b)");
    const Sheet s = BuildSheet(*rec, {});
    records::RecordTable table = records::MakeValueTable();
    records::FillValueTable(table, *rec, false);
    const std::vector<std::string> columns = table.VisibleColumns();
    ASSERT_EQ(columns[0], "PointNo");
    ASSERT_EQ(columns[2], "AP0Value");
    ASSERT_EQ(columns[3], "AP0Angle");
    const int top = kDataTop, second = kDataTop + 1;
    EXPECT_EQ(Text(s, top, 2), "0_Run");
    EXPECT_EQ(Text(s, top, 3), "");  // a blank of the group, formatted like it
    EXPECT_EQ(Style(s, top, 3), CellStyle::HeaderGroup);
    EXPECT_EQ(Text(s, top, 4), "Trial_Run");
    EXPECT_EQ(Text(s, second, 2), "Value");
    EXPECT_EQ(Text(s, second, 3), "Angle");
    EXPECT_EQ(Style(s, second, 3), CellStyle::HeaderPart);
    EXPECT_EQ(Text(s, top, 0), records::MakeValueTable().Columns()[31].Caption);  // "Point"
    EXPECT_EQ(Text(s, second, 0), "");
    EXPECT_EQ(Style(s, second, 0), CellStyle::HeaderPart);
    // Data under both header rows; whole numbers in "0", the rest in "0.####".
    EXPECT_EQ(Style(s, second + 1, 0), CellStyle::Integer);
    EXPECT_EQ(At(s, second + 1, 0)->value, table.Get(0, "PointNo"));
    EXPECT_EQ(Style(s, second + 1, 3), CellStyle::Number);
    // The attributes right of the data after one empty column.
    EXPECT_EQ(Text(s, top, static_cast<int>(columns.size()) + 1), "Parameter");
}

// A column's number format follows the type of its last row's value; the date column holds day
// counts, shown as date and time.
TEST(SheetContent, DateColumnOfAReading) {
    const auto rec = SampleRecord(device::FileKindTacho, fx::ReadingFile(1480), "P/S/R/Fan (k)");
    const Sheet s = BuildSheet(*rec, {});
    records::RecordTable table = records::MakeValueTable();
    records::FillValueTable(table, *rec, false);
    ASSERT_EQ(table.VisibleColumns()[0], "Date");
    EXPECT_EQ(Style(s, kDataTop + 1, 0), CellStyle::DateTime);
    EXPECT_EQ(At(s, kDataTop + 1, 0)->value, Cell{rec->CreationDate});
    EXPECT_EQ(Style(s, kDataTop + 1, 1), CellStyle::Integer);  // pulses per turn
}

// The level filter keeps the lines at most X dB under the maximum of the chosen quantity, the same
// lines whether the table shows dB or not; 0 dB keeps everything.
TEST(SheetContent, LevelFilter) {
    const auto rec = Fft();
    records::RecordTable linear = records::MakeValueTable();
    records::FillValueTable(linear, *rec, false);
    const auto expected = [&](int quantity, double deviation) {
        const char* column = quantity == records::QuantityV ? "V" : quantity == records::QuantityS ? "S" : "A";
        const double max = quantity == records::QuantityV ? rec->MaxV : quantity == records::QuantityS ? rec->MaxS : rec->MaxA;
        int n = 0;
        for (std::size_t r = 0; r < linear.RowCount(); ++r) {
            const double v = std::get<double>(linear.Get(r, column));
            if (records::ToDb(quantity, true, max) - records::ToDb(quantity, true, v) <= deviation) ++n;
        }
        return n;
    };
    struct Case {
        int quantity;  // -1: the record's own
        double deviation;
    };
    for (const Case c : {Case{-1, 6}, Case{records::QuantityA, 20}, Case{records::QuantityS, 10}, Case{records::QuantityV, 0}}) {
        const int q = c.quantity < 0 ? rec->Quantity : c.quantity;
        const int want = c.deviation > 0 ? expected(q, c.deviation) : static_cast<int>(linear.RowCount());
        ASSERT_GT(want, 0);
        for (const bool dB : {false, true}) {
            const Sheet s = BuildSheet(*rec, {c.quantity, dB, c.deviation});
            const int rows = LastRow(s) - kDataTop;
            EXPECT_EQ(rows, std::max(want, 2)) << q << " " << c.deviation << " dB " << dB;  // attributes: 2 rows
            if (c.deviation > 0) {
                EXPECT_LT(want, static_cast<int>(linear.RowCount())) << q;
            }
        }
    }
}

// The summary table goes below the value table and the attributes for alignment programs 4, 5, 7
// and 8 only, under one header row of its captions.
TEST(SheetContent, AlignmentSummaryBelow) {
    struct Case {
        std::uint8_t instrumentProgram;
        bool summary;
    };
    for (const Case c : {Case{0, false}, Case{32, true}, Case{1, true}, Case{34, true}, Case{35, true}, Case{33, false}}) {
        fx::AlignmentParams p;
        p.program = c.instrumentProgram;
        const auto rec = SampleRecord(device::FileKindAlignment, fx::AlignmentFile(p), "P/S/R/Pump (a)");
        const Sheet s = BuildSheet(*rec, {});
        int summaryRow = -1;
        for (const SheetCell& cell : s.cells)
            if (cell.style == CellStyle::SummaryHeader) {
                summaryRow = cell.row;
                break;
            }
        EXPECT_EQ(summaryRow >= 0, c.summary) << int(c.instrumentProgram);
        if (summaryRow < 0) continue;
        records::RecordTable values = records::MakeValueTable();
        records::FillValueTable(values, *rec, false);
        EXPECT_GT(summaryRow, kDataTop + static_cast<int>(values.RowCount()) + 1) << int(c.instrumentProgram);
        EXPECT_EQ(Text(s, summaryRow - 1, 0), "<none>");  // one empty row between
        records::RecordTable summary = records::MakeSummaryTable();
        records::FillSummaryTable(summary, *rec, false);
        EXPECT_EQ(LastRow(s), summaryRow + static_cast<int>(summary.RowCount())) << int(c.instrumentProgram);
    }
}

}  // namespace
}  // namespace vmx::xport::test
