#pragma once
// The "Attributes" tab of a plant, workshop, route or point: its numbered attribute list, each
// change written back at once ("Add", "Insert", "Delete" on the grid's menu, values in place).
#include <QWidget>
#include <vector>

#include "records/attributes.h"

class QTableView;

namespace vmx::gui {

struct PageContext;
class AttributeModel;

class AttributesTab : public QWidget {
    Q_OBJECT
public:
    AttributesTab(const PageContext& page, QWidget* parent);

    void Show(std::vector<vmx::records::AttributeEntry> entries, bool readOnly);
    void Clear();

    const std::vector<vmx::records::AttributeEntry>& Entries() const;
    std::vector<int> Missing() const;
    // Changed since shown and not written yet.
    bool Dirty() const { return dirty_; }
    void SetClean() { dirty_ = false; }
    // Writes the list when it changed; errors are passed on.
    void WriteIfChanged();

    bool Add(int number, int row);     // after `row` (-1: at the end)
    bool Insert(int number, int row);  // before `row` (-1: at the top)
    bool Delete(int row);
    bool SetValue(int row, const QString& value);

    QTableView* Grid() const { return grid_; }

private:
    bool Editable() const;
    // After a change: written through the pages' writer (kept pending when that fails).
    void Changed();
    void ShowMenu(const QPoint& pos);

    const PageContext& page_;
    bool dirty_ = false;
    QTableView* grid_ = nullptr;
    AttributeModel* attributes_ = nullptr;
};

}  // namespace vmx::gui
