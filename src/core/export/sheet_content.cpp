#include "export/sheet_content.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/texts.h"
#include "base/oem_text.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "records/record_tables.h"

namespace vmx::xport {
namespace {

using records::Cell;
using records::RecordTable;

// The font of every cell is larger than the default one the widths are counted in.
constexpr double kFontWidthFactor = 1.3;
constexpr double kMinWidth = 8.43;
constexpr double kMaxWidth = 80;

struct Caption {
    std::string group;  // before "|", or the whole caption
    std::string part;   // after "|"
    bool split = false;
};

// The characters of a number shown as "0.####": whole digits, and a point with up to four decimals.
// Counted rather than formatted: a workbook has millions of numbers.
std::size_t NumberWidth(double v) {
    if (!std::isfinite(v)) return 3;
    const double a = std::abs(v);
    std::size_t width = (v < 0 ? 1 : 0) + (a < 10 ? 1 : static_cast<std::size_t>(std::log10(a)) + 1);
    if (a < 1e15 && a != std::floor(a)) width += 5;
    return width;
}

Caption SplitCaption(std::string_view caption) {
    const std::size_t bar = caption.find('|');
    if (bar == std::string_view::npos) return {std::string(caption), {}, false};
    return {std::string(caption.substr(0, bar)), std::string(caption.substr(bar + 1)), true};
}

std::string CaptionOf(const RecordTable& table, const std::string& name) {
    for (const records::TableColumn& c : table.Columns())
        if (c.Name == name) return c.Caption;
    return name;
}

// The look of a column's data cells, by the value of its last row; the date column holds day
// counts, which are the spreadsheet's own date serials.
CellStyle DataStyle(const std::string& column, const Cell& last) {
    if (std::holds_alternative<double>(last)) return column == "Date" ? CellStyle::DateTime : CellStyle::Number;
    if (std::holds_alternative<std::int64_t>(last)) return CellStyle::Integer;
    return CellStyle::Plain;
}

class SheetBuilder {
public:
    explicit SheetBuilder(Sheet& sheet) : sheet_(sheet) {}

    void Put(int row, int col, Cell value, CellStyle style, bool counts = true) {
        if (counts) Widen(col, value, style);
        sheet_.cells.push_back({row, col, std::move(value), style});
    }
    void Widen(int col, const Cell& value, CellStyle style) {
        std::size_t chars = 0;
        if (const auto* s = std::get_if<std::string>(&value)) chars = base::Utf8Length(*s);
        if (const auto* i = std::get_if<std::int64_t>(&value)) chars = std::to_string(*i).size();
        if (const auto* d = std::get_if<double>(&value)) chars = style == CellStyle::DateTime ? 17 : NumberWidth(*d);
        const double width = std::clamp(static_cast<double>(chars) * kFontWidthFactor + 2, kMinWidth, kMaxWidth);
        if (sheet_.columnWidths.size() <= static_cast<std::size_t>(col))
            sheet_.columnWidths.resize(static_cast<std::size_t>(col) + 1, kMinWidth);
        double& w = sheet_.columnWidths[static_cast<std::size_t>(col)];
        w = std::max(w, width);
    }

    // A table from `top`: with `grouped` under the two-level header of "group|part" captions, else
    // under one row of captions. Returns the row after the table.
    int Table(const RecordTable& table, const std::vector<std::size_t>& rows, int top, bool grouped) {
        const std::vector<std::string> columns = table.VisibleColumns();
        std::vector<Caption> captions;
        for (const std::string& c : columns) captions.push_back(SplitCaption(CaptionOf(table, c)));
        int row = top;
        if (grouped) {
            const bool twoRows = std::any_of(captions.begin(), captions.end(), [](const Caption& c) { return c.split; });
            for (std::size_t i = 0; i < captions.size();) {
                std::size_t end = i + 1;
                while (captions[i].split && end < captions.size() && captions[end].split &&
                       captions[end].group == captions[i].group)
                    ++end;
                const int col = static_cast<int>(i);
                // A group's text spans its columns: it does not widen the first one alone.
                Put(row, col, captions[i].group, CellStyle::HeaderGroup, end == i + 1);
                for (std::size_t j = i + 1; j < end; ++j) Put(row, static_cast<int>(j), Cell{}, CellStyle::HeaderGroup);
                i = end;
            }
            ++row;
            if (twoRows) {
                for (std::size_t i = 0; i < captions.size(); ++i)
                    Put(row, static_cast<int>(i), captions[i].split ? Cell{captions[i].part} : Cell{},
                        CellStyle::HeaderPart);
                ++row;
            }
        } else {
            for (std::size_t i = 0; i < captions.size(); ++i)
                Put(row, static_cast<int>(i), CaptionOf(table, columns[i]), CellStyle::SummaryHeader);
            ++row;
        }
        std::vector<CellStyle> styles;
        for (const std::string& c : columns)
            styles.push_back(rows.empty() ? CellStyle::Plain : DataStyle(c, table.Get(rows.back(), c)));
        for (const std::size_t r : rows) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const Cell& value = table.Get(r, columns[i]);
                if (!std::holds_alternative<std::monostate>(value)) Put(row, static_cast<int>(i), value, styles[i]);
            }
            ++row;
        }
        return row;
    }

private:
    Sheet& sheet_;
};

