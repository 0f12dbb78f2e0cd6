#pragma once
// The export command in the window: the tool-bar button and the File menu item that open the
// export dialog over the measurements of the current tree's checked nodes (else the selected one).
#include "export/export_run.h"
#include "shell/feature.h"

class QAction;

namespace vmx::gui {

class ExportFeature : public Feature {
    Q_OBJECT
public:
    explicit ExportFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Collects the working set and shows the export dialog modally.
    void ExportMeasurements();

private:
    // Chooses the destination and exports; true when the export ran to its end.
    bool Run(xport::ExportOptions options);

    QAction* export_;
};

}  // namespace vmx::gui
