#pragma once
// Linear masks ("sets of lines"): the catalogue in its three uses, the editor of one mask with its
// bearing geometry and lines, and the check list of active lines.
#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

#include "catalogue_base.h"
#include "diagnostics/linear_mask.h"
#include "mask_dialog_rules.h"
#include "previews.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace vmx::gui {

// Browse: from the main menu, no preview, "Select" off. Choose: from the spectrum window, with
// the preview of the current mask's active lines and "Select". Bearing: a bearing picker
// ("Bearings (linear masks parameters)"), "Select" on, no preview.
enum class LinearMaskUse { Browse, Choose, Bearing };

class LinearMaskCatalogue : public CatalogueBase {
    Q_OBJECT
public:
    LinearMaskCatalogue(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, LinearMaskUse use,
                        QWidget* parent = nullptr);
    ~LinearMaskCatalogue() override;

    // Called on each row change while "Preview" is on (Choose only), and with an empty mask on
    // closing.
    void SetPreview(LinesPreview preview);

    // The editor for a new mask or the current one; after its OK the grid is refreshed and,
    // where the catalogue chooses, the mask is taken as if "Select" had been pressed.
    void InsertMask();
    void EditCurrent();
    // Duplicates the current mask into a new entry under a name of its own and makes it current;
    // its ID, 0 when nothing was copied.
    std::int64_t CopyCurrent();
    // Asks, then deletes the current mask with its links.
    bool DeleteCurrent();
    void Reload();

    LinearMaskUse Use() const { return use_; }
    QPushButton* CopyButton() const { return copy_; }

    // Opens the catalogue; the chosen mask's ID or 0.
    static std::int64_t Run(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, LinearMaskUse use,
                            LinesPreview preview, std::int64_t current, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void ShowPreview() override;
    void EndPreview() override;

private:
    void Retranslate();
    void AfterEditor(std::int64_t maskId);

    LinearMaskUse use_;
    LinesPreview preview_;
    QPushButton* insert_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* close_ = nullptr;
};

class LinearMaskEditor : public QDialog {
    Q_OBJECT
public:
    // maskId 0: a new mask, written on "Save".
    LinearMaskEditor(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t maskId,
                     QWidget* parent = nullptr);

    // The mask written by "Save" (0 before).
    std::int64_t MaskId() const { return maskId_; }
    // What the fields and the grid hold now (coefficients as stored).
    vmx::diagnostics::LinearMask Mask() const;

    // Appends the ten bearing lines of the geometry.
    void AddBearingLines();
    // Writes the mask and closes with OK; with no lines says why and writes nothing.
    bool Save();

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* Field(GeometryField f) const { return fields_[static_cast<std::size_t>(f)]; }
    QTableWidget* Lines() const { return lines_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* SaveButton() const { return save_; }

    // "Yes" and "No" of the pick lists.
    static QString YesText();
    static QString NoText();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Retranslate();
    void FieldEdited(GeometryField f);
    vmx::diagnostics::BearingGeometry Geometry() const;
    void ShowGeometry(const vmx::diagnostics::BearingGeometry& g, std::optional<GeometryField> except);
    void AppendLine(const vmx::diagnostics::LinearMaskLine& line);
    void UpdateEnabling();

    vmx::storage::TdmData& data_;
    vmx::app::Prompter& prompter_;
    std::int64_t maskId_;
    QLineEdit* name_ = nullptr;
    std::array<QLineEdit*, 6> fields_{};
    std::array<QLabel*, 6> labels_{};
    QLabel* nameLabel_ = nullptr;
    QWidget* geometryBox_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* deleteLine_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class ActiveLinesDialog : public QDialog {
    Q_OBJECT
public:
    ActiveLinesDialog(vmx::storage::TdmData& data, std::int64_t maskId, QWidget* parent = nullptr);

    // Called after each check change with the mask as it stands, and with an empty mask on closing.
    void SetPreview(LinesPreview preview);
    // The mask with the flags as checked.
    const vmx::diagnostics::LinearMask& Mask() const { return mask_; }
    // Writes the flags back (every point linked to the mask sees them) and closes with OK.
    bool Save();

    QListWidget* List() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void Retranslate();

    vmx::storage::TdmData& data_;
    std::int64_t maskId_;
    vmx::diagnostics::LinearMask mask_;
    LinesPreview preview_;
    QListWidget* list_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vmx::gui
