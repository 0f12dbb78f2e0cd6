/*
 * Keeps each row as wide as the column list, so that a column's index, found by a linear search
 * for its name, addresses the right cell in any row; an unknown name throws std::logic_error and a
 * bad row index throws from at().
 */
#include "records/record_table.h"

#include <stdexcept>

namespace vmx::records {

void RecordTable::AddColumn(std::string name, std::string caption, std::string displayFormat) {
    // A repeated name is ignored, and the first caption and format stay.
    if (HasColumn(name)) return;
    columns_.push_back({std::move(name), std::move(caption), std::move(displayFormat), true});
    // Rows that already exist gain an empty cell, which keeps later indexing by column within
    // bounds.
    for (auto& row : rows_) row.resize(columns_.size());
}

std::vector<std::string> RecordTable::VisibleColumns() const {
    std::vector<std::string> names;
    for (const auto& c : columns_)
        if (c.Visible) names.push_back(c.Name);
    return names;
}

void RecordTable::SetVisible(std::string_view name, bool visible) {
    columns_[static_cast<std::size_t>(Require(name))].Visible = visible;
}

void RecordTable::HideAll() {
    for (auto& c : columns_) c.Visible = false;
}

std::size_t RecordTable::AddRow() {
    // New cells hold std::monostate, the variant's first alternative, until they are set.
    rows_.emplace_back(columns_.size());
    return rows_.size() - 1;
}

void RecordTable::Set(std::size_t row, std::string_view column, Cell value) {
    const auto c = static_cast<std::size_t>(Require(column));
    rows_.at(row)[c] = std::move(value);
    columns_[c].Visible = true;
}

const Cell& RecordTable::Get(std::size_t row, std::string_view column) const {
    return rows_.at(row)[static_cast<std::size_t>(Require(column))];
}

int RecordTable::Find(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].Name == name) return static_cast<int>(i);
    return -1;
}

int RecordTable::Require(std::string_view name) const {
    const int i = Find(name);
    if (i < 0) throw std::logic_error("no column " + std::string(name));
    return i;
}

}  // namespace vmx::records
