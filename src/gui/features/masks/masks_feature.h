#pragma once
// "Linear masks" (the catalogue, to browse and edit), "Defects" (the defect types) and
// "Processing of Linear masks reference" (standard line names in the active language).
#include "shell/feature.h"

namespace vmx::gui {

class MasksFeature : public Feature {
    Q_OBJECT
public:
    explicit MasksFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    void LinearMasks();
    void Defects();
    void ProcessReference();

private:
    QAction* linearMasks_ = nullptr;
    QAction* defects_ = nullptr;
    QAction* processReference_ = nullptr;
};

}  // namespace vmx::gui
