#pragma once
// What the catalogue dialogs share: a read-only grid of rows keyed by ID, finding and choosing a
// row by its ID, and deleting a mask after asking.
#include <QString>
#include <cstdint>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace vmx::app {
class Prompter;
}
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

QTableWidget* MakeCatalogueGrid(QWidget* parent, const char* objectName, int columns);
// A read-only cell carrying its row's ID.
QTableWidgetItem* CatalogueCell(const QString& text, std::int64_t id);
// The ID the current row carries in `column`; 0 without a current row.
std::int64_t CatalogueRowId(const QTableWidget* grid, int column);
// Makes the row carrying `id` current; false when no row carries it.
bool SelectCatalogueRow(QTableWidget* grid, int column, std::int64_t id);
// Asks "Delete mask "name" ?" and deletes the mask with its links; a failure is shown. False when
// nothing was deleted.
bool DeleteMaskAsked(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t maskId,
                     const QString& question);

}  // namespace vmx::gui
