#pragma once
// The node the pages show and what they reach the rest of the program through, shared by the
// tabs: NodePages owns it and fills it when a node is shown; each tab reads what it needs.
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>

#include "database_writer.h"
#include "records/node_data.h"

class QTableView;
class QToolButton;
class QWidget;

namespace vmx::app {
class Prompter;
struct ProgramSettings;
}  // namespace vmx::app
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class NodePages;
class WaitWindow;

struct PageContext {
    explicit PageContext(NodePages& pages) : pages(pages) {}

    NodePages& pages;  // where status texts go
    WaitWindow* wait = nullptr;
    vmx::app::Prompter* prompter = nullptr;
    DatabaseWriter writer;
    const vmx::app::ProgramSettings* settings = nullptr;
    std::filesystem::path iniFile;

    // The shown node.
    vmx::storage::TdmData* ctx = nullptr;
    bool shown = false;
    int level = 0;
    std::int64_t id = 0;
    bool readOnly = false;
    vmx::records::TNodeData rec;
    std::string dataRemark;

    // The settings file holding the tab memory and the summary heights.
    std::filesystem::path Ini() const;
    bool NoiseReduction() const;
    bool ThreeLineValues() const;
    bool IsMeasurement() const;
    bool IsTemplate() const { return IsMeasurement() && rec.IsTemplate; }
    // A measurement that is decoded and shown in tables and charts (templates are not).
    bool IsDecoded() const { return IsMeasurement() && !rec.IsTemplate; }
    // Through the writer handed in, else the boundary over the prompter.
    bool Write(const WriteBody& body) const;
    // Into the wait window while it shows, and to the pages' statusText.
    void Status(const QString& text) const;
    // "<what> [<kind>]...".
    QString KindStatus(const QString& what) const;
};

// A grid of the pages: whole rows selected, two-level captions grouped.
QTableView* MakeGrid(QWidget* parent, const char* name);
QToolButton* MakeButton(QWidget* parent, const char* name);

}  // namespace vmx::gui
