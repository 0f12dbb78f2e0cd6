/*
 * Holds the remark and attribute lists of a node in memory as two table models, plus the editor
 * for attribute values. A page hands a whole list to SetRemarks or SetEntries, changes it through
 * the model's methods, and reads it back from the same vector; neither model writes to the
 * database. Each structural change is wrapped in Qt's begin and end calls, so attached views
 * follow it. Attribute values take a stricter path: they are cut to length, compared and checked
 * before they are stored.
 */
#include "node_models.h"

#include <QLineEdit>
#include <algorithm>

#include "base/date_time.h"

namespace vmx::gui {

using vmx::records::AttributeEntry;
using vmx::storage::Remark;

// Cuts by QString length, which counts UTF-16 units, so a character outside the basic plane counts
// as two.
QString FitAttributeValue(const QString& text) {
    // One stored byte per character: the editor's limit is a count of characters.
    QString fitted = text.left(static_cast<qsizetype>(vmx::records::kAttrValueMax));
    // The cut can fall between the two halves of a surrogate pair. With a limit of 250 and a pair
    // at units 250 and 251, the lone first half is dropped and 249 units remain; a lone half could
    // not be converted to UTF-8.
    if (!fitted.isEmpty() && fitted.back().isHighSurrogate()) fitted.chop(1);
    return fitted;
}

// ---- Remarks ----

RemarkModel::RemarkModel(QObject* parent) : QAbstractTableModel(parent) {}

// A reset makes views drop their selection and current row, so this suits loading a new list, not
// single edits.
void RemarkModel::SetRemarks(std::vector<Remark> remarks) {
    beginResetModel();
    remarks_ = std::move(remarks);
    endResetModel();
}

// The returned row can differ from the requested one: with 3 remarks, row 9 becomes 3 (append) and
// row -1 becomes 0. Callers should select the returned row.
int RemarkModel::Insert(int row, Remark remark) {
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    remarks_.insert(remarks_.begin() + row, std::move(remark));
    endInsertRows();
    return row;
}

bool RemarkModel::SetText(int row, const QString& text) {
    if (row < 0 || row >= rowCount()) return false;
    remarks_[static_cast<std::size_t>(row)].text = text.toStdString();
    // Reports both columns of the row, so the whole line is repainted.
    emit dataChanged(index(row, 0), index(row, 1));
    return true;
}

bool RemarkModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return false;
    beginRemoveRows({}, row, row);
    remarks_.erase(remarks_.begin() + row);
    endRemoveRows();
    return true;
}

// Zero for a valid parent: cells of a table have no children, and Qt's views rely on that.
int RemarkModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(remarks_.size());
}
int RemarkModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RemarkModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Remark& r = remarks_[static_cast<std::size_t>(index.row())];
    // The tooltip repeats the cell text, so a long remark can be read in a narrow column. A remark
    // without a date shows an empty cell.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (index.column() == 0)
            return r.date ? QString::fromStdString(base::FormatDayCount("dd.mm.yyyy", *r.date)) : QString();
        return QString::fromStdString(r.text);
    }
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant RemarkModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section == 0 ? tr("Date") : tr("Remark");
}

// ---- Attributes ----

AttributeModel::AttributeModel(QObject* parent) : QAbstractTableModel(parent) {}

void AttributeModel::SetEntries(std::vector<AttributeEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

// The order follows the numbers, not the rows: with entries 3 and 1 the result is 2, 4, 5 and so
// on up to 10.
std::vector<int> AttributeModel::Missing() const {
    std::vector<int> missing;
    for (int n = 1; n <= 10; ++n)
        if (std::none_of(entries_.begin(), entries_.end(), [n](const AttributeEntry& e) { return e.Number == n; }))
            missing.push_back(n);
    return missing;
}

bool AttributeModel::InsertAt(int row, int number) {
    const auto missing = Missing();
    // One look-up rejects both a number already in the list and one outside 1..10, because Missing
    // returns neither. This keeps attribute numbers unique.
    if (std::find(missing.begin(), missing.end(), number) == missing.end()) return false;
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    entries_.insert(entries_.begin() + row, AttributeEntry{static_cast<std::uint16_t>(number), {}});
    endInsertRows();
    return true;
}

bool AttributeModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return false;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
    return true;
}

int AttributeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}
int AttributeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant AttributeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AttributeEntry& e = entries_[static_cast<std::size_t>(index.row())];
    // EditRole returns the same value as DisplayRole, so the editor opens with the current text.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case 0: return static_cast<int>(e.Number);
            case 1: return QString::fromStdString(vmx::records::AttributeName(e.Number));
            default: return QString::fromStdString(e.Value);
        }
    }
    return {};
}

// True only when the stored value really changed. The read-only flag is tested here as well as in
// flags, so a direct call cannot get past it; InsertAt and Remove do not look at it.
bool AttributeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 2 || readOnly_) return false;
    const std::string text = FitAttributeValue(value.toString()).toStdString();
    auto& e = entries_[static_cast<std::size_t>(index.row())];
    // Closing the editor without a change ends here, so edited is not emitted and the list is not
    // taken for changed. The comparison uses the fitted text, as that is what would be stored.
    if (e.Value == text) return false;
    // The check depends on the attribute number as well as the text. On a problem the old value
    // stays and the reason goes out through refused.
    if (auto problem = vmx::records::AttributeValueProblem(e.Number, text)) {
        emit refused(QString::fromStdString(*problem));
        return false;
    }
    e.Value = text;
    emit dataChanged(index, index);
    emit edited();
    return true;
}

Qt::ItemFlags AttributeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the value column can be edited; number and name identify the entry.
    if (index.isValid() && index.column() == 2 && !readOnly_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant AttributeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
        case 0: return tr("No.");
        case 1: return tr("Attribute");
        default: return tr("Value");
    }
}

QWidget* AttributeValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Stops typing at the limit, while setData still fits values that arrive without this editor.
    // An editor of another type is left as it is.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(static_cast<int>(vmx::records::kAttrValueMax));
    return editor;
}

}  // namespace vmx::gui
