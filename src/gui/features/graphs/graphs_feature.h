#pragma once
// "Open graph": the shown measurement in the spectrum and signal window, modal; and the point's
// "Mask" tab's spectrum masks over a blank spectrum in the same window. Afterwards the point's
// state picture follows its mask links and the preview is drawn again.
#include <cstdint>
#include <string>

#include "reports/document.h"
#include "reports/report_input.h"
#include "shell/feature.h"

namespace vmx::records {
struct TNodeData;
}
namespace vmx::storage {
class TdmData;
}
namespace vmx::tree {
struct TreeNode;
}

namespace vmx::gui {

class SpectrumWindow;
struct BlankSpectrumRequest;

// The chart report of a graph window's record as the window shows it, its parameter list with the
// point's masks read from `ctx`.
reports::Document WindowChartReport(const records::TNodeData& rec, const reports::ShownChart& shown,
                                    const std::string& remark, storage::TdmData& ctx,
                                    const reports::ReportSettings& settings = {});

class GraphsFeature : public Feature {
    Q_OBJECT
public:
    explicit GraphsFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Opens the window on the shown record and returns once it is closed.
    void OpenGraph();
    // A blank spectrum of the request's shape, attached to the point's first measurement, with the
    // point's spectrum mask; returns once the window is closed. A point without measurements has
    // nothing to attach it to: the user is told so.
    void OpenBlankSpectrum(const BlankSpectrumRequest& request);

signals:
    // The window is up (tests drive it from here).
    void windowOpened(vmx::gui::SpectrumWindow* window);

private:
    // The window on `rec` of `ctx` until it is closed; then the point's picture and the preview.
    void RunWindow(const vmx::records::TNodeData& rec, vmx::storage::TdmData& ctx, vmx::tree::TreeNode* point,
                   int slot, std::string remark);

    QAction* openGraph_ = nullptr;
    QAction* openGraphMenu_ = nullptr;
    bool open_ = false;
};

}  // namespace vmx::gui