bool HasSummaryBelow(const records::TNodeData& rec) {
    if (rec.DataKind != records::DataKindAlignment) return false;
    const int program = rec.AlignProgram;
    return program == 4 || program == 5 || program == 7 || program == 8;
}

std::vector<std::size_t> AllRows(const RecordTable& table) {
    std::vector<std::size_t> rows(table.RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = r;
    return rows;
}

}  // namespace

bool PassesLevelFilter(const RecordTable& table, std::size_t row, const records::TNodeData& rec,
                       const SheetOptions& options) {
    if (options.filterDb <= 0) return true;
    const int quantity = options.quantity < 0 ? rec.Quantity : options.quantity;
    const char* column = quantity == records::QuantityV ? "V" : quantity == records::QuantityS ? "S" : "A";
    if (!table.HasColumn(column)) return true;
    const double* value = std::get_if<double>(&table.Get(row, column));
    if (value == nullptr) return true;
    const double maximum = quantity == records::QuantityV   ? rec.MaxV
                           : quantity == records::QuantityS ? rec.MaxS
                                                            : rec.MaxA;
    // The maximum is kept linear; the table's values are levels already when it shows dB.
    const double level = options.dB ? *value : records::ToDb(quantity, true, *value);
    return records::ToDb(quantity, true, maximum) - level <= options.filterDb;
}

Sheet BuildSheet(const records::TNodeData& rec, const SheetOptions& options) {
    Sheet sheet;
    SheetBuilder b(sheet);
    b.Put(0, 0, app::Tr("xprName"), CellStyle::Title);
    b.Put(0, 1, rec.Name, CellStyle::Title);
    b.Put(1, 0, app::Tr("xprPath"), CellStyle::Title);
    b.Put(1, 1, rec.ParentPath, CellStyle::Title);

    RecordTable values = records::MakeValueTable();
    records::FillValueTable(values, rec, options.dB);
    std::vector<std::size_t> kept;
    for (std::size_t r = 0; r < values.RowCount(); ++r)
        if (PassesLevelFilter(values, r, rec, options)) kept.push_back(r);
    int below = b.Table(values, kept, kDataTop, true);

    // The attributes start on the data table's first row: put them among its cells.
    const int attrCol = static_cast<int>(values.VisibleColumns().size()) + 1;
    const RecordTable attrs = records::ShowAttributes(rec.Attributes);
    b.Put(kDataTop, attrCol, app::Tr("xprParameter"), CellStyle::AttributeHeader);
    b.Put(kDataTop, attrCol + 1, app::Tr("xprValue"), CellStyle::AttributeHeader);
    for (std::size_t r = 0; r < attrs.RowCount(); ++r) {
        b.Put(kDataTop + 1 + static_cast<int>(r), attrCol, attrs.Get(r, "AttrName"), CellStyle::Plain);
        b.Put(kDataTop + 1 + static_cast<int>(r), attrCol + 1, attrs.Get(r, "AttrValue"), CellStyle::Plain);
    }
    below = std::max(below, kDataTop + 1 + static_cast<int>(attrs.RowCount()));

    // Below the attributes too: the summary may be wider than the value table.
    if (HasSummaryBelow(rec)) {
        RecordTable summary = records::MakeSummaryTable();
        records::FillSummaryTable(summary, rec, options.dB);
        b.Table(summary, AllRows(summary), below + 1, false);
    }
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), [](const SheetCell& a, const SheetCell& c) {
        return a.row != c.row ? a.row < c.row : a.col < c.col;
    });
    return sheet;
}

}  // namespace vmx::xport
