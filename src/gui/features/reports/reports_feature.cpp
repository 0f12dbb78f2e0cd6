#include "features/reports/reports_feature.h"

#include <QAction>

#include "base/plant_levels.h"
#include "diagnostics/masks.h"
#include "records/decoding.h"
#include "report_commands.h"
#include "reports/mask_series.h"
#include "storage/measurement_store.h"
#include "tree/checking.h"

namespace vmx::gui {

class CurrentTreeMasks final : public records::MaskNames {
public:
    explicit CurrentTreeMasks(Workbench& workbench) : workbench_(workbench) {}
    records::PointMasks MasksOf(const records::TNodeData& rec) override {
        return diagnostics::DatabaseMaskNames(workbench_.CurrentTree().Context()).MasksOf(rec);
    }

private:
    Workbench& workbench_;
};

ReportsFeature::ReportsFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {}

ReportsFeature::~ReportsFeature() = default;

void ReportsFeature::Contribute(ShellBuilder& shell) {
    ReportSources sources;
    sources.tree = [this]() -> const tree::PlantTree* { return &workbench_.CurrentTree(); };
    sources.selectedRecords = [this] {
        std::vector<std::unique_ptr<records::TNodeData>> out;
        tree::PlantTree& t = workbench_.CurrentTree();
        const auto set = tree::BuildWorkingSet(t);
        for (const tree::TreeNode* n : set[static_cast<std::size_t>(kLevelMeasurement)]) {
            auto rec = std::make_unique<records::TNodeData>();
            rec->Level = kLevelMeasurement;
            if (!storage::LoadNodeForDisplay(t.Context(), kLevelMeasurement, n->id, *rec)) continue;
            records::DecodeRecord(*rec, workbench_.Settings().NoiseReduction);
            rec->Loaded = rec.get();
            out.push_back(std::move(rec));
        }
        return out;
    };
    // Masks are read from the database of the tree the report is made from.
    masks_ = std::make_unique<CurrentTreeMasks>(workbench_);
    sources.masks = masks_.get();
    sources.maskSeries = [this](const records::TNodeData& rec, bool dB, bool linear) {
        return reports::DatabaseMaskSeries(workbench_.CurrentTree().Context())(rec, dB, linear);
    };
    sources.expandSelected = [this] {
        tree::TreeNode* node = workbench_.CurrentTree().Selected();
        if (node == nullptr) return;
        tree::Expand(workbench_.CurrentTree(), node);
    };
    commands_ = new ReportCommands(workbench_.DialogParent(), std::move(sources));
    commands_->printTree()->setObjectName(QStringLiteral("actPrint"));
    commands_->printData()->setObjectName(QStringLiteral("actPrintData"));
    commands_->catalogue()->setObjectName(QStringLiteral("actSpectrumCatalogue"));
    commands_->complexReport()->setObjectName(QStringLiteral("actComplexReport"));
    commands_->printerSetup()->setObjectName(QStringLiteral("actPrinterSetup"));

    for (QAction* a : {commands_->printTree(), commands_->printData(), commands_->catalogue(), commands_->complexReport(),
                       commands_->printerSetup()})
        shell.Add(FileGroup::Print, a);
    for (QAction* a : {commands_->printTree(), commands_->catalogue(), commands_->complexReport()})
        shell.Add(TreeMenuGroup::Print, a);
    workbench_.Commands().Register(CommandId::PrinterSetup, commands_->printerSetup());
}

void ReportsFeature::UpdateEnabling(const EnablingState& state) {
    if (commands_ == nullptr) return;
    const bool print = ComputeCommandStates(state).print && !state.busy;
    for (QAction* a : {commands_->printTree(), commands_->printData(), commands_->catalogue(), commands_->complexReport()})
        a->setEnabled(print);
    commands_->printData()->setEnabled(print && state.hasSelection);
}

}  // namespace vmx::gui
