#pragma once
// "Open graph": the shown measurement in the spectrum and signal window, modal. Afterwards the
// point's state picture follows its mask links and the preview is drawn again.
#include "shell/feature.h"

namespace vmx::gui {

class SpectrumWindow;

class GraphsCommands : public Feature {
    Q_OBJECT
public:
    explicit GraphsCommands(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Opens the window on the shown record and returns once it is closed.
    void OpenGraph();

signals:
    // The window is up (tests drive it from here).
    void windowOpened(vmx::gui::SpectrumWindow* window);

private:
    QAction* openGraph_ = nullptr;
    QAction* openGraphMenu_ = nullptr;
    bool open_ = false;
};

}  // namespace vmx::gui
