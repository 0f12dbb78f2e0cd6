#pragma once
// "Routes file action": what to do with the route file already on the instrument's drive.
#include <QDialog>

#include "device/route_writing.h"

class QLabel;

namespace vmx::gui {

class RoutesFileDialog : public QDialog {
    Q_OBJECT
public:
    // Buttons by object name: btnUpdate, btnUpdateAll, btnOverwrite, btnOverwriteAll, btnSkip,
    // btnSkipAll, btnCancel.
    RoutesFileDialog(const QString& text, QWidget* parent = nullptr);
    vmx::device::RouteFileAction Answer() const { return answer_; }

    // Shows the dialog; closing it without a button is Cancel.
    static vmx::device::RouteFileAction Ask(const QString& text, QWidget* parent);

private:
    vmx::device::RouteFileAction answer_ = vmx::device::RouteFileAction::Cancel;
};

}  // namespace vmx::gui
