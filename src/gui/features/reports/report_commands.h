#pragma once
// The report commands of the main window: the tree's "Print", the measurement reports of the
// selection, the spectrum catalogue and "Complex report". The window hands over what they need
// through `ReportSources`, so the commands know nothing of the window.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "records/node_data.h"
#include "reports/report_input.h"

class QAction;
class QWidget;

namespace vmx::tree {
class PlantTree;
}

namespace vmx::gui {

struct ReportSources {
    std::function<const tree::PlantTree*()> tree;  // the tree shown, or null
    // The decoded records of the selection (checked nodes, else the selected node), open.
    std::function<std::vector<std::unique_ptr<records::TNodeData>>()> selectedRecords;
    // Parameter-list mask names and the catalogue's mask series; may be empty.
    records::MaskNames* masks = nullptr;
    reports::MaskSeriesSource maskSeries;
    // Expands the selected node with everything below it.
    std::function<void()> expandSelected;
};

// The page settings of the settings file, as every report prints with them.
reports::ReportSettings CurrentReportSettings();

class ReportCommands : public QObject {
    Q_OBJECT
public:
    ReportCommands(QWidget* window, ReportSources sources);

    QAction* printTree() const { return printTree_; }
    QAction* printData() const { return printData_; }
    QAction* catalogue() const { return catalogue_; }
    QAction* complexReport() const { return complex_; }
    QAction* printerSetup() const { return printerSetup_; }

    void PrintTree();
    void PrintData();
    void SpectrumCatalogue();
    void ComplexReport();

    // The report ids the selection's records can be printed with, in the order of the kinds.
    static std::vector<std::string> ReportsFor(const std::vector<const records::TNodeData*>& recs);

private:
    void Retranslate();
    reports::ReportSettings Settings() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* window_;
    ReportSources sources_;
    QAction* printTree_;
    QAction* printData_;
    QAction* catalogue_;
    QAction* complex_;
    QAction* printerSetup_;
};

}  // namespace vmx::gui
