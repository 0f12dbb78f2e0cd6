#pragma once
// "Tip", "About...", the web site, the reference button and the user's guide, which F1 opens at
// the page of the window in front (also over a modal dialog, where window shortcuts do not
// reach). Always enabled, so this feature has no enabling rules.
#include "shell/feature.h"

namespace vmx::gui {

class HelpFeature : public Feature {
    Q_OBJECT
public:
    explicit HelpFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState&) override {}
    void Retranslate() override;

    // The guide at the page of the window the user works in.
    void OpenGuideInFront();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void About();

    QAction* tip_ = nullptr;
    QAction* about_ = nullptr;
    QAction* webSite_ = nullptr;
    QAction* reference_ = nullptr;
    QAction* guide_ = nullptr;
};

}  // namespace vmx::gui
