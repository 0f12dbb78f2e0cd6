#pragma once
// What the catalogue dialogs (masks, linear masks, defect and bearing types) share: a read-only
// grid of rows keyed by ID and the current row's ID, the name search and the "Preview" box where
// a dialog has them, and the ID chosen when the dialog is accepted.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace vmx::app {
class Prompter;
}
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class NameSearch;

class CatalogueBase : public QDialog {
    Q_OBJECT
public:
    ~CatalogueBase() override;

    // The ID the current row carries; 0 without a current row.
    std::int64_t CurrentId() const;
    // Makes the row carrying `id` current; false when no row carries it.
    bool SetCurrent(std::int64_t id);
    // The current row's ID once the dialog was accepted ("Select"); 0 otherwise.
    std::int64_t SelectedId() const { return selected_; }

    QTableWidget* Grid() const { return grid_; }
    // nullptr where the dialog has no name search or no preview.
    QLabel* SearchLabel() const { return searchLabel_; }
    NameSearch* Search() const { return search_; }
    QCheckBox* PreviewBox() const { return previewBox_; }

protected:
    // The grid `gridName` with `columns` columns; the cells of `idColumn` carry the rows' IDs
    // (and their names, for the name search).
    CatalogueBase(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, const char* objectName,
                  const char* gridName, int columns, int idColumn, QWidget* parent);

    // Typing over the grid finds a row by name; the dialog lays out SearchLabel().
    void AddNameSearch();
    // The "Preview" box, on: ShowPreview() follows the current row and the box; the dialog lays
    // it out and names it.
    void AddPreviewBox();
    // Whether the current row's preview is wanted now.
    bool PreviewWanted() const;
    // Draws the current row's preview, and clears it when the dialog closes.
    virtual void ShowPreview() {}
    virtual void EndPreview() {}
    // The row carrying `id`, else the first row when none is current.
    void SetCurrentOrFirst(std::int64_t id);

    void done(int result) override;

    vmx::storage::TdmData& data_;
    vmx::app::Prompter& prompter_;
    QTableWidget* grid_ = nullptr;

private:
    int idColumn_;
    std::int64_t selected_ = 0;
    QLabel* searchLabel_ = nullptr;
    NameSearch* search_ = nullptr;
    QCheckBox* previewBox_ = nullptr;
};

}  // namespace vmx::gui
