#pragma once
// The "Properties" tab: the parameter list of the shown node (with the masks a measurement is
// checked against) and its remarks as one text.
#include <QWidget>
#include <vector>

#include "storage/measurement_store.h"

class QPlainTextEdit;
class QTableView;

namespace vmx::gui {

struct PageContext;
class RecordTableModel;

class PropertiesTab : public QWidget {
    Q_OBJECT
public:
    PropertiesTab(const PageContext& page, QWidget* parent);

    void Refresh(const std::vector<vmx::storage::Remark>& remarks);
    QTableView* Grid() const { return grid_; }

private:
    const PageContext& page_;
    QTableView* grid_ = nullptr;
    RecordTableModel* properties_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
};

}  // namespace vmx::gui
