/*
 * Builds the catalogue grids and finds their rows by an ID stored in each cell's user data, and
 * deletes a mask once the user agrees. Reading and selecting must use a column whose cells were
 * made by CatalogueCell().
 */
#include "catalogue_grid.h"

#include <QHeaderView>
#include <QTableWidget>

#include "database_writer.h"
#include "app/interaction.h"
#include "storage/mask_rows.h"

namespace vmx::gui {

QTableWidget* MakeCatalogueGrid(QWidget* parent, const char* objectName, int columns) {
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QLatin1String(objectName));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QTableWidgetItem* CatalogueCell(const QString& text, std::int64_t id) {
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, qint64(id));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

std::int64_t CatalogueRowId(const QTableWidget* grid, int column) {
    const QTableWidgetItem* item = grid->currentRow() >= 0 ? grid->item(grid->currentRow(), column) : nullptr;
    // 0 stands for "no row" throughout, so it cannot serve as the ID of a real one.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool SelectCatalogueRow(QTableWidget* grid, int column, std::int64_t id) {
    // The first match wins, and cells that were never filled are skipped.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, column);
        if (item && item->data(Qt::UserRole).toLongLong() == id) {
            grid->setCurrentCell(r, column);
            return true;
        }
    }
    return false;
}

bool DeleteMaskAsked(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t maskId,
                     const QString& question) {
    if (maskId == 0 || !prompter.Confirm("guiDeleteMask", question.toStdString())) return false;
    bool deleted = false;
    // The flag is looked at only after the writer reports success, so the result is true only if
    // the write went through and DeleteMask() also returned true.
    return WriterOver(&prompter)([&] { deleted = vmx::storage::DeleteMask(data, maskId); }) && deleted;
}

}  // namespace vmx::gui
