/*
 * Shows a record in a modal graph window, either the measurement on display or a blank spectrum
 * made up for a mask. OpenGraph and OpenBlankSpectrum each find the tree slot and point, post
 * pending edits, prepare a record and hand it to RunWindow. RunWindow builds the window's sources,
 * restores its layout, waits in a local event loop and then refreshes the point's picture and the
 * preview. Both entries refuse to start while open_ is set or the workbench is busy.
 */
#include "features/graphs/graphs_feature.h"

#include <QAction>
#include <QEventLoop>

#include "app/log.h"
#include "base/plant_levels.h"
#include "diagnostics/masks.h"
#include "features/graphs/graphs_rules.h"
#include "graphs/blank_record.h"
#include "records/kinds.h"
#include "mask_page.h"
#include "features/reports/reports_feature.h"
#include "report_preview.h"
#include "reports/registry.h"
#include "shell/node_display.h"
#include "shell/plant_tree_model.h"
#include "shell/tree_icons.h"
#include "spectrum_window.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"

namespace vmx::gui {

namespace {

// The tree whose database holds the shown node.
int SlotOf(const Workbench& workbench, const storage::TdmData* ctx) {
    // Matches by address: the context must be the very object that a tree holds.
    for (int s = 0; s < Workbench::kSlotCount; ++s)
        if (&workbench.Tree(static_cast<Workbench::Slot>(s)).Context() == ctx) return s;
    return -1;
}

}  // namespace

// The mask names, the record and the two callbacks are passed to the report by pointer or
// reference. They are valid only until this function returns, so the report has to be built here
// and not from a stored input.
reports::Document WindowChartReport(const records::TNodeData& rec, const reports::ShownChart& shown,
                                    const std::string& remark, storage::TdmData& ctx,
                                    const reports::ReportSettings& settings) {
    reports::ReportInput in;
    in.records = {&rec};
    in.settings = settings;
    diagnostics::DatabaseMaskNames masks(ctx);
    in.masks = &masks;
    in.shownChart = [&shown](const records::TNodeData&) { return std::optional<reports::ShownChart>(shown); };
    in.remark = [&remark](const records::TNodeData&) { return remark; };
    return reports::FindReport("chart")->build(in);
}

GraphsFeature::GraphsFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    openGraph_ = new QAction(this);
    openGraph_->setObjectName(QStringLiteral("actOpenGraph"));
    openGraph_->setIcon(TreeIcons::Command(QStringLiteral("open_graph")));
    openGraph_->setEnabled(false);
    openGraph_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(openGraph_, &QAction::triggered, this, &GraphsFeature::OpenGraph);
}

void GraphsFeature::Contribute(ShellBuilder& shell) {
    // The opener can be wired only when the shell has a mask tab; without one, the action alone is
    // contributed.
    if (MaskPage* masks = shell.MaskTab())
        masks->SetSpectrumMaskOpener([this](const BlankSpectrumRequest& request) { OpenBlankSpectrum(request); });
    shell.Add(ViewGroup::Data, openGraph_);
    shell.AddToolButton(ToolPlace::OpenGraph, openGraph_);
    shell.Add(TreeMenuGroup::Graphs, openGraph_);
}

void GraphsFeature::UpdateEnabling(const EnablingState& state) {
    // showSpectrum from the shared rules must hold and nothing may be busy, but an open window
    // overrides both and keeps the action off.
    openGraph_->setEnabled(ComputeGraphCommands(state).openGraph && !open_);
}

void GraphsFeature::Retranslate() {
    openGraph_->setText(tr("Open graph"));
    openGraph_->setToolTip(tr("Open graph"));
    openGraph_->setStatusTip(tr("Open the measurement in the graph window"));
}

void GraphsFeature::OpenGraph() {
    NodeDisplay* display = workbench_.Display();
    if (open_ || display == nullptr || workbench_.Busy()) return;
    const records::TNodeData* shown = display->ShownRecord();
    storage::TdmData* ctx = display->ShownContext();
    if (shown == nullptr || ctx == nullptr || display->ShownLevel() != kLevelMeasurement) return;
    const int slot = SlotOf(workbench_, ctx);
    // Without a slot no tree can be searched, so node and point stay null; the record can still be
    // shown, only without a point.
    tree::TreeNode* node = slot < 0 ? nullptr
                                    : workbench_.Tree(static_cast<Workbench::Slot>(slot)).Find(kLevelMeasurement,
                                                                                                 display->ShownId());
    tree::TreeNode* point = node != nullptr ? node->parent : nullptr;
    // When the edits are not posted, the window is not opened.
    if (!workbench_.PostEdits()) return;
    std::string remark;
    // The outcome is not needed: a remark that was not read is passed on empty.
    workbench_.Guard([&] { remark = storage::ReadDataRemark(*ctx, display->ShownId()); });
    RunWindow(*shown, *ctx, point, slot, std::move(remark));
}

