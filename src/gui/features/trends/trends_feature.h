#pragma once
// "Show trend": the FFT spectra of the checked nodes (else the selected one) in the spectrum
// stack window, modal, sorted by date when the user wants; its forecast prints through the chart
// report.
#include <vector>

#include "records/node_data.h"
#include "shell/feature.h"

namespace vmx::gui {

class StackWindow;

class TrendsFeature : public Feature {
    Q_OBJECT
public:
    explicit TrendsFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Opens the stack on the working set's spectra and returns once it is closed.
    void ShowTrend();

signals:
    // The window is up (tests drive it from here).
    void windowOpened(vmx::gui::StackWindow* window);

private:
    void RunWindow(std::vector<records::TNodeData> spectra);

    QAction* showTrend_ = nullptr;
    bool open_ = false;
};

}  // namespace vmx::gui
