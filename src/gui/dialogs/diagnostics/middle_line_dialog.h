#pragma once
// "Middle line": the smoothing of an envelope spectrum with its five values (kept in the settings
// file from one use to the next); "Create" computes the line and hands it to the window.
#include <QDialog>
#include <vector>

#include "diagnostics/middle_line.h"
#include "previews.h"
#include "records/node_data.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vmx::gui {

class MiddleLineDialog : public QDialog {
    Q_OBJECT
public:
    // The record and unit mode the line is computed for; both must outlive the dialog.
    MiddleLineDialog(const vmx::records::TNodeData& rec, int mode, QWidget* parent = nullptr);

    void SetPreview(MiddleLinePreview preview);
    vmx::diagnostics::MiddleLineParams Params() const;
    void SetParams(const vmx::diagnostics::MiddleLineParams& p);
    // Computes the line with the values shown, keeps the values and hands the line over.
    void Create();
    const std::vector<double>& Line() const { return line_; }

    QSpinBox* QuantityBox() const { return quantity_; }
    QSpinBox* SkewBox() const { return skew_; }

    // The values kept from the last use (the dialog's defaults at first).
    static vmx::diagnostics::MiddleLineParams StoredParams();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    const vmx::records::TNodeData& rec_;
    int mode_;
    MiddleLinePreview preview_;
    std::vector<double> line_;
    QLabel* k1Label_ = nullptr;
    QLabel* k2Label_ = nullptr;
    QLabel* quantityLabel_ = nullptr;
    QLabel* skewLabel_ = nullptr;
    QLabel* squeezeLabel_ = nullptr;
    QDoubleSpinBox* k1_ = nullptr;
    QDoubleSpinBox* k2_ = nullptr;
    QSpinBox* quantity_ = nullptr;
    QSpinBox* skew_ = nullptr;
    QDoubleSpinBox* squeeze_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vmx::gui