void GraphsFeature::OpenBlankSpectrum(const BlankSpectrumRequest& request) {
    if (open_ || request.data == nullptr || workbench_.Busy()) return;
    storage::TdmData& ctx = *request.data;
    // The request brings its own database, so the slot is looked up from that and not from the
    // display.
    const int slot = SlotOf(workbench_, &ctx);
    tree::TreeNode* point =
        slot < 0 ? nullptr : workbench_.Tree(static_cast<Workbench::Slot>(slot)).Find(kLevelPoint, request.pointId);
    if (!workbench_.PostEdits()) return;
    records::TNodeData blank;
    bool attached = false;
    const auto outcome = workbench_.Guard([&] {
        // The window finds the point, its speed and its masks through the record's measurement.
        const auto measurements = storage::ReadChildRows(ctx, kLevelMeasurement, request.pointId);
        // Leaves attached false while the outcome can still be Done, which is how this case is
        // told from a failure further down.
        if (measurements.empty()) return;
        std::string name;
        // The blank spectrum is named after its mask, or after the point when maskId is 0. A name
        // that cannot be found is left empty.
        if (request.maskId != 0) name = storage::MaskName(ctx, request.maskId).value_or(std::string());
        else if (const auto row = storage::ReadNodeRow(ctx, kLevelPoint, request.pointId)) name = row->name;
        graphs::BlankSpectrumShape shape;
        shape.dataType = request.dataType;
        shape.mode = request.mode;
        shape.lines = static_cast<std::int32_t>(request.lines);
        shape.minFrq = static_cast<std::int32_t>(request.minFrq);
        shape.maxFrq = static_cast<std::int32_t>(request.maxFrq);
        // A stored FFT mask is shown on its own entries' frequencies: lines made from the limits
        // need not meet them (a mask of a spectrum starting at 0 Hz under a 2 Hz minimum).
        if (request.maskId != 0 && request.dataType == records::DataKindFft)
            if (const auto entries = diagnostics::LoadSpectrumMask(ctx, request.maskId))
                for (const auto& e : *entries) shape.frequencies.push_back(e.frequency);
        blank = graphs::BlankSpectrum(shape, name);
        // Borrows the id of the first measurement, so lookups by record id lead to this point
        // although the blank itself is not stored.
        blank.Id = static_cast<std::int32_t>(measurements.front().id);
        // The full tree path needs a node; when the point is in no open tree, the plain name takes
        // its place.
        blank.Path = point != nullptr ? Workbench::PathOf(point).toStdString() : name;
        attached = true;
    });
    // A failure stops here, so the message below is shown only when the rows were read and there
    // were none.
    if (outcome != Workbench::Outcome::Done) return;
    if (!attached) {
        workbench_.Prompter().ShowInfo(
            "guiMaskNoMeasurement",
            tr("The point has no measurements. A spectrum mask is shown on a blank spectrum attached to the "
               "point's first measurement: place or add a measurement on the point first.")
                .toStdString());
        return;
    }
    // A blank spectrum has no stored remark, so the text is empty.
    RunWindow(blank, ctx, point, slot, std::string());
}

void GraphsFeature::RunWindow(const records::TNodeData& rec, storage::TdmData& ctx, tree::TreeNode* point, int slot,
                               std::string remark) {
    // Kept to compare after the wait. It can be null here, since OpenBlankSpectrum does not test
    // for a display.
    NodeDisplay* display = workbench_.Display();
    GraphSources sources;
    sources.data = &ctx;
    sources.pointId = point != nullptr ? point->id : 0;
    sources.prompter = &workbench_.Prompter();
    sources.write = workbench_.Writer();
    sources.settings = &workbench_.Settings();
    QWidget* parent = workbench_.DialogParent();
    // ctx is captured by reference, which holds because the window, and with it this callback,
    // ends before RunWindow returns.
    sources.printChart = [parent, &ctx](const records::TNodeData& printed, const reports::ShownChart& shown,
                                        const std::string& text) {
        ShowReport(WindowChartReport(printed, shown, text, ctx, CurrentReportSettings()), parent);
    };
    sources.remark = std::move(remark);

    SpectrumWindow window(std::move(sources), parent);
    window.setWindowFlag(Qt::Window);
    window.setWindowModality(Qt::ApplicationModal);
    GuiSettings& layout = workbench_.UserSettings();
    const QString windowClass = window.WindowClass();
    // A record the window does not accept returns before open_ is set, so nothing has to be
    // undone.
    if (!window.SetRecord(rec)) return;
    const QByteArray geometry = layout.WindowGeometry(windowClass);
    if (!geometry.isEmpty()) window.restoreGeometry(geometry);
    window.RestoreLayout(layout.ToolbarState(windowClass));
    window.SetStatusLineShown(layout.StatusLineShown(windowClass));

    // Set before the event loop starts, because events handled there can call UpdateEnabling or
    // either entry again.
    open_ = true;
    openGraph_->setEnabled(false);
    QEventLoop loop;
    connect(&window, &SpectrumWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    emit windowOpened(&window);
    // The loop is skipped if a windowOpened slot has closed the window already: a quit sent before
    // exec has no effect, and the wait would not end.
    if (window.isVisible()) loop.exec();
    open_ = false;

    // Layout and geometry are stored under the window class, the same key they were restored from
    // above.
    layout.SetToolbarState(windowClass, window.SaveLayout(), window.saveGeometry());
    layout.SetStatusLineShown(windowClass, window.StatusLineShown());
    layout.Sync();

    // The window may have linked or unlinked masks, and the preview shows the record again.
    workbench_.Guard([&] {
        // Both are needed: the point to set the state on, and the slot to find the model that
        // repaints it.
        if (point != nullptr && slot >= 0) {
            point->state = PointStateAfterGraph(!storage::PointMasks(ctx, point->id).empty());
            workbench_.Model(static_cast<Workbench::Slot>(slot))->RefreshLooks();
        }
        // Redraws only if the display from before the wait is still the current one.
        if (display != nullptr && workbench_.Display() == display) display->RedrawPreview();
    });
    // Brings the action back after the direct setEnabled(false), now that open_ is false.
    UpdateEnabling(workbench_.EnablingStateNow());
}

}  // namespace vmx::gui
