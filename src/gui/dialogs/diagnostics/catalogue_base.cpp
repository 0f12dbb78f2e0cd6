/*
 * Common ground of the catalogue dialogs: a grid whose cells carry row IDs, with an optional name
 * search and preview box that derived dialogs switch on in their constructors. The row helpers
 * come from catalogue_grid, and closing goes through done(), which fixes the selected ID.
 */
#include "catalogue_base.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include "catalogue_grid.h"
#include "name_search.h"

namespace vmx::gui {

CatalogueBase::CatalogueBase(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, const char* objectName,
                             const char* gridName, int columns, int idColumn, QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter), idColumn_(idColumn) {
    setObjectName(QString::fromLatin1(objectName));
    grid_ = MakeCatalogueGrid(this, gridName, columns);
}

CatalogueBase::~CatalogueBase() = default;

std::int64_t CatalogueBase::CurrentId() const { return CatalogueRowId(grid_, idColumn_); }

bool CatalogueBase::SetCurrent(std::int64_t id) { return SelectCatalogueRow(grid_, idColumn_, id); }

void CatalogueBase::SetCurrentOrFirst(std::int64_t id) {
    // A row that is already current stays so when the ID is not found; an empty grid is left
    // alone.
    if (!SetCurrent(id) && grid_->rowCount() > 0 && grid_->currentRow() < 0) grid_->setCurrentCell(0, idColumn_);
}

void CatalogueBase::AddNameSearch() {
    searchLabel_ = new QLabel(this);
    searchLabel_->setObjectName(QStringLiteral("lblSearch"));
    search_ = new NameSearch(grid_, idColumn_, searchLabel_);
}

void CatalogueBase::AddPreviewBox() {
    previewBox_ = new QCheckBox(this);
    previewBox_->setObjectName(QStringLiteral("chkPreview"));
    // Ticked before the signals are connected, so ShowPreview() is not triggered from here.
    previewBox_->setChecked(true);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { ShowPreview(); });
    connect(previewBox_, &QCheckBox::toggled, this, [this] { ShowPreview(); });
}

bool CatalogueBase::PreviewWanted() const { return previewBox_ != nullptr && previewBox_->isChecked() && CurrentId() != 0; }

void CatalogueBase::done(int result) {
    // Read while the grid still has its current row; anything but acceptance resets it to 0.
    selected_ = result == QDialog::Accepted ? CurrentId() : 0;
    EndPreview();
    QDialog::done(result);
}

}  // namespace vmx::gui
