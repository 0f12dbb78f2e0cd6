#pragma once
// One measurement's worksheet as data: every cell with its value and its look, and the column
// widths. The workbook writer only copies it out, so the layout is checked without a workbook.
#include <cstdint>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "records/record_table.h"

namespace vmx::xport {

// The looks of the cells; every cell has the sheet font (Arial CYR, 13 points) besides.
enum class CellStyle : std::uint8_t {
    Plain,
    Title,            // the name and path block: bold, window-text colour
    HeaderGroup,      // the header's first row: bold, teal fill, medium borders, wrapped, centred
                      // across the group and vertically
    HeaderPart,       // the header's second row: the same, centred in its cell
    SummaryHeader,    // the alignment summary's header: bold, teal fill, centred
    AttributeHeader,  // "Parameter", "Value": bold
    Number,           // "0.####"
    DateTime,         // "dd.mm.yy hh:mm:ss"
    Integer,          // "0"
};

struct SheetCell {
    int row = 0;  // from 0 (row 1 of the sheet)
    int col = 0;  // from 0 (column A)
    records::Cell value;
    CellStyle style = CellStyle::Plain;
};

struct Sheet {
    std::string name;
    std::vector<SheetCell> cells;      // by row, then column: the order a streaming writer needs
    std::vector<double> columnWidths;  // in characters of the default font, per column from A
};

struct SheetOptions {
    int quantity = -1;    // the level filter's quantity: -1 the record's own, else A, V or S
    bool dB = false;      // the value table in decibels
    double filterDb = 0;  // above 0: rows more than this many dB below the maximum are left out
};

// The row of the sheet where the data table starts (row 5).
inline constexpr int kDataTop = 4;

// The worksheet of a decoded measurement (name left empty): the name and path, the value table
// under its grouped header, the point's attributes to its right after one empty column, and for
// alignment programs 4, 5, 7 and 8 the summary table below it.
Sheet BuildSheet(const records::TNodeData& rec, const SheetOptions& options);

// Whether row `row` of the value table `table` (in dB when `tableInDb`) passes the level filter:
// its level in the filter's quantity is at most `options.filterDb` below the record's maximum.
// Rows without a value in that quantity pass.
bool PassesLevelFilter(const records::RecordTable& table, std::size_t row, const records::TNodeData& rec,
                       const SheetOptions& options);

}  // namespace vmx::xport
