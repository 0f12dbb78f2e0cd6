/*
 * Shows the node held in the shared page state as a read-only list of parameter names and values,
 * with the remarks handed in joined into one text below. Nothing updates by itself: Refresh
 * rebuilds both parts from scratch, so it has to be called again after the node or its remarks
 * change.
 */
#include "properties_tab.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include "base/display_format.h"
#include "base/error.h"
#include "base/plant_levels.h"
#include "diagnostics/masks.h"
#include "node_pages.h"
#include "page_context.h"
#include "page_rules.h"
#include "record_table_model.h"
#include "records/parameter_list.h"
#include "render/qt_text.h"

namespace vmx::gui {

using namespace vmx::records;

PropertiesTab::PropertiesTab(const PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabProperties);
    auto* split = new QSplitter(Qt::Vertical, this);
    properties_ = new RecordTableModel(this);
    grid_ = MakeGrid(split, "grdProperties");
    grid_->setModel(properties_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    remark_ = new QPlainTextEdit(split);
    remark_->setObjectName("mmPropertiesRemark");
    remark_->setReadOnly(true);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
}

void PropertiesTab::Refresh(const std::vector<vmx::storage::Remark>& remarks) {
    ParameterRows rows;
    if (page_.shown) {
        // Needs a database context, so page_.ctx must be set whenever shown is true.
        diagnostics::DatabaseMaskNames masks(*page_.ctx);
        try {
            // Mask names are asked for only at measurement level; other nodes get their list
            // without them.
            rows = BuildParameterRows(&page_.rec, page_.level == kLevelMeasurement ? &masks : nullptr);
        } catch (const Error&) {
            // If the list with masks fails with an Error, it is built again without them, so the
            // other parameters still appear. An Error from this second call is passed on to the
            // caller.
            rows = BuildParameterRows(&page_.rec, nullptr);
        }
    } else {
        rows = BuildParameterRows(nullptr, nullptr);
    }
    RecordTable table;
    table.AddColumn("REM", NodePages::tr("Parameter").toStdString());
    table.AddColumn("Data", NodePages::tr("Value").toStdString());
    // Cells are addressed by the fixed column names "REM" and "Data"; only the captions are
    // translated, so the language does not affect the filling.
    for (const auto& [name, value] : rows) {
        const std::size_t r = table.AddRow();
        table.Set(r, "REM", name);
        table.Set(r, "Data", value);
    }
    properties_->SetTable(std::move(table));
    // Measured after the new table is set, so the width fits the new names; the last column takes
    // what is left.
    grid_->resizeColumnToContents(0);

    QStringList lines;
    // A dated remark gives its date, two spaces and the text; one without a date gives the text
    // alone.
    for (const auto& r : remarks) lines << (r.date ? Q(base::ShownDate(*r.date)) + "  " : QString()) + Q(r.text);
    remark_->setPlainText(lines.join('\n'));
}

}  // namespace vmx::gui
