#pragma once
// The report commands in the window: the tree's "Print", "Print data" of the selection, the
// spectrum catalogue, "Complex report" and the printer setup, made from the workbench's current tree.
#include <memory>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/report_input.h"
#include "shell/feature.h"

class QAction;

namespace vmx::gui {

class CurrentTreeMasks;

// The page settings of the settings file, as every report prints with them.
reports::ReportSettings CurrentReportSettings();

class ReportsFeature : public Feature {
    Q_OBJECT
public:
    explicit ReportsFeature(Workbench& workbench, QObject* parent = nullptr);
    ~ReportsFeature() override;

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    void PrintTree();
    void PrintData();
    void SpectrumCatalogue();
    void ComplexReport();

    // The report ids the selection's records can be printed with, in the order of the kinds.
    static std::vector<std::string> ReportsFor(const std::vector<const records::TNodeData*>& recs);

private:
    std::unique_ptr<CurrentTreeMasks> masks_;
    QAction* printTree_;
    QAction* printData_;
    QAction* catalogue_;
    QAction* complex_;
    QAction* printerSetup_;
};

}  // namespace vmx::gui
