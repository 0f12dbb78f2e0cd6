#include "features/reports/reports_feature.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>
#include <set>

#include "app/settings.h"
#include "base/plant_levels.h"
#include "catalogue_dialog.h"
#include "diagnostics/masks.h"
#include "report_preview.h"
#include "reports/mask_series.h"
#include "reports/registry.h"
#include "reports/small_reports.h"
#include "tree/checking.h"
#include "tree/selection_records.h"

namespace vmx::gui {

// Masks are read from the database of the tree the report is made from.
class CurrentTreeMasks final : public records::MaskNames {
public:
    explicit CurrentTreeMasks(Workbench& workbench) : workbench_(workbench) {}
    records::PointMasks MasksOf(const records::TNodeData& rec) override {
        return diagnostics::DatabaseMaskNames(workbench_.CurrentTree().Context()).MasksOf(rec);
    }

private:
    Workbench& workbench_;
};

namespace {

// Lets the user pick one or more reports; empty when cancelled.
std::vector<std::string> ChooseReports(const std::vector<std::string>& ids, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Print"));
    auto* list = new QListWidget(&dialog);
    for (const std::string& id : ids) {
        auto* item = new QListWidgetItem(QString::fromStdString(reports::FindReport(id)->Name()), list);
        item->setData(Qt::UserRole, QString::fromStdString(id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) chosen.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
    return chosen;
}

}  // namespace

reports::ReportSettings CurrentReportSettings() {
    app::ProgramSettings s;
    s.Load();
    reports::ReportSettings r;
    r.printParameters = s.PrintParametersPage;
    r.logoFile = s.LogoFilename;
    r.paperOrientation = s.PaperOrientation;
    r.printMethod = s.PrintMethod;
    return r;
}

ReportsFeature::ReportsFeature(Workbench& workbench, QObject* parent)
    : Feature(workbench, parent), masks_(std::make_unique<CurrentTreeMasks>(workbench)) {
    printTree_ = new QAction(this);
    printData_ = new QAction(this);
    catalogue_ = new QAction(this);
    complex_ = new QAction(this);
    printerSetup_ = new QAction(this);
    printTree_->setObjectName(QStringLiteral("actPrint"));
    printData_->setObjectName(QStringLiteral("actPrintData"));
    catalogue_->setObjectName(QStringLiteral("actSpectrumCatalogue"));
    complex_->setObjectName(QStringLiteral("actComplexReport"));
    printerSetup_->setObjectName(QStringLiteral("actPrinterSetup"));
    printTree_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(printerSetup_, &QAction::triggered, this, [this] { ShowPrinterSetup(workbench_.DialogParent()); });
    connect(printTree_, &QAction::triggered, this, &ReportsFeature::PrintTree);
    connect(printData_, &QAction::triggered, this, &ReportsFeature::PrintData);
    connect(catalogue_, &QAction::triggered, this, &ReportsFeature::SpectrumCatalogue);
    connect(complex_, &QAction::triggered, this, &ReportsFeature::ComplexReport);
    Retranslate();
}

ReportsFeature::~ReportsFeature() = default;

void ReportsFeature::Retranslate() {
    printTree_->setText(tr("Print"));
    printData_->setText(tr("Print data"));
    catalogue_->setText(tr("Spectrum catalogue"));
    complex_->setText(tr("Complex report"));
    printerSetup_->setText(tr("Printer setup..."));
}

void ReportsFeature::Contribute(ShellBuilder& shell) {
    for (QAction* a : {printTree_, printData_, catalogue_, complex_, printerSetup_}) shell.Add(FileGroup::Print, a);
    for (QAction* a : {printTree_, catalogue_, complex_}) shell.Add(TreeMenuGroup::Print, a);
    workbench_.Commands().Register(CommandId::PrinterSetup, printerSetup_);
}

void ReportsFeature::UpdateEnabling(const EnablingState& state) {
    const bool print = ComputeCommandStates(state).print && !state.busy;
    for (QAction* a : {printTree_, printData_, catalogue_, complex_}) a->setEnabled(print);
    printData_->setEnabled(print && state.hasSelection);
}

std::vector<std::string> ReportsFeature::ReportsFor(const std::vector<const records::TNodeData*>& recs) {
    std::set<int> kinds;
    for (const records::TNodeData* r : recs)
        if (r->Level == kLevelMeasurement && !r->IsTemplate) kinds.insert(r->DataKind);
    std::vector<std::string> ids;
    for (int kind : kinds)
        for (const char* id : {"balancing", "alignment"})
            if (reports::FindReport(id)->Accepts(kind)) ids.emplace_back(id);
    return ids;
}

void ReportsFeature::PrintTree() {
    ShowReport(
        [this] {
            reports::ReportInput in;
            in.settings = CurrentReportSettings();
            in.tree = reports::TreeRowsOf(workbench_.CurrentTree(), false);
            return reports::BuildTreeReport(in);
        },
        workbench_.DialogParent());
}

void ReportsFeature::PrintData() {
    const tree::PlantTree& t = workbench_.CurrentTree();
    tree::RecordRules rules;
    rules.templates = false;
    rules.noiseReduction = workbench_.Settings().NoiseReduction;
    const tree::SelectionRecords recs = tree::LoadSelectionRecords(t, tree::WorkingNodes(t), rules);
    const auto pointers = recs.Pointers();
    std::vector<std::string> ids = ReportsFor(pointers);
    if (ids.empty()) return;
    if (ids.size() > 1) ids = ChooseReports(ids, workbench_.DialogParent());
    reports::ReportInput in;
    in.records = pointers;
    in.masks = masks_.get();
    in.settings = CurrentReportSettings();
    for (const std::string& id : ids) ShowReport(reports::FindReport(id)->build(in), workbench_.DialogParent());
}

void ReportsFeature::SpectrumCatalogue() {
    const reports::ReportKind* catalogue = reports::FindReport("catalogue");
    const tree::PlantTree& t = workbench_.CurrentTree();
    tree::RecordRules rules;
    rules.templates = false;
    rules.kinds = [catalogue](int kind) { return catalogue->Accepts(kind); };
    rules.noiseReduction = workbench_.Settings().NoiseReduction;
    const tree::SelectionRecords recs = tree::LoadSelectionRecords(t, tree::WorkingNodes(t), rules);
    std::set<int> kinds;
    for (const auto& r : recs.records) kinds.insert(r->DataKind);
    if (kinds.empty()) {
        workbench_.Prompter().ShowInfo(
            "guiCatalogueNothing",
            tr("The selected nodes hold no spectra, time signals or octave spectra: the catalogue has nothing to print.")
                .toStdString());
        return;
    }
    CatalogueDialog dialog(kinds, workbench_.DialogParent());
    reports::ReportSettings settings = CurrentReportSettings();
    dialog.SetOptions({}, settings.paperOrientation == 1);
    if (dialog.exec() != QDialog::Accepted) return;
    reports::ReportInput in;
    in.records = recs.Pointers();
    in.masks = masks_.get();
    in.maskSeries = [this](const records::TNodeData& rec, bool dB, bool linear) {
        return reports::DatabaseMaskSeries(workbench_.CurrentTree().Context())(rec, dB, linear);
    };
    in.catalogue = dialog.Options();
    settings.paperOrientation = dialog.Landscape() ? 1 : 0;
    in.settings = settings;
    ShowReport([&] { return catalogue->build(in); }, workbench_.DialogParent());
}

void ReportsFeature::ComplexReport() {
    tree::TreeNode* node = workbench_.CurrentTree().Selected();
    if (node == nullptr) return;
    tree::Expand(workbench_.CurrentTree(), node);
}

}  // namespace vmx::gui
