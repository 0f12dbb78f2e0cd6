/*
 * Offers the measurement export as one action in the menu and tool bar, and carries it from the
 * click to the status line. The click opens a modal dialog preset from the user settings. The
 * dialog passes its options back through a callback, which asks for a destination, completes the
 * options and runs the export behind a wait window. The working nodes are collected again inside
 * that run, so the check made before the dialog only decides whether the dialog opens.
 */
#include "features/export/export_feature.h"

#include <QAction>
#include <QIcon>

#include "app/home.h"
#include "app/texts.h"
#include "features/export/export_dialog.h"
#include "features/export/export_rules.h"
#include "tree/selection_records.h"
#include "wait_window.h"

namespace vmx::gui {

ExportFeature::ExportFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    export_ = new QAction(this);
    export_->setObjectName(QStringLiteral("actExportExcel"));
    export_->setIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
    connect(export_, &QAction::triggered, this, &ExportFeature::ExportMeasurements);
    Retranslate();
}

void ExportFeature::Retranslate() {
    export_->setText(tr("Export measurements to Microsoft Excel"));
    // Reads back the text set just above, so the two calls must stay in this order.
    export_->setToolTip(export_->text());
}

void ExportFeature::Contribute(ShellBuilder& shell) {
    shell.Add(FileGroup::Export, export_);
    shell.AddToolButton(ToolPlace::Export, export_);
}

void ExportFeature::UpdateEnabling(const EnablingState& state) {
    export_->setEnabled(ComputeExportCommands(state).exportMeasurements);
}

void ExportFeature::ExportMeasurements() {
    // With no node to work on, the command ends silently before a dialog is shown.
    if (tree::WorkingNodes(workbench_.CurrentTree()).empty()) return;
    ExportDialog dialog([this](const xport::ExportOptions& options) { return Run(options); },
                        workbench_.DialogParent());
    xport::ExportOptions remembered;
    // The per-point choice alone is carried over from the settings; the other options start at
    // their defaults.
    remembered.perPoint = workbench_.UserSettings().ExportPerPoint();
    dialog.SetOptions(remembered);
    dialog.exec();
}

bool ExportFeature::Run(xport::ExportOptions options) {
    // Stored before a destination is asked for, so the choice is kept even when the user cancels
    // the next dialog.
    workbench_.UserSettings().SetExportPerPoint(options.perPoint);
    app::Prompter& asking = workbench_.Prompter();
    const std::filesystem::path start = app::Home::Dir();
    // CSV goes into a folder whatever perPoint says, the other formats only with perPoint set. For
    // example, Xlsx with perPoint off gets a file dialog starting at export.xlsx, and with
    // perPoint on a folder dialog.
    const bool intoFolder = options.format == xport::ExportFormat::Csv || options.perPoint;
    std::optional<std::filesystem::path> out;
    if (intoFolder) {
        out = asking.ChooseFolder("exportFolder", tr("Export into folder").toStdString(), start, true);
    } else {
        const bool workbook = options.format == xport::ExportFormat::Xlsx;
        out = asking.ChooseFile(tr("Export data").toStdString(), start / (workbook ? "export.xlsx" : "export.unv"),
                                workbook ? tr("Workbooks (*.xlsx)|*.xlsx").toStdString()
                                         : tr("Universal files (*.unv)|*.unv").toStdString(),
                                true);
    }
    if (!out) return false;
    options.out = *out;
    options.noiseReduction = workbench_.Settings().NoiseReduction;

    // The save dialog has asked about an existing file already.
    app::ForwardingPrompter prompter(asking, [this] { workbench_.Wait().HideWait(); });
    // For a folder no answer is preset, so a question about overwriting can still reach the user.
    if (!intoFolder) prompter.answers["xprOverwrite"] = app::Button::Yes;
    // Declared outside the lambda, which fills it by reference; it is read only once the outcome
    // is Done.
    xport::ExportResult result;
    const tree::PlantTree& tree = workbench_.CurrentTree();
    const Workbench::Outcome outcome = workbench_.Run({}, [&] {
        WaitWindow& wait = workbench_.Wait();
        wait.ShowWait(QString::fromStdString(app::Tr("xprForming")), 0,
                      WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::ProgressBar);
        // Hidden on every path, before a failure is shown.
        struct HideOnExit {
            WaitWindow& wait;
            ~HideOnExit() { wait.HideWait(); }
        } hide{wait};
        result = xport::ExportMeasurements(tree, tree::WorkingNodes(tree), options, prompter, wait);
    });
    if (outcome != Workbench::Outcome::Done) return false;
    // A cancelled run that ended as Done also reports its file count here, and then returns false.
    workbench_.SetStatus(tr("Exported: %n file(s)", nullptr, static_cast<int>(result.files.size())));
    return !result.cancelled;
}

}  // namespace vmx::gui
