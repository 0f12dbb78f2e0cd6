/*
 * Runs the report commands of a window that supplies its data through callbacks. An action calls
 * its method, which fetches the tree or the selected records from sources_, fills a ReportInput
 * with them and the current settings, builds the document and passes it to ShowReport. Records are
 * owned by the local vector of each command and only borrowed by the input, so that vector has to
 * live until the report is built. A callback that is not set makes its command do nothing.
 */
#include "report_commands.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <set>

#include "app/settings.h"
#include "base/plant_levels.h"
#include "catalogue_dialog.h"
#include "records/kinds.h"
#include "report_preview.h"
#include "reports/registry.h"
#include "reports/small_reports.h"

namespace vmx::gui {
namespace {

// Borrowed pointers in the same order, valid only while recs keeps its elements.
std::vector<const records::TNodeData*> Pointers(const std::vector<std::unique_ptr<records::TNodeData>>& recs) {
    std::vector<const records::TNodeData*> out;
    for (const auto& r : recs) out.push_back(r.get());
    return out;
}

// Lets the user pick one or more reports; empty when cancelled.
std::vector<std::string> ChooseReports(const std::vector<std::string>& ids, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Print"));
    auto* list = new QListWidget(&dialog);
    for (const std::string& id : ids) {
        auto* item = new QListWidgetItem(QString::fromStdString(reports::FindReport(id)->Name()), list);
        // The name shown is for reading only; the id stored beside it is what comes back, so the
        // choice does not depend on the language.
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
    // Cancel gives the same empty list as OK with nothing checked, and the caller prints nothing
    // in either case.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) chosen.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
    return chosen;
}

}  // namespace

// The window is the parent and so deletes this object and, through it, the actions.
ReportCommands::ReportCommands(QWidget* window, ReportSources sources)
    : QObject(window), window_(window), sources_(std::move(sources)) {
    printTree_ = new QAction(this);
    printData_ = new QAction(this);
    catalogue_ = new QAction(this);
    complex_ = new QAction(this);
    printerSetup_ = new QAction(this);
    printTree_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(printerSetup_, &QAction::triggered, this, [this] { ShowPrinterSetup(window_); });
    connect(printTree_, &QAction::triggered, this, &ReportCommands::PrintTree);
    connect(printData_, &QAction::triggered, this, &ReportCommands::PrintData);
    connect(catalogue_, &QAction::triggered, this, &ReportCommands::SpectrumCatalogue);
    connect(complex_, &QAction::triggered, this, &ReportCommands::ComplexReport);
    // The language change is delivered to widgets, which this object is not, so it watches the
    // window's events instead.
    window_->installEventFilter(this);
    Retranslate();
}

bool ReportCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::LanguageChange) Retranslate();
    // The base class returns false, so the event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void ReportCommands::Retranslate() {
    printTree_->setText(tr("Print"));
    printData_->setText(tr("Print data"));
    catalogue_->setText(tr("Spectrum catalogue"));
    complex_->setText(tr("Complex report"));
    printerSetup_->setText(tr("Printer setup..."));
}

reports::ReportSettings ReportCommands::Settings() const { return CurrentReportSettings(); }

// Loads the settings anew on each call, so a report started after a change prints with the new
// values.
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

std::vector<std::string> ReportCommands::ReportsFor(const std::vector<const records::TNodeData*>& recs) {
    // A set, so that ten records of one kind ask for its report once; it also puts the kinds in
    // ascending order.
    std::set<int> kinds;
    for (const records::TNodeData* r : recs)
        if (r->Level == kLevelMeasurement && !r->IsTemplate) kinds.insert(r->DataKind);
    std::vector<std::string> ids;
    for (int kind : kinds)
        for (const char* id : {"balancing", "alignment"})
            if (reports::FindReport(id)->Accepts(kind)) ids.emplace_back(id);
    return ids;
}

void ReportCommands::PrintTree() {
    // The callback is tested before the call because calling an empty std::function throws; the
    // tree it returns may be null as well.
    const tree::PlantTree* t = sources_.tree ? sources_.tree() : nullptr;
    if (t == nullptr) return;
    reports::ReportInput in;
    in.settings = Settings();
    in.tree = reports::TreeRowsOf(*t, false);
    ShowReport(reports::BuildTreeReport(in), window_);
}

void ReportCommands::PrintData() {
    if (!sources_.selectedRecords) return;
    const auto recs = sources_.selectedRecords();
    const auto pointers = Pointers(recs);
    std::vector<std::string> ids = ReportsFor(pointers);
    if (ids.empty()) return;
    // With a single report there is nothing to choose, and it is shown without asking.
    if (ids.size() > 1) ids = ChooseReports(ids, window_);
    reports::ReportInput in;
    in.records = pointers;
    in.masks = sources_.masks;
    in.settings = Settings();
    for (const std::string& id : ids) ShowReport(reports::FindReport(id)->build(in), window_);
}

void ReportCommands::SpectrumCatalogue() {
    if (!sources_.selectedRecords) return;
    const auto recs = sources_.selectedRecords();
    std::set<int> kinds;
    const reports::ReportKind* catalogue = reports::FindReport("catalogue");
    for (const auto& r : recs)
        if (!r->IsTemplate && catalogue->Accepts(r->DataKind)) kinds.insert(r->DataKind);
    // Without a printable kind the dialog would have an empty list, so it is not opened.
    if (kinds.empty()) return;
    CatalogueDialog dialog(kinds, window_);
    reports::ReportSettings settings = Settings();
    // Default options, with the orientation taken from the program's settings, where 1 stands for
    // landscape.
    dialog.SetOptions({}, settings.paperOrientation == 1);
    if (dialog.exec() != QDialog::Accepted) return;
    reports::ReportInput in;
    // All selected records go in, also those of kinds the user unchecked; the checked kinds travel
    // separately in in.catalogue.
    in.records = Pointers(recs);
    in.masks = sources_.masks;
    in.maskSeries = sources_.maskSeries;
    in.catalogue = dialog.Options();
    // Overrides the orientation in the local copy only: this catalogue prints with it, and the
    // program's settings are not written.
    settings.paperOrientation = dialog.Landscape() ? 1 : 0;
    in.settings = settings;
    ShowReport(catalogue->build(in), window_);
}

void ReportCommands::ComplexReport() {
    if (sources_.expandSelected) sources_.expandSelected();
}

}  // namespace vmx::gui
