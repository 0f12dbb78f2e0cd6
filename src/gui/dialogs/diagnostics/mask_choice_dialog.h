#pragma once
// "Mask select": the spectrum masks that fit a record (kind, unit mode, frequency limits, line
// count up to Lmax), shown with a preview of the current one; "Select" links the chosen mask,
// masks can be deleted from here, and typing searches by name.
#include <QDialog>
#include <cstdint>

#include "previews.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vmx::app {
class Prompter;
}
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class NameSearch;

// The masks offered: type 1, this record kind and unit mode, these frequency limits and a line
// count in 1..lmax.
struct MaskChoiceFilter {
    int dataType = 0;
    int mode = 0;
    std::int64_t minFrq = 0, maxFrq = 0;
    std::int64_t lmax = 0;
};

class MaskChoiceDialog : public QDialog {
    Q_OBJECT
public:
    MaskChoiceDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, const MaskChoiceFilter& filter,
                     QWidget* parent = nullptr);
    ~MaskChoiceDialog() override;

    // Called on each change of the current row while "Preview" is on, and with no entries when
    // the dialog closes.
    void SetPreview(MaskPreview preview);
    // Makes the mask the current row when it is listed.
    void SetCurrent(std::int64_t maskId);
    std::int64_t CurrentId() const;
    // The chosen mask after "Select"; 0 after "Cancel".
    std::int64_t SelectedId() const { return selected_; }

    // Asks, then deletes the current mask with its links. False when nothing was deleted.
    bool DeleteCurrent();
    void Reload();

    QTableWidget* Grid() const { return grid_; }
    QLabel* SearchLabel() const { return searchLabel_; }
    QCheckBox* PreviewBox() const { return previewBox_; }
    NameSearch* Search() const { return search_; }

    // The dialog over `parent`; the chosen mask's ID or 0.
    static std::int64_t Choose(vmx::storage::TdmData& data, vmx::app::Prompter& prompter,
                               const MaskChoiceFilter& filter, MaskPreview preview, std::int64_t current,
                               QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Retranslate();
    void ShowPreview();

    vmx::storage::TdmData& data_;
    vmx::app::Prompter& prompter_;
    MaskChoiceFilter filter_;
    MaskPreview preview_;
    std::int64_t selected_ = 0;
    QTableWidget* grid_ = nullptr;
    QLabel* searchLabel_ = nullptr;
    QCheckBox* previewBox_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    NameSearch* search_ = nullptr;
};

}  // namespace vmx::gui
