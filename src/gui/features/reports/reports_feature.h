#pragma once
// The report commands in the window: the tree's "Print", "Print data" of the selection (each
// kind to its report), the general vibration levels, the characteristic frequencies, the summary
// report, the spectrum catalogue, "Complex report" and the printer setup, made from the
// workbench's current tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/report_input.h"
#include "shell/feature.h"
#include "tree/selection_records.h"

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
    void PrintLevels();
    void PrintFrequencies(bool brief);
    void SummaryReport();
    void SpectrumCatalogue();
    void ComplexReport();

    // The report ids the selection's records can be printed with, in the order of the kinds, and
    // the names of the kinds that have none (instrument readings of speed and temperature aside).
    struct PrintChoice {
        std::vector<std::string> ids;
        std::vector<std::string> without;
    };
    static PrintChoice ReportsFor(const std::vector<const records::TNodeData*>& recs);

private:
    // The selection's records (no templates) of the kinds `accepts` takes (every kind when empty).
    tree::SelectionRecords SelectionRecords(const std::function<bool(int)>& accepts = {}) const;
    // Builds and shows a report, or says in the status bar why there is none.
    void Show(const std::function<reports::Document()>& build);
    // The input every report of the selection shares.
    reports::ReportInput Input(const tree::SelectionRecords& recs);
    std::unique_ptr<CurrentTreeMasks> masks_;
    QAction* printTree_;
    QAction* printData_;
    QAction* printLevels_;
    QAction* printFrequencies_;
    QAction* printFrequenciesShort_;
    QAction* summary_;
    QAction* catalogue_;
    QAction* complex_;
    QAction* printerSetup_;
};

}  // namespace vmx::gui
