#pragma once
// The page control on the right of the main window: what the selected node holds, tab by tab
// ("Picture", "Data", "Spectrum", "Parameters" of a template, "Properties", "Mask" and "Node resourse"
// of a point, "Attributes"). The rules behind it (tab memory keys, which tab opens, which grids
// show) are the plain functions of page_rules.h.
#include <QString>
#include <QTabWidget>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database_writer.h"
#include "records/attributes.h"
#include "records/node_data.h"
#include "storage/measurement_store.h"

class QTableView;

namespace vmx::app {
class Prompter;
struct ProgramSettings;
}  // namespace vmx::app
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class WaitWindow;
class PreviewChart;
class MaskPage;
class PictureTab;
class DataTab;
class SpectrumTab;
class PropertiesTab;
class AttributesTab;
class NodeResourceTab;
class TemplateParamsTab;
struct PageContext;

class NodePages : public QTabWidget {
    Q_OBJECT
public:
    explicit NodePages(QWidget* parent = nullptr);
    ~NodePages() override;

    // Collaborators; all optional. Without a wait window the status goes to statusText only;
    // without a prompter questions are answered Yes; without settings the defaults apply.
    void SetWaitWindow(WaitWindow* wait);
    void SetPrompter(vmx::app::Prompter* prompter);
    // How the pages write what the user changes (default: the boundary over the prompter).
    void SetWriter(DatabaseWriter writer);
    void SetSettings(const vmx::app::ProgramSettings* settings);
    // The settings file holding sections `Tabs` and `SummaryHeight` (default: the program home's).
    void SetSettingsFile(const std::filesystem::path& iniFile);

    // Shows the node (level 0..4, row ID) of `ctx`: saves the pending edits of the node shown
    // before and remembers its tab, clears the views, loads the node and fills the pages.
    // `readOnly` makes the remark and attribute editors read-only. A silent cancel or an error
    // while loading leaves the views cleared (and is passed on).
    void ShowNode(vmx::storage::TdmData& ctx, int level, std::int64_t id, bool readOnly);
    // Hides the filter panel and the summary grid, empties the grids, the picture area and the
    // preview chart, hides the measurement tabs and forgets the shown record. Pending remark edits
    // are written first.
    void ClearViews();
    // Writes the remark list and the attribute list when they changed since shown. False when a
    // change could not be written (read-only database, node gone).
    bool SavePendingEdits();
    // Stores the active tab under the shown node's `Tabs` key (non-template nodes only).
    void RememberActiveTab();

    // The record of the shown node; nullptr when nothing is shown.
    const vmx::records::TNodeData* ShownRecord() const;
    bool HasShownNode() const;
    int ShownLevel() const;
    std::int64_t ShownId() const;
    vmx::storage::TdmData* ShownContext() const;

    // For the enabling pass of the main window.
    bool SpectrumTabVisible() const;
    bool DataTabVisible() const;

    // Tabs by their stored names (kTab... of page_rules.h); false when the tab is hidden or unknown.
    bool ActivateTab(const QString& name);
    QString ActiveTabName() const;
    bool TabVisible(const QString& name) const;
    // "Properties": refreshes the properties frame and activates its tab.
    void ShowProperties();

    // Draws the shown record on the preview again: its own quantity, dB off, three-line values
    // as the settings say now.
    void RedrawPreview();
    // The preview chart's zoom (menu items of the main window).
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();

    // The area of the "Picture" tab where the node's picture goes.
    QWidget* PictureArea() const;

    // Remarks of the shown node ("Picture" tab).
    const std::vector<vmx::storage::Remark>& Remarks() const;
    void InsertRemark();                          // a row dated today, after the current one
    bool SetRemarkText(int row, const QString& text);
    void EditRemark(int row);                     // "Changing a memo"
    bool DeleteRemark(int row);                   // asks "Are you sure ...?"

    // Attributes of the shown node (not for measurements); written back after each change.
    const std::vector<vmx::records::AttributeEntry>& Attributes() const;
    std::vector<int> MissingAttributeNumbers() const;
    bool AddAttribute(int number, int row);       // after `row` (-1: at the end)
    bool InsertAttribute(int number, int row);    // before `row` (-1: at the top)
    bool DeleteAttribute(int row);
    bool SetAttributeValue(int row, const QString& value);  // at most 250 characters kept

    // Widgets, for the main window's menus and for tests.
    QTableView* ValueGrid() const;
    QTableView* SummaryGrid() const;
    QTableView* RemarkGrid() const;
    QTableView* AttributeGrid() const;
    QTableView* PropertiesGrid() const;
    PreviewChart* Preview() const;
    // The "Mask" tab of a point.
    MaskPage* Masks() const;
    // The "Node resourse" tab of a point.
    NodeResourceTab* Resource() const { return resourceTab_; }

signals:
    void statusText(const QString& text);
    // After ShowNode and ClearViews: the tabs or the shown record changed.
    void viewsChanged();
    // The alarm worked out for the shown measurement (bearing condition, mask check); the tree's
    // state picture and the stored row follow it.
    void measurementAlarm(qint64 measurementId, int alarm);
    // A point's masks changed on the "Mask" tab: whether it has any left.
    void pointMasksChanged(qint64 pointId, bool hasMask);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void ClearWidgets();
    void ShowMeasurement();
    // The tab just opened fills what it shows on demand.
    void PageChanged();
    void SetTabShown(QWidget* tab, bool visible);
    int TabIndex(const QString& name) const;
    // The shown node's key in the tab memory.
    std::string TabKey() const;

    std::unique_ptr<PageContext> page_;
    PictureTab* picture_ = nullptr;
    DataTab* data_ = nullptr;
    SpectrumTab* spectrum_ = nullptr;
    TemplateParamsTab* parametersTab_ = nullptr;
    PropertiesTab* properties_ = nullptr;
    MaskPage* maskTab_ = nullptr;
    NodeResourceTab* resourceTab_ = nullptr;
    AttributesTab* attributes_ = nullptr;
};

}  // namespace vmx::gui
