/*
 * Passes each NodeDisplay call straight to one NodePages object and keeps no state of its own, so
 * the shown node, its context and its record are whatever the pages report at that moment.
 */
#pragma once
// The node pages as the workbench's display of the shown node.
#include "node_pages.h"
#include "shell/node_display.h"

namespace vmx::gui {

class PagesDisplay final : public NodeDisplay {
public:
    explicit PagesDisplay(NodePages& pages) : pages_(pages) {}
    void Show(vmx::storage::TdmData& ctx, int level, std::int64_t id, bool readOnly) override {
        pages_.ShowNode(ctx, level, id, readOnly);
    }
    void Clear() override { pages_.ClearViews(); }
    void SavePendingEdits() override { pages_.SavePendingEdits(); }
    void ShowProperties() override { pages_.ShowProperties(); }
    bool HasShownNode() const override { return pages_.HasShownNode(); }
    vmx::storage::TdmData* ShownContext() const override { return pages_.ShownContext(); }
    int ShownLevel() const override { return pages_.ShownLevel(); }
    std::int64_t ShownId() const override { return pages_.ShownId(); }
    const vmx::records::TNodeData* ShownRecord() const override { return pages_.ShownRecord(); }
    bool SpectrumTabVisible() const override { return pages_.SpectrumTabVisible(); }
    bool DataTabVisible() const override { return pages_.DataTabVisible(); }
    // NodeDisplay gives this call an empty body, so without the override a redraw request would be
    // dropped silently.
    void RedrawPreview() override { pages_.RedrawPreview(); }

private:
    // Held by reference and not owned: the pages must outlive this adapter.
    NodePages& pages_;
};

}  // namespace vmx::gui
