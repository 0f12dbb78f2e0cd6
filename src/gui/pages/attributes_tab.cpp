/*
 * Ties the attribute grid to the node held in the shared page context. Cell edits, and the Add,
 * Insert and Delete calls behind the grid's menu, all end in Changed, which marks the list dirty
 * and hands WriteIfChanged to the page's writer. The whole list is stored, not the single row that
 * changed. When storing throws, the dirty mark stays, so a later WriteIfChanged tries again.
 */
#include "attributes_tab.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/interaction.h"
#include "base/plant_levels.h"
#include "node_models.h"
#include "node_pages.h"
#include "page_context.h"
#include "page_rules.h"
#include "render/qt_text.h"
#include "storage/measurement_store.h"

namespace vmx::gui {

AttributesTab::AttributesTab(const PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabAttributes);
    attributes_ = new AttributeModel(this);
    grid_ = MakeGrid(this, "grdAttributes");
    grid_->setModel(attributes_);
    grid_->setItemDelegateForColumn(2, new AttributeValueDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);

    // An edit made in a cell reaches the writer through this signal; the cell editor has no other
    // call to Changed.
    connect(attributes_, &AttributeModel::edited, this, [this] { Changed(); });
    connect(attributes_, &AttributeModel::refused, this, [this](const QString& why) {
        if (page_.prompter) page_.prompter->ShowError("strAttrUnstorable", why.toStdString());
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, &AttributesTab::ShowMenu);
}

void AttributesTab::ShowMenu(const QPoint& pos) {
    if (!page_.shown || page_.level == kLevelMeasurement) return;
    const bool readOnly = page_.readOnly;
    // The row is fixed when the menu opens and captured by its actions; -1 means no current cell,
    // which Add and Insert take as the end and the top.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    QMenu menu(grid_);
    QMenu* add = menu.addMenu(NodePages::tr("Add"));
    QMenu* insert = menu.addMenu(NodePages::tr("Insert"));
    const auto missing = attributes_->Missing();
    for (int number : missing) {
        const QString name = Q(records::AttributeName(number));
        add->addAction(name, this, [this, number, row] { Add(number, row); });
        insert->addAction(name, this, [this, number, row] { Insert(number, row); });
    }
    add->setEnabled(!missing.empty() && !readOnly);
    insert->setEnabled(!missing.empty() && !readOnly);
    QAction* del = menu.addAction(NodePages::tr("Delete"), this, [this, row] { Delete(row); });
    del->setEnabled(row >= 0 && !readOnly);
    menu.exec(grid_->viewport()->mapToGlobal(pos));
}

void AttributesTab::Show(std::vector<vmx::records::AttributeEntry> entries, bool readOnly) {
    attributes_->SetEntries(std::move(entries));
    attributes_->SetReadOnly(readOnly);
    // Drops a change still pending from the node shown before, so WriteIfChanged has to run before
    // Show if that change is to be kept.
    dirty_ = false;
}

void AttributesTab::Clear() {
    attributes_->SetEntries({});
    dirty_ = false;
}

const std::vector<vmx::records::AttributeEntry>& AttributesTab::Entries() const { return attributes_->Entries(); }
std::vector<int> AttributesTab::Missing() const { return attributes_->Missing(); }

bool AttributesTab::Editable() const { return page_.shown && page_.level != kLevelMeasurement && !page_.readOnly; }

void AttributesTab::WriteIfChanged() {
    if (!Editable() || !dirty_) return;
    // The target is the id and level the page context holds now, so a pending list must be written
    // before the context moves to another node.
    vmx::storage::WriteAttributes(*page_.ctx, page_.id, page_.level, attributes_->Entries());
    dirty_ = false;
}

void AttributesTab::Changed() {
    dirty_ = true;
    page_.Write([this] { WriteIfChanged(); });
}

bool AttributesTab::Add(int number, int row) {
    if (!Editable()) return false;
    // With three rows, row 0 gives position 1, row 2 gives 3, and both -1 and a row past the end
    // give 3.
    const int at = row < 0 ? attributes_->rowCount() : std::min(row + 1, attributes_->rowCount());
    if (!attributes_->InsertAt(at, number)) return false;
    Changed();
    grid_->setCurrentIndex(attributes_->index(at, 2));
    return true;
}

bool AttributesTab::Insert(int number, int row) {
    if (!Editable()) return false;
    // With three rows, row 1 gives position 1, -1 gives 0 and a row past the end gives 3.
    const int at = row < 0 ? 0 : std::min(row, attributes_->rowCount());
    if (!attributes_->InsertAt(at, number)) return false;
    Changed();
    grid_->setCurrentIndex(attributes_->index(at, 2));
    return true;
}

bool AttributesTab::Delete(int row) {
    if (!Editable()) return false;
    if (!attributes_->Remove(row)) return false;
    Changed();
    return true;
}

bool AttributesTab::SetValue(int row, const QString& value) {
    // There is no call to Changed here: storing the value depends on the model sending its edited
    // signal.
    if (!Editable()) return false;
    return attributes_->setData(attributes_->index(row, 2), value, Qt::EditRole);
}

}  // namespace vmx::gui
