#pragma once
// "Export data": the format, the workbook options and the data format of the export. OK starts
// the export through the runner it is given; the dialog closes after a complete export and stays
// open after a cancelled or failed one.
#include <QDialog>
#include <functional>

#include "export/export_run.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace vmx::gui {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // `run` exports with the options (the destination still to be chosen) and says whether the
    // export ran to its end.
    ExportDialog(std::function<bool(const xport::ExportOptions&)> run, QWidget* parent = nullptr);

    xport::ExportOptions Options() const;
    void SetOptions(const xport::ExportOptions& options);

    QPushButton* OkButton() const { return ok_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Start();
    void UpdateEnabling();
    void Retranslate();

    std::function<bool(const xport::ExportOptions&)> run_;
    QTabWidget* pages_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* perPoint_ = nullptr;
    QCheckBox* pathInName_ = nullptr;
    QCheckBox* byName_ = nullptr;
    QGroupBox* dataFormat_ = nullptr;
    QComboBox* quantity_ = nullptr;
    QCheckBox* decibels_ = nullptr;
    QCheckBox* filter_ = nullptr;
    QDoubleSpinBox* filterDb_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vmx::gui
