#pragma once
// What shows the node the workbench chose (the page control on the right of the main window),
// as the workbench sees it: it asks for a node to be shown or cleared and reads back what is
// shown, without knowing the widgets.
#include <cstdint>

namespace vmx::records {
struct TNodeData;
}
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class NodeDisplay {
public:
    virtual ~NodeDisplay() = default;
    // Loads and shows a node (level and row ID of `ctx`); errors are passed on.
    virtual void Show(vmx::storage::TdmData& ctx, int level, std::int64_t id, bool readOnly) = 0;
    virtual void Clear() = 0;
    // Writes edits made on the pages since the node was shown.
    virtual void SavePendingEdits() = 0;
    virtual void ShowProperties() = 0;

    virtual bool HasShownNode() const = 0;
    virtual vmx::storage::TdmData* ShownContext() const = 0;
    virtual int ShownLevel() const = 0;
    virtual std::int64_t ShownId() const = 0;
    virtual const vmx::records::TNodeData* ShownRecord() const = 0;
    virtual bool SpectrumTabVisible() const = 0;
    // Draws the shown record's preview again (its own quantity, dB off).
    virtual void RedrawPreview() {}
    virtual bool DataTabVisible() const = 0;
};

}  // namespace vmx::gui
