/*
 * Opens the measurement shown in the main window in a modal graph window and blocks until that
 * window closes. OpenGraph finds the tree and point behind the shown record, fills a GraphSources
 * with what the window needs, and restores the saved layout before showing it. A local event loop
 * then waits for the closed signal. Afterwards the layout is saved, and the point's picture and
 * the preview are refreshed. The open_ flag spans the wait, so neither a second call nor an
 * enabling update can start another window meanwhile.
 */
#include "features/graphs/graphs_commands.h"

#include <QAction>
#include <QEventLoop>

#include "app/log.h"
#include "base/plant_levels.h"
#include "features/graphs/graphs_rules.h"
#include "report_commands.h"
#include "report_preview.h"
#include "reports/registry.h"
#include "shell/node_display.h"
#include "shell/plant_tree_model.h"
#include "shell/tree_icons.h"
#include "spectrum_window.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"

namespace vmx::gui {

namespace {

// The tree whose database holds the shown node.
int SlotOf(const Workbench& workbench, const storage::TdmData* ctx) {
    // Trees are told apart by the address of their database context, not by its contents.
    for (int s = 0; s < Workbench::kSlotCount; ++s)
        if (&workbench.Tree(static_cast<Workbench::Slot>(s)).Context() == ctx) return s;
    // No tree owns the context: the caller then goes on without a node or point.
    return -1;
}

// Builds the "chart" report for this one record. The input holds a pointer and references to the
// arguments, so it must not outlive this call.
void PrintChart(QWidget* parent, const records::TNodeData& rec, const reports::ShownChart& shown,
                const std::string& remark) {
    reports::ReportInput in;
    in.records = {&rec};
    in.settings = CurrentReportSettings();
    in.shownChart = [&shown](const records::TNodeData&) { return std::optional<reports::ShownChart>(shown); };
    in.remark = [&remark](const records::TNodeData&) { return remark; };
    ShowReport(reports::FindReport("chart")->build(in), parent);
}

}  // namespace

GraphsCommands::GraphsCommands(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    openGraph_ = new QAction(this);
    openGraph_->setObjectName(QStringLiteral("actOpenGraph"));
    openGraph_->setIcon(TreeIcons::Command(QStringLiteral("open_graph")));
    openGraph_->setEnabled(false);
    connect(openGraph_, &QAction::triggered, this, &GraphsCommands::OpenGraph);
}

void GraphsCommands::Contribute(ShellBuilder& shell) {
    shell.Add(MenuId::View, 57, openGraph_);
    shell.AddToolButton(85, openGraph_);
    shell.AddSeparator(MenuId::TreeContext, 990);
    shell.Add(MenuId::TreeContext, 995, openGraph_);
}

void GraphsCommands::UpdateEnabling(const EnablingState& state) {
    // The open_ test keeps the action disabled when the shell updates enabling while the window is
    // up.
    openGraph_->setEnabled(ComputeGraphCommands(state).openGraph && !open_);
}

void GraphsCommands::Retranslate() {
    openGraph_->setText(tr("Open graph"));
    openGraph_->setToolTip(tr("Open graph"));
    openGraph_->setStatusTip(tr("Open the measurement in the graph window"));
}

void GraphsCommands::OpenGraph() {
    NodeDisplay* display = workbench_.Display();
    if (open_ || display == nullptr || workbench_.Busy()) return;
    const records::TNodeData* shown = display->ShownRecord();
    storage::TdmData* ctx = display->ShownContext();
    // Other tree levels may be shown as well; the graph window opens on measurements only.
    if (shown == nullptr || ctx == nullptr || display->ShownLevel() != kLevelMeasurement) return;
    const int slot = SlotOf(workbench_, ctx);
    tree::TreeNode* node = slot < 0 ? nullptr
                                    : workbench_.Tree(static_cast<Workbench::Slot>(slot)).Find(kLevelMeasurement,
                                                                                                 display->ShownId());
    tree::TreeNode* point = node != nullptr ? node->parent : nullptr;
    workbench_.PostEdits();

    GraphSources sources;
    sources.data = ctx;
    // 0 stands for a point that was not found in any tree.
    sources.pointId = point != nullptr ? point->id : 0;
    sources.prompter = &workbench_.Prompter();
    sources.settings = &workbench_.Settings();
    QWidget* parent = workbench_.DialogParent();
    // The parent is captured by value because the callback is called later, from the window.
    sources.printChart = [parent](const records::TNodeData& rec, const reports::ShownChart& shown,
                                  const std::string& remark) { PrintChart(parent, rec, shown, remark); };
    // The window opens whatever Guard returns; if nothing was read, the remark stays empty.
    workbench_.Guard([&] { sources.remark = storage::ReadDataRemark(*ctx, display->ShownId()); });

    SpectrumWindow window(std::move(sources), parent);
    window.setWindowFlag(Qt::Window);
    window.setWindowModality(Qt::ApplicationModal);
    GuiSettings& layout = workbench_.UserSettings();
    const QString windowClass = window.WindowClass();
    // A refused record ends here, before open_ is set and before any layout is saved.
    if (!window.SetRecord(*shown)) return;
    const QByteArray geometry = layout.WindowGeometry(windowClass);
    // With no geometry stored for this window class, the window keeps its default size and place.
    if (!geometry.isEmpty()) window.restoreGeometry(geometry);
    window.RestoreLayout(layout.ToolbarState(windowClass));
    window.SetStatusLineShown(layout.StatusLineShown(windowClass));

    open_ = true;
    openGraph_->setEnabled(false);
    QEventLoop loop;
    connect(&window, &SpectrumWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    emit windowOpened(&window);
    // A slot of windowOpened may already have closed the window. Its quit would have come before
    // exec and been lost, and the loop would then never end.
    if (window.isVisible()) loop.exec();
    open_ = false;

    // The window is closed but still alive on the stack, so its layout can be read here.
    layout.SetToolbarState(windowClass, window.SaveLayout(), window.saveGeometry());
    layout.SetStatusLineShown(windowClass, window.StatusLineShown());
    layout.Sync();

    // The window may have linked or unlinked masks, and the preview shows the record again.
    workbench_.Guard([&] {
        if (point != nullptr && slot >= 0) {
            // The links are read from the database again instead of tracking what the window
            // changed.
            point->state = PointStateAfterGraph(!storage::PointMasks(*ctx, point->id).empty());
            workbench_.Model(static_cast<Workbench::Slot>(slot))->RefreshLooks();
        }
        // The display may have been replaced during the wait; the preview is redrawn only if it is
        // still the same one.
        if (workbench_.Display() == display) display->RedrawPreview();
    });
    // Needed after open_ is cleared, since the action was disabled by hand above.
    UpdateEnabling(workbench_.EnablingStateNow());
}

}  // namespace vmx::gui
