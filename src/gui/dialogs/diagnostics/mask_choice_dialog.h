#pragma once
// "Mask select": the spectrum masks that fit a record (kind, unit mode, frequency limits, line
// count up to Lmax), shown with a preview of the current one; "Select" links the chosen mask,
// masks can be deleted from here, and typing searches by name.
#include <cstdint>

#include "catalogue_base.h"
#include "previews.h"

class QPushButton;

namespace vmx::gui {

// The masks offered: type 1, this record kind and unit mode, these frequency limits and a line
// count in 1..lmax.
struct MaskChoiceFilter {
    int dataType = 0;
    int mode = 0;
    std::int64_t minFrq = 0, maxFrq = 0;
    std::int64_t lmax = 0;
};

class MaskChoiceDialog : public CatalogueBase {
    Q_OBJECT
public:
    MaskChoiceDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, const MaskChoiceFilter& filter,
                     QWidget* parent = nullptr);
    ~MaskChoiceDialog() override;

    // Called on each change of the current row while "Preview" is on, and with no entries when
    // the dialog closes.
    void SetPreview(MaskPreview preview);
    // Asks, then deletes the current mask with its links. False when nothing was deleted.
    bool DeleteCurrent();
    void Reload();

    // The dialog over `parent`; the chosen mask's ID or 0.
    static std::int64_t Choose(vmx::storage::TdmData& data, vmx::app::Prompter& prompter,
                               const MaskChoiceFilter& filter, MaskPreview preview, std::int64_t current,
                               QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void ShowPreview() override;
    void EndPreview() override;

private:
    void Retranslate();

    MaskChoiceFilter filter_;
    MaskPreview preview_;
    QPushButton* select_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace vmx::gui
