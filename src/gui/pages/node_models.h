#pragma once
// Table models of the node pages that edit lists of the node: the remark list ("Date" and text)
// and the attribute list (number, name, value; only the value can be changed).
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

#include "records/attributes.h"
#include "storage/measurement_store.h"

namespace vmx::gui {

// The longest start of `text` that fits the attribute blob (250 bytes of UTF-8).
QString FitAttributeValue(const QString& text);

class RemarkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RemarkModel(QObject* parent = nullptr);
    void SetRemarks(std::vector<vmx::storage::Remark> remarks);
    const std::vector<vmx::storage::Remark>& Remarks() const { return remarks_; }
    // Inserts at `row` (clamped); returns the row.
    int Insert(int row, vmx::storage::Remark remark);
    bool SetText(int row, const QString& text);
    bool Remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<vmx::storage::Remark> remarks_;
};

class AttributeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AttributeModel(QObject* parent = nullptr);
    void SetEntries(std::vector<vmx::records::AttributeEntry> entries);
    const std::vector<vmx::records::AttributeEntry>& Entries() const { return entries_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Numbers 1..10 not in the list, in order.
    std::vector<int> Missing() const;
    // Puts a new empty entry at `row`; false when the number is present or outside 1..10.
    bool InsertAt(int row, int number);
    bool Remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A value was changed by editing.
    void edited();
    // An edit the stored list cannot hold, with the reason in the user's words; the value stays.
    void refused(const QString& why);

private:
    std::vector<vmx::records::AttributeEntry> entries_;
    bool readOnly_ = false;
};

// The editor of the attribute value: a line of at most 250 characters.
class AttributeValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vmx::gui
