/*
 * Turns the print commands of the main window into reports on the current tree. A command loads
 * the working nodes' records with SelectionRecords, wraps them with Input, asks for options where
 * the report has them, and hands a build function to Show, which builds the document and displays
 * it or says why it is empty. The tree report and the catalogue go to ShowReport directly, and the
 * summary has a dialog of its own. Inputs hold plain pointers into the loaded records and into
 * masks_, so each command keeps its records in a local until its report is done.
 */
#include "features/reports/reports_feature.h"

#include <QAction>
#include <QDialog>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "app/log.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "base/plant_levels.h"
#include "catalogue_dialog.h"
#include "report_options_dialog.h"
#include "summary_dialog.h"
#include "diagnostics/masks.h"
#include "report_preview.h"
#include "records/kinds.h"
#include "reports/charfreq_report.h"
#include "reports/common.h"
#include "reports/mask_series.h"
#include "reports/measurement_reports.h"
#include "storage/diagnostics_rows.h"
#include "reports/registry.h"
#include "reports/small_reports.h"
#include "tree/checking.h"
#include "tree/selection_records.h"

namespace vmx::gui {

// Masks are read from the database of the tree the report is made from.
class CurrentTreeMasks final : public records::MaskNames {
public:
    // Keeps a reference, so the workbench must outlive this object.
    explicit CurrentTreeMasks(Workbench& workbench) : workbench_(workbench) {}
    records::PointMasks MasksOf(const records::TNodeData& rec) override {
        // The current tree is looked up for each record, not once at construction. One object can
        // therefore serve the feature for its whole life: after the user changes to another tree,
        // the next call reads that tree's database.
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
        // The id is read back below in place of the name, which changes with the language.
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
    // Nothing chosen and cancelled look alike to the caller: both give an empty list and no
    // report.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) chosen.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
    return chosen;
}

// "Print period" of the bearing defects report, from the first to the last day of the records;
// nullopt when cancelled.
std::optional<std::pair<double, double>> AskPeriod(const std::vector<const records::TNodeData*>& recs, QWidget* parent) {
    // Day zero of the dates in the records, which count days with the time of day as a fraction:
    // 45000.75 is 15 March 2023 at 18:00.
    const QDate epoch(1899, 12, 30);
    double first = 0, last = 0;
    bool any = false;
    for (const records::TNodeData* r : recs)
        if (r->DataKind == records::DataKindBearing) {
            // The flag marks the first bearing record, whose date has to replace the initial 0;
            // otherwise min would always keep 0. With 45010.2 and then 45003.9, first goes from
            // 45010.2 to 45003.9 while last stays at 45010.2.
            first = any ? std::min(first, r->CreationDate) : r->CreationDate;
            last = any ? std::max(last, r->CreationDate) : r->CreationDate;
            any = true;
        }
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Bearings defects"));
    auto* from = new QDateEdit(epoch.addDays(static_cast<qint64>(std::floor(first))), &dialog);
    // floor drops the time, as the fields hold whole days. On return the last day gets one day
    // added and 1e-9 taken off: day 45000 in both fields gives 45000 to just under 45001, so a
    // record of 18:00 is inside and one of the next midnight is not.
    auto* to = new QDateEdit(epoch.addDays(static_cast<qint64>(std::floor(last))), &dialog);
    for (QDateEdit* e : {from, to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QObject::tr("Print period"), from);
    layout->addRow(QString(), to);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Both days whole: from the start of the first to the end of the last.
    return std::pair{static_cast<double>(epoch.daysTo(from->date())), static_cast<double>(epoch.daysTo(to->date()) + 1) - 1e-9};
}

}  // namespace

// Reads the settings afresh each time rather than holding a copy that a later change would make
// stale.
reports::ReportSettings CurrentReportSettings() {
    app::ProgramSettings s;
    s.Load();
    return reports::ReportSettingsOf(s);
}

ReportsFeature::ReportsFeature(Workbench& workbench, QObject* parent)
    : Feature(workbench, parent), masks_(std::make_unique<CurrentTreeMasks>(workbench)) {
    printTree_ = new QAction(this);
    printData_ = new QAction(this);
    printLevels_ = new QAction(this);
    printFrequencies_ = new QAction(this);
    printFrequenciesShort_ = new QAction(this);
    summary_ = new QAction(this);
    catalogue_ = new QAction(this);
    complex_ = new QAction(this);
    printerSetup_ = new QAction(this);
    printTree_->setObjectName(QStringLiteral("actPrint"));
    printData_->setObjectName(QStringLiteral("actPrintData"));
    printLevels_->setObjectName(QStringLiteral("actPrintLevels"));
    printFrequencies_->setObjectName(QStringLiteral("actPrintFrequencies"));
    printFrequenciesShort_->setObjectName(QStringLiteral("actPrintFrequenciesShort"));
    summary_->setObjectName(QStringLiteral("actSummaryReport"));
    catalogue_->setObjectName(QStringLiteral("actSpectrumCatalogue"));
    complex_->setObjectName(QStringLiteral("actComplexReport"));
    printerSetup_->setObjectName(QStringLiteral("actPrinterSetup"));
    printTree_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(printerSetup_, &QAction::triggered, this, [this] { ShowPrinterSetup(workbench_.DialogParent()); });
    connect(printTree_, &QAction::triggered, this, &ReportsFeature::PrintTree);
    connect(printData_, &QAction::triggered, this, &ReportsFeature::PrintData);
    connect(printLevels_, &QAction::triggered, this, &ReportsFeature::PrintLevels);
    // Connected through lambdas because PrintFrequencies takes a bool: a direct connection would
    // pass it the action's checked state, and both actions would ask for the same report.
    connect(printFrequencies_, &QAction::triggered, this, [this] { PrintFrequencies(false); });
    connect(printFrequenciesShort_, &QAction::triggered, this, [this] { PrintFrequencies(true); });
    connect(summary_, &QAction::triggered, this, &ReportsFeature::SummaryReport);
    connect(catalogue_, &QAction::triggered, this, &ReportsFeature::SpectrumCatalogue);
    connect(complex_, &QAction::triggered, this, &ReportsFeature::ComplexReport);
    // Gives the actions their first texts, so they are readable before any change of language.
    Retranslate();
}

// Defined here because destroying the unique_ptr in masks_ needs the complete type
// CurrentTreeMasks, which this source file defines.
ReportsFeature::~ReportsFeature() = default;

void ReportsFeature::Retranslate() {
    printTree_->setText(tr("Print"));
    printData_->setText(tr("Print data"));
    printLevels_->setText(tr("Print general vibration level"));
    printFrequencies_->setText(tr("Print FFT spectrum characteristic frequencies"));
    printFrequenciesShort_->setText(tr("Print FFT spectrum characteristic frequencies (short)"));
    summary_->setText(tr("Summary report"));
    catalogue_->setText(tr("Spectrum catalogue"));
    complex_->setText(tr("Complex report"));
    printerSetup_->setText(tr("Printer setup..."));
}

void ReportsFeature::Contribute(ShellBuilder& shell) {
    // The general level report is not in this list; it is offered in the tree's menu alone, in the
    // loop below.
    for (QAction* a : {printTree_, printData_, printFrequencies_, printFrequenciesShort_, summary_, catalogue_, complex_,
                       printerSetup_})
        shell.Add(FileGroup::Print, a);
    for (QAction* a : {printTree_, printLevels_, catalogue_, complex_}) shell.Add(TreeMenuGroup::Print, a);
    workbench_.Commands().Register(CommandId::PrinterSetup, printerSetup_);
}

void ReportsFeature::UpdateEnabling(const EnablingState& state) {
    const CommandStates c = ComputeCommandStates(state);
    // A running operation closes the print commands whatever the rules in ComputeCommandStates
    // say.
    const bool print = c.print && !state.busy;
    for (QAction* a : {printTree_, printData_, catalogue_, complex_}) a->setEnabled(print);
    // Narrows what the loop above has just set: printing data needs a selection, while the tree,
    // the catalogue and "Complex report" do not ask for one here. The order matters, as the later
    // call wins.
    printData_->setEnabled(print && state.hasSelection);
    for (QAction* a : {printLevels_, summary_}) a->setEnabled(print && state.hasSelection);
    for (QAction* a : {printFrequencies_, printFrequenciesShort_}) a->setEnabled(c.printFrequencies && !state.busy);
}

ReportsFeature::PrintChoice ReportsFeature::ReportsFor(const std::vector<const records::TNodeData*>& recs) {
    // Each kind is taken once, in ascending order, however many records have it. Tachometer and
    // temperature readings are left out before the lookup, so they are not listed among the kinds
    // without a report either.
    std::set<int> kinds;
    for (const records::TNodeData* r : recs)
        if (r->Level == kLevelMeasurement && !r->IsTemplate && r->DataKind != records::DataKindTacho &&
            r->DataKind != records::DataKindThermo)
            kinds.insert(r->DataKind);
    PrintChoice out;
    for (int kind : kinds) {
        // A kind leads to its report's id or, failing that, to its readable name, which PrintData
        // puts into the status line.
        if (const reports::ReportKind* report = reports::ReportOfKind(kind)) out.ids.emplace_back(report->id);
        else out.without.push_back(records::KindName(kind));
    }
    return out;
}

void ReportsFeature::PrintTree() {
    // Bypasses Show and its test for an empty document, since this report is made from the tree's
    // rows and not from records.
    ShowReport(
        [this] {
            reports::ReportInput in;
            in.settings = CurrentReportSettings();
            in.tree = reports::TreeRowsOf(workbench_.CurrentTree(), false);
            return reports::BuildTreeReport(in);
        },
        workbench_.DialogParent());
}

// The records returned own the data that Input points into. A caller must hold the result in a
// variable for as long as the input is used; passing it on as a temporary would leave dangling
// pointers.
tree::SelectionRecords ReportsFeature::SelectionRecords(const std::function<bool(int)>& accepts) const {
    const tree::PlantTree& t = workbench_.CurrentTree();
    tree::RecordRules rules;
    // Templates are shut out for every report that loads its records here.
    rules.templates = false;
    rules.kinds = accepts;
    rules.noiseReduction = workbench_.Settings().NoiseReduction;
    return tree::LoadSelectionRecords(t, tree::WorkingNodes(t), rules);
}

// Nothing is copied out of the records: the input borrows them, the mask names and the tree's
// database, so it is meant for the command at hand and must not be stored.
reports::ReportInput ReportsFeature::Input(const tree::SelectionRecords& recs) {
    reports::ReportInput in;
    in.records = recs.Pointers();
    in.masks = masks_.get();
    in.settings = CurrentReportSettings();
    in.data = &workbench_.CurrentTree().Context();
    in.estimationCriterion = workbench_.Settings().EstimationCriterion;
    return in;
}

void ReportsFeature::Show(const std::function<reports::Document()>& build) {
    // Building is done inside the guard along with showing, as reading masks and records from the
    // database happens during the build.
    workbench_.Guard([&] {
        reports::Document doc = build();
        // A document with nothing printed would open an empty preview, so the reason goes to the
        // status line instead. When several records were skipped, only the first pair is quoted,
        // its two texts filling %1 and %2.
        if (doc.printed == 0) {
            workbench_.SetStatus(doc.skipped.empty()
                                     ? tr("Nothing to print: the selection holds no record of this report.")
                                     : tr("Nothing to print: %1 - %2.")
                                           .arg(QString::fromStdString(doc.skipped.front().first),
                                                QString::fromStdString(doc.skipped.front().second)));
            return;
        }
        ShowReport(std::move(doc), workbench_.DialogParent());
    });
}

void ReportsFeature::PrintData() {
    const tree::SelectionRecords recs = SelectionRecords();
    const PrintChoice choice = ReportsFor(recs.Pointers());
    std::vector<std::string> ids = choice.ids;
    if (ids.empty()) {
        // Say why nothing comes of the command rather than do nothing.
        QStringList kinds;
        for (const std::string& k : choice.without) kinds << QString::fromStdString(k);
        // Two different reasons: no names means that no suitable measurement was selected at all,
        // while names mean that there were some but no report covers their kinds.
        workbench_.SetStatus(kinds.isEmpty() ? tr("The selection holds no measurement to print.")
                                             : tr("There is no report of %1.").arg(kinds.join(QStringLiteral(", "))));
        return;
    }
    // A single report is not asked about. A cancelled choice empties ids, so the loop below has
    // nothing to do.
    if (ids.size() > 1) ids = ChooseReports(ids, workbench_.DialogParent());
    // One input serves all the chosen reports; the loop adds to it the options of each report,
    // which have a member of their own and so do not disturb one another.
    reports::ReportInput in = Input(recs);
    for (const std::string& id : ids) {
        const reports::ReportKind* report = reports::FindReport(id);
        const QString title = QString::fromStdString(report->Name());
        using Dialog = ReportOptionsDialog;
        std::optional<reports::MeasurementOptions> options;
        // The pages offered depend on the report: spectra have no page layout, octave spectra have
        // all three pages, and the "apfc" report has the data format only. Cancelling any of these
        // dialogs ends the whole command: with "fft" and "octave" chosen, a cancel at the second
        // leaves the first report shown and starts no further one.
        if (id == "fft") {
            if (!(options = AskReportOptions(reports::kFormFft, title, Dialog::DataFormat | Dialog::Average,
                                             workbench_.DialogParent())))
                return;
            in.fftOptions = *options;
        } else if (id == "octave") {
            if (!(options = AskReportOptions(reports::kFormOctave, title,
                                             Dialog::PageLayout | Dialog::DataFormat | Dialog::Average,
                                             workbench_.DialogParent())))
                return;
            in.octaveOptions = *options;
        } else if (id == "apfc") {
            if (!(options = AskReportOptions(reports::kFormApfc, title, Dialog::DataFormat, workbench_.DialogParent())))
                return;
            in.apfcOptions = *options;
        } else if (id == "bearings") {
            // Only this report is limited by date; the dialog proposes the span of the bearing
            // records in the selection.
            const auto period = AskPeriod(in.records, workbench_.DialogParent());
            if (!period) return;
            in.period = *period;
        }
        Show([&] { return report->build(in); });
    }
}

void ReportsFeature::PrintLevels() {
    const tree::SelectionRecords recs = SelectionRecords();
    const reports::ReportInput in = Input(recs);
    // Goes straight to the report, as the level list has no options to ask for.
    Show([&] { return reports::BuildLevelListReport(in); });
}

void ReportsFeature::PrintFrequencies(bool brief) {
    // Other kinds are refused while loading, so the two builders below are given FFT records only.
    const tree::SelectionRecords recs =
        SelectionRecords([](int kind) { return kind == records::DataKindFft; });
    const reports::ReportInput in = Input(recs);
    // Set before the build begins; if nothing can be printed, Show replaces it with the reason.
    workbench_.SetStatus(tr("Preparing report ..."));
    Show([&] { return brief ? reports::BuildCharFreqBriefReport(in) : reports::BuildCharFreqReport(in); });
}

void ReportsFeature::SummaryReport() {
    // The points of the selection with their measurements; bearing and FFT records are followed,
    // tachometer readings give a point without settings its speed.
    const tree::SelectionRecords recs = SelectionRecords([](int kind) {
        return kind == records::DataKindFft || kind == records::DataKindBearing || kind == records::DataKindTacho;
    });
    storage::TdmData& data = workbench_.CurrentTree().Context();
    std::vector<SummaryDialog::Point> points;
    workbench_.Guard([&] {
        // Maps a point's id to its position in points, so that records are grouped by point in the
        // order in which the points are first met. Records of points 7, 9 and 7 give two entries:
        // the first holds records one and three, the second holds record two.
        std::map<std::int64_t, std::size_t> index;
        for (const auto& rec : recs.records) {
            const auto point = storage::MeasurementPointId(data, rec->Id);
            // A record that belongs to no point cannot be placed in the summary and is passed
            // over.
            if (!point) continue;
            // emplace leaves an existing entry alone and returns it, so it->second is the right
            // position for a new point and for a known one. The size is taken before push_back and
            // is therefore the index of the entry about to be added.
            auto [it, added] = index.emplace(*point, points.size());
            // The point is labelled with the path above the measurement, or with the measurement's
            // own path where that is empty.
            if (added) points.push_back({*point, rec->ParentPath.empty() ? rec->Path : rec->ParentPath, {}});
            points[it->second].measurements.push_back(rec.get());
        }
    });
    if (points.empty()) {
        workbench_.SetStatus(tr("The selection holds no FFT spectrum or bearing measurement of a point."));
        return;
    }
    // The points are moved in, but their measurements are still pointers into recs, which is
    // declared earlier and so outlives the dialog.
    SummaryDialog dialog(data, workbench_.Prompter(), workbench_.Writer(), std::move(points), workbench_.DialogParent());
    dialog.exec();
}

void ReportsFeature::SpectrumCatalogue() {
    const reports::ReportKind* catalogue = reports::FindReport("catalogue");
    const tree::PlantTree& t = workbench_.CurrentTree();
    tree::RecordRules rules;
    rules.templates = false;
    // The report itself decides which kinds are loaded, so the dialog cannot offer one that the
    // catalogue would not accept.
    rules.kinds = [catalogue](int kind) { return catalogue->Accepts(kind); };
    rules.noiseReduction = workbench_.Settings().NoiseReduction;
    const tree::SelectionRecords recs = tree::LoadSelectionRecords(t, tree::WorkingNodes(t), rules);
    std::set<int> kinds;
    for (const auto& r : recs.records) kinds.insert(r->DataKind);
    // Said in a message of its own, since the command is enabled even without a selection.
    if (kinds.empty()) {
        workbench_.Prompter().ShowInfo(
            "guiCatalogueNothing",
            tr("The selected nodes hold no spectra, time signals or octave spectra: the catalogue has nothing to print.")
                .toStdString());
        return;
    }
    CatalogueDialog dialog(kinds, workbench_.DialogParent());
    reports::ReportSettings settings = CurrentReportSettings();
    // The page layout is kept between catalogues, as the measurement reports keep theirs.
    app::SettingsStore store;
    reports::MeasurementOptions page = reports::LoadMeasurementOptions(store, reports::kFormCatalogue);
    // Until an orientation has been stored for the catalogue, the one from the program's settings
    // is used; afterwards the stored one wins.
    if (!store.Has(reports::kReportSettingsSection, std::string(reports::kFormCatalogue) + "Orientation"))
        page.orientation = settings.paperOrientation;
    // SetOptions also writes the default number of columns, so the stored page layout has to be
    // applied after it.
    dialog.SetOptions({}, page.orientation == 1);
    dialog.SetPageLayout(page.orientation == 1, page.columns);
    if (dialog.exec() != QDialog::Accepted) return;
    // Only orientation and columns are changed; the other members go back to the store as they
    // were loaded.
    page.orientation = dialog.Landscape() ? 1 : 0;
    page.columns = dialog.Options().columns;
    reports::StoreMeasurementOptions(store, reports::kFormCatalogue, page);
    // Losing the layout is no reason not to print, so a failed save is logged and the catalogue
    // goes on.
    if (!store.Save()) app::Log("The catalogue's page layout could not be kept in " + store.File().string());
    reports::ReportInput in;
    in.records = recs.Pointers();
    in.masks = masks_.get();
    // Takes the database from the tree that is current when a chart asks for its masks, in the
    // same way as CurrentTreeMasks does.
    in.maskSeries = [this](const records::TNodeData& rec, bool dB, bool linear) {
        return reports::DatabaseMaskSeries(workbench_.CurrentTree().Context())(rec, dB, linear);
    };
    in.catalogue = dialog.Options();
    // Applies to this catalogue alone: settings is a local copy, and the program's own orientation
    // stays as it was.
    settings.paperOrientation = dialog.Landscape() ? 1 : 0;
    in.settings = settings;
    ShowReport([&] { return catalogue->build(in); }, workbench_.DialogParent());
}

void ReportsFeature::ComplexReport() {
    tree::TreeNode* node = workbench_.CurrentTree().Selected();
    // With no node selected there is nothing to expand, and the command ends without a message.
    if (node == nullptr) return;
    tree::Expand(workbench_.CurrentTree(), node);
}

}  // namespace vmx::gui
