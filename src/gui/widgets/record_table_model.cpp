/*
 * Shows a record table through two index lists, columns_ for the visible columns and rows_ for the
 * rows the filter keeps. Model positions are translated through them before the table is touched,
 * while the callbacks receive table rows and column names. Replacing the table or the filter
 * rebuilds both lists inside a model reset. An edit goes from setData to the owner's commit
 * function, and the cell that returns is stored.
 */
#include "record_table_model.h"

#include "base/date_time.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "grouped_header_view.h"

namespace vmx::gui {

using vmx::records::Cell;
using vmx::records::TableColumn;

QString CellText(const TableColumn& column, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) return QString::fromStdString(*text);
    if (std::holds_alternative<std::monostate>(cell)) return {};
    // Text and empty cells have returned above, so only a double or an integer can remain;
    // std::get would throw on another type.
    const double value = std::holds_alternative<double>(cell) ? std::get<double>(cell)
                                                               : static_cast<double>(std::get<std::int64_t>(cell));
    if (column.Name == "Date" && std::holds_alternative<double>(cell))
        return QString::fromStdString(base::ShownDateTime(value));
    // A plain integer is printed directly, which keeps all its digits; a double is exact only up
    // to 2^53.
    if (std::holds_alternative<std::int64_t>(cell) && column.DisplayFormat.empty())
        return QString::number(std::get<std::int64_t>(cell));
    return QString::fromStdString(base::ShownPicture(column.DisplayFormat.empty() ? "0.####" : column.DisplayFormat, value));
}

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::SetTable(vmx::records::RecordTable table) {
    // Rows and columns may both change, so views must drop their indexes before the lists are
    // rebuilt.
    beginResetModel();
    table_ = std::move(table);
    Rebuild();
    endResetModel();
}

void RecordTableModel::Clear() {
    // The callbacks go first, so no cell of the empty table can be edited. The row filter stays
    // and applies to the next table.
    editable_ = nullptr;
    commit_ = nullptr;
    SetTable({});
}

void RecordTableModel::SetRowFilter(std::function<bool(std::size_t)> filter) {
    beginResetModel();
    filter_ = std::move(filter);
    Rebuild();
    endResetModel();
}

// With columns visible, hidden, visible, columns_ is {0, 2} and model column 1 means table column
// 2. The filter runs only here, so an edited row stays listed until the table or the filter is set
// again.
void RecordTableModel::Rebuild() {
    columns_.clear();
    rows_.clear();
    const auto& cols = table_.Columns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].Visible) columns_.push_back(i);
    for (std::size_t r = 0; r < table_.RowCount(); ++r)
        if (!filter_ || filter_(r)) rows_.push_back(r);
}

const std::string& RecordTableModel::ColumnName(int column) const {
    // at() throws for a column outside the model; -1 turns into a huge index and is caught as
    // well.
    return table_.Columns().at(columns_.at(static_cast<std::size_t>(column))).Name;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto& column = table_.Columns()[columns_[static_cast<std::size_t>(index.column())]];
    const Cell& cell = table_.Get(rows_[static_cast<std::size_t>(index.row())], column.Name);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return CellText(column, cell);
        case Qt::EditRole:
            // The editor gets the shown text without the spaces around it.
            return CellText(column, cell).trimmed();
        case Qt::TextAlignmentRole:
            // Everything but text goes right, empty cells included.
            return std::holds_alternative<std::string>(cell) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Numbers count the shown rows from 1, so with a filter they differ from the table's own rows.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    const auto [group, caption] =
        SplitGroupCaption(QString::fromStdString(table_.Columns()[columns_[static_cast<std::size_t>(section)]].Caption));
    if (role == Qt::DisplayRole) return caption;
    if (role == kHeaderGroupRole) return group;
    return {};
}

void RecordTableModel::SetEditing(CellEditable editable, CellCommit commit) {
    editable_ = std::move(editable);
    commit_ = std::move(commit);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The index is tested first because TableRow throws for row -1. Both callbacks must be set
    // before a cell counts as editable.
    if (index.isValid() && editable_ && commit_ &&
        editable_(TableRow(index.row()), ColumnName(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::size_t row = TableRow(index.row());
    // This refers to the name inside table_, so commit_ must not replace the table while it runs;
    // the name is used again afterwards.
    const std::string& column = ColumnName(index.column());
    const std::optional<vmx::records::Cell> cell = commit_(row, column, value.toString());
    // A refused edit leaves the old cell and sends no signal.
    if (!cell) return false;
    // The stored cell is the one commit_ returned, which may differ from the typed text.
    table_.Set(row, column, *cell);
    emit dataChanged(index, index);
    return true;
}

}  // namespace vmx::gui
