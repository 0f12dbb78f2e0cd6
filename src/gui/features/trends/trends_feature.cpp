/*
 * Collects the spectra of the working nodes, puts them in order and shows them in a modal window
 * until the user closes it. ShowTrend does the loading under the workbench's Guard and hands the
 * records to RunWindow, which runs a local event loop. The open_ flag covers that time, so that
 * neither the action nor a direct call can start a second window.
 */
#include "features/trends/trends_feature.h"

#include <QAction>
#include <QEventLoop>

#include "app/texts.h"
#include "features/reports/reports_feature.h"
#include "features/trends/trends_rules.h"
#include "report_preview.h"
#include "reports/common.h"
#include "reports/registry.h"
#include "shell/tree_icons.h"
#include "stack_window.h"
#include "tree/selection_records.h"
#include "trends/stack.h"

namespace vmx::gui {

TrendsFeature::TrendsFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    showTrend_ = new QAction(this);
    showTrend_->setObjectName(QStringLiteral("actShowTrend"));
    showTrend_->setIcon(TreeIcons::Command(QStringLiteral("show_trend")));
    showTrend_->setEnabled(false);
    connect(showTrend_, &QAction::triggered, this, &TrendsFeature::ShowTrend);
}

void TrendsFeature::Contribute(ShellBuilder& shell) {
    shell.Add(ViewGroup::Data, showTrend_);
    shell.Add(TreeMenuGroup::Graphs, showTrend_);
    shell.AddToolButton(ToolPlace::ShowTrend, showTrend_);
}

void TrendsFeature::UpdateEnabling(const EnablingState& state) {
    // Enabling can be computed again while the window's event loop runs, so open_ is tested here
    // too.
    showTrend_->setEnabled(ComputeTrendCommands(state).showTrend && !open_);
}

void TrendsFeature::Retranslate() {
    showTrend_->setText(tr("Show trend"));
    showTrend_->setToolTip(tr("Show trend"));
    showTrend_->setStatusTip(tr("The checked FFT spectra stacked over time, with the limit-crossing forecast"));
}

void TrendsFeature::ShowTrend() {
    if (open_ || workbench_.Busy()) return;
    // Edits are posted first, so the records are loaded with them; if that fails, nothing opens.
    if (!workbench_.PostEdits()) return;
    std::vector<records::TNodeData> spectra;
    bool cancelled = false;
    const auto outcome = workbench_.Guard([&] {
        const tree::PlantTree& t = workbench_.CurrentTree();
        tree::RecordRules rules;
        rules.templates = false;
        // Only kinds that can be stacked are loaded; the other checked nodes are skipped without a
        // message.
        rules.kinds = [](int kind) { return trends::StackableKind(kind, false); };
        rules.noiseReduction = workbench_.Settings().NoiseReduction;
        tree::SelectionRecords loaded = tree::LoadSelectionRecords(t, tree::WorkingNodes(t), rules);
        for (auto& rec : loaded.records) spectra.push_back(std::move(*rec));
        // Leaves only the guarded body. The message for an empty list comes after the outcome
        // check, so a failed load is not reported as a lack of spectra.
        if (spectra.empty()) return;
        auto ordered = trends::OrderForStack(std::move(spectra), workbench_.Prompter());
        // No result means that the user cancelled the ordering, which ends the command silently.
        if (!ordered) cancelled = true;
        else spectra = std::move(*ordered);
    });
    if (outcome != Workbench::Outcome::Done || cancelled) return;
    if (spectra.empty()) {
        workbench_.Prompter().ShowInfo("strTrendNoSpectra", app::Tr("strTrendNoSpectra"));
        return;
    }
    RunWindow(std::move(spectra));
}

void TrendsFeature::RunWindow(std::vector<records::TNodeData> spectra) {
    QWidget* parent = workbench_.DialogParent();
    StackWindow window(std::move(spectra), parent);
    window.setWindowFlag(Qt::Window);
    window.setWindowModality(Qt::ApplicationModal);
    window.SetStackPrinter([parent, title = window.windowTitle().toStdString()](const reports::Picture& picture) {
        reports::Document doc = reports::NewDocument(title, CurrentReportSettings(), true);
        reports::Group group;
        group.blocks.emplace_back(picture);
        doc.groups.push_back(std::move(group));
        doc.printed = 1;
        ShowReport(std::move(doc), parent);
    });
    window.SetForecastPrinter([parent](const reports::Chart& chart) {
        reports::ReportInput in;
        in.settings = CurrentReportSettings();
        in.chart = chart;
        ShowReport(reports::FindReport("chart")->build(in), parent);
    });
    GuiSettings& layout = workbench_.UserSettings();
    const QString windowClass = window.WindowClass();
    const QByteArray geometry = layout.WindowGeometry(windowClass);
    if (!geometry.isEmpty()) window.restoreGeometry(geometry);
    window.RestoreLayout(layout.ToolbarState(windowClass));

    open_ = true;
    showTrend_->setEnabled(false);
    QEventLoop loop;
    connect(&window, &StackWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    emit windowOpened(&window);
    // A receiver of windowOpened may already have closed the window. The quit would then have come
    // before exec and been lost, and the loop would never end, hence the test.
    if (window.isVisible()) loop.exec();
    open_ = false;

    // The layout is read after closing but while the window object still exists.
    layout.SetToolbarState(windowClass, window.SaveLayout(), window.saveGeometry());
    layout.Sync();
    // Restores the action, which was disabled while the window was open.
    UpdateEnabling(workbench_.EnablingStateNow());
}

}  // namespace vmx::gui
