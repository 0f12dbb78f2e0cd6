#pragma once
// "Tip", "About...", the web site and the reference button. Always enabled, so this feature has no rules.
#include "shell/feature.h"

namespace vmx::gui {

class HelpFeature : public Feature {
    Q_OBJECT
public:
    explicit HelpFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState&) override {}
    void Retranslate() override;

private:
    void About();

    QAction* tip_ = nullptr;
    QAction* about_ = nullptr;
    QAction* webSite_ = nullptr;
    QAction* reference_ = nullptr;
};

}  // namespace vmx::gui
