#pragma once
// The report commands in the window: the tree's "Print", "Print data" of the selection, the
// spectrum catalogue and "Complex report", fed from the workbench's current tree.
#include <memory>

#include "shell/feature.h"

namespace vmx::gui {

class CurrentTreeMasks;
class ReportCommands;

class ReportsFeature : public Feature {
    Q_OBJECT
public:
    explicit ReportsFeature(Workbench& workbench, QObject* parent = nullptr);
    ~ReportsFeature() override;

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override {}  // the commands follow the language themselves

private:
    ReportCommands* commands_ = nullptr;
    std::unique_ptr<CurrentTreeMasks> masks_;
};

}  // namespace vmx::gui
