#pragma once
// A Qt table model over a toolkit-free record table (value, summary, attribute or parameter
// list): the visible columns with their captions (a "group|caption" one gives its group under
// kHeaderGroupRole), cells written with the column's display format, an optional row filter, and
// cells made editable by the owner.
#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/record_table.h"

namespace vmx::gui {

// The text of a cell: numbers with the column's picture format ("0.####" when it has none),
// day counts of the "Date" column as "dd.mm.yyyy hh:nn:ss", both with the separators of the
// interface language; texts as they are.
QString CellText(const vmx::records::TableColumn& column, const vmx::records::Cell& cell);

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordTableModel(QObject* parent = nullptr);

    // Takes the table; its visible columns become the model's columns.
    void SetTable(vmx::records::RecordTable table);
    void Clear();
    const vmx::records::RecordTable& Table() const { return table_; }
    // Rows (by table row index) for which the filter is false are left out; an empty filter
    // keeps every row.
    void SetRowFilter(std::function<bool(std::size_t row)> filter);
    // The table row shown at model row `row`.
    std::size_t TableRow(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The table column name of model column `column`.
    const std::string& ColumnName(int column) const;

    // Cells for which `editable` (table row, column name) is true can be edited; `commit` gets the
    // typed text and returns the cell to show, or nothing to refuse the edit. Cleared by Clear.
    using CellEditable = std::function<bool(std::size_t row, const std::string& column)>;
    using CellCommit = std::function<std::optional<vmx::records::Cell>(std::size_t row, const std::string& column,
                                                                        const QString& text)>;
    void SetEditing(CellEditable editable, CellCommit commit);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void Rebuild();
    vmx::records::RecordTable table_;
    std::vector<std::size_t> columns_;  // indexes into table_.Columns()
    std::vector<std::size_t> rows_;
    std::function<bool(std::size_t)> filter_;
    CellEditable editable_;
    CellCommit commit_;
};

}  // namespace vmx::gui
