#pragma once
// A toolkit-free table of typed cells: named columns with a caption, a display format and a
// visibility flag, and rows in insertion order. The value and summary tables of a record, the
// attribute list and the parameter list are all shown through it by the GUI, reports and export.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vmx::records {

using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

struct TableColumn {
    std::string Name;
    std::string Caption;
    std::string DisplayFormat;  // picture format of numbers ("0.###"), empty for the default
    bool Visible = true;
};

class RecordTable {
public:
    void AddColumn(std::string name, std::string caption, std::string displayFormat = {});
    bool HasColumn(std::string_view name) const { return Find(name) >= 0; }
    const std::vector<TableColumn>& Columns() const { return columns_; }
    std::vector<std::string> VisibleColumns() const;
    void SetVisible(std::string_view name, bool visible);
    void HideAll();

    std::size_t RowCount() const { return rows_.size(); }
    std::size_t AddRow();
    void ClearRows() { rows_.clear(); }
    // Setting a cell shows its column.
    void Set(std::size_t row, std::string_view column, Cell value);
    const Cell& Get(std::size_t row, std::string_view column) const;

private:
    int Find(std::string_view name) const;
    int Require(std::string_view name) const;
    std::vector<TableColumn> columns_;
    std::vector<std::vector<Cell>> rows_;
};

}  // namespace vmx::records
