/*
 * Presents the decoded measurement of the shared page context as a value grid and a summary grid.
 * Clear resets the tab, ShowMeasurement sets the texts and the filter panel, and Fill builds both
 * tables once, with filled_ as the mark. Clear therefore has to come before another measurement is
 * shown, or Fill returns without doing anything. The level filter hides rows of the finished value
 * table and does not rebuild it, while alignment edits go through the page's writer to storage.
 */
#include "data_tab.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "base/display_format.h"
#include "node_pages.h"
#include "page_context.h"
#include "page_rules.h"
#include "record_table_model.h"
#include "records/alignment_tables.h"
#include "records/decoding.h"
#include "records/flatness.h"
#include "records/kinds.h"
#include "render/qt_text.h"
#include "storage/measurement_store.h"
#include "wait_window.h"

namespace vmx::gui {

using namespace vmx::records;

DataTab::DataTab(PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabData);

    filterPanel_ = new QWidget(this);
    filterPanel_->setObjectName("pnlFilter");
    filterLabel_ = new QLabel(filterPanel_);
    filterBy_ = new QComboBox(filterPanel_);
    filterBy_->setObjectName("cbFilterBy");
    // The blank entry carries -1 for no quantity chosen; the rules read this item data, not the
    // captions.
    filterBy_->addItem(QString(), -1);
    filterBy_->addItem("A", QuantityA);
    filterBy_->addItem("V", QuantityV);
    filterBy_->addItem("S", QuantityS);
    filterValue_ = new QDoubleSpinBox(filterPanel_);
    filterValue_->setObjectName("edFilterValue");
    filterValue_->setRange(0, 200);
    filterValue_->setDecimals(1);
    filterValue_->setSuffix(" dB");
    setFilter_ = MakeButton(filterPanel_, "btnSetFilter");
    setFilter_->setCheckable(true);
    setFilter_->setAutoRaise(false);
    auto* filterLayout = new QHBoxLayout(filterPanel_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(filterLabel_);
    filterLayout->addWidget(filterBy_);
    filterLayout->addWidget(filterValue_);
    filterLayout->addWidget(setFilter_);
    filterLayout->addStretch();

    dataInfo_ = new QLabel(this);
    dataInfo_->setObjectName("lblDataInfo");
    QFont bold = dataInfo_->font();
    bold.setBold(true);
    dataInfo_->setFont(bold);

    dataSplitter_ = new QSplitter(Qt::Vertical, this);
    dataSplitter_->setChildrenCollapsible(false);
    summaryPanel_ = new QWidget(dataSplitter_);
    summary_ = new RecordTableModel(this);
    summaryGrid_ = MakeGrid(summaryPanel_, "grdSummary");
    summaryGrid_->setModel(summary_);
    summaryGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryGrid_->verticalHeader()->hide();
    summaryComment_ = new QLabel(summaryPanel_);
    summaryComment_->setObjectName("lblSummaryComment");
    auto* summaryLayout = new QVBoxLayout(summaryPanel_);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->addWidget(summaryGrid_, 1);
    summaryLayout->addWidget(summaryComment_);
    values_ = new RecordTableModel(this);
    valueGrid_ = MakeGrid(dataSplitter_, "grdValues");
    valueGrid_->setModel(values_);
    // Only the cells the model marks editable (alignment tolerances) open an editor.
    valueGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    // The summary becomes pane 0 and the values pane 1. LayOutSummary and SaveSummaryHeight count
    // on this order, and the stretch factor gives extra height to the values.
    dataSplitter_->addWidget(summaryPanel_);
    dataSplitter_->addWidget(valueGrid_);
    dataSplitter_->setStretchFactor(1, 1);

    dataComment_ = new QLabel(this);
    dataComment_->setObjectName("lblDataComment");
    dataComment_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filterPanel_);
    layout->addWidget(dataInfo_);
    layout->addWidget(dataSplitter_, 1);
    layout->addWidget(dataComment_);

    // Changing the quantity or the level only updates the button; the rows stay as they are until
    // the button is clicked.
    connect(filterBy_, &QComboBox::currentIndexChanged, this, [this] { UpdateFilterControls(); });
    connect(filterValue_, &QDoubleSpinBox::valueChanged, this, [this] { UpdateFilterControls(); });
    // Qt sends clicked for the user's click but not for setChecked, so the reset in Clear does not
    // run this handler.
    connect(setFilter_, &QToolButton::clicked, this, [this](bool on) {
        filterOn_ = on;
        ApplyValueFilter();
        UpdateFilterControls();
    });
    // Qt sends splitterMoved when the handle is moved, not for setSizes, so a height computed by
    // LayOutSummary is not stored as if the user had chosen it.
    connect(dataSplitter_, &QSplitter::splitterMoved, this, [this] { SaveSummaryHeight(); });
}

void DataTab::Clear() {
    filterPanel_->hide();
    summaryPanel_->hide();
    summaryComment_->hide();
    values_->Clear();
    summary_->Clear();
    // The filter carries the maximum of the measurement it was made for, so it must go together
    // with the tables.
    values_->SetRowFilter({});
    filterOn_ = false;
    setFilter_->setChecked(false);
    filled_ = false;
    dataComment_->clear();
    dataInfo_->setText(InfoText());
    UpdateFilterControls();
}

QString DataTab::InfoText() const {
    return page_.IsDecoded() ? Q(KindName(page_.rec.DataKind)) : NodePages::tr("No data");
}

void DataTab::ShowMeasurement() {
    // The measurement's comment, shown under the tables.
    dataComment_->setText(Q(page_.dataRemark));
    // Without a decoded record the comment is still shown, while the caption and the filter panel
    // stay as Clear left them.
    if (!page_.IsDecoded()) return;
    dataInfo_->setText(InfoText());
    filterPanel_->setVisible(FilterPanelVisible(page_.rec.DataKind, false));
}

std::optional<Cell> DataTab::EditAlignmentValue(std::size_t row, const QString& text) {
    const RecordTable& table = values_->Table();
    const Cell& pointer = table.Get(row, "FieldPointer");
    const Cell& format = table.Get(row, "format");
    // The pointer text tells storage which value to change; a row without one cannot be written.
    if (!std::holds_alternative<std::string>(pointer)) return std::nullopt;
    std::optional<double> kept;
    // There are two ways to fail: the writer reports that the body did not finish, or storage ran
    // but kept no value. Both return nullopt, so no new cell is made.
    if (!page_.Write([&] {
            kept = storage::EditAlignmentValue(*page_.ctx, page_.id, page_.rec, std::get<std::string>(pointer),
                                               text.toStdString());
        }) ||
        !kept)
        return std::nullopt;
    // The cell shows what was kept (single precision), in the row's format.
    const std::string pattern = std::holds_alternative<std::string>(format) ? std::get<std::string>(format)
                                                                            : std::string("%10.3f");
    return Cell{base::ShownText(pattern, {*kept})};
}

void DataTab::Fill() {
    if (filled_ || !page_.IsDecoded()) return;
    // Set before the work, so a second call during filling returns at once. It also stays set
    // after an exception, until Clear or Retranslate takes it back.
    filled_ = true;
    const TNodeData& rec = page_.rec;
    const QString caption = page_.KindStatus(NodePages::tr("Filling data tables"));
    WaitWindow* wait = page_.wait;
    // A wait window that somebody else has already opened is left alone; this call closes just the
    // one it opened itself.
    const bool ownWait = wait && !wait->IsShown();
    if (ownWait) wait->ShowWait(caption, 0, WaitWindow::Animation);
    page_.Status(caption);

    // Both tables are built as locals and given to the models after all reading and decoding is
    // done. An exception on the way therefore leaves the grids with their former contents.
    RecordTable valueTable = MakeValueTable();
    RecordTable summaryTable = MakeSummaryTable();
    try {
        FillValueTable(valueTable, rec, false);
        if (CollectsSiblings(rec.DataKind)) {
            // Readings of the same kind taken later at the point join the grid, so that a series
            // of speeds or temperatures reads as one table.
            for (const std::int64_t sibling : storage::LaterSiblingsOfKind(*page_.ctx, page_.id)) {
                TNodeData other;
                // A sibling that cannot be loaded is skipped, and the rest still join the table.
                if (!storage::LoadStoredMeasurement(*page_.ctx, sibling, other)) continue;
                page_.Status(page_.KindStatus(NodePages::tr("Calculating data")));
                // A sibling is loaded from storage separately from the page's record, so it has to
                // be decoded here before its values can be added.
                DecodeRecord(other, page_.NoiseReduction());
                FillValueTable(valueTable, other, false);
            }
        }
        // The summary describes the shown measurement alone, even when siblings have joined the
        // value table.
        FillSummaryTable(summaryTable, rec, false);
    } catch (...) {
        // The exception goes on to the caller, so the wait window must be closed first or it would
        // stay on the screen.
        if (ownWait) wait->HideWait();
        throw;
    }
    values_->SetTable(std::move(valueTable));
    if (rec.DataKind == DataKindAlignment && !page_.readOnly) {
        values_->SetEditing(
            [this](std::size_t row, const std::string& column) {
                // An editor opens in the AlStrValue column of rows whose FieldType is
                // kEditableFieldType. The type is tested before std::get, which would throw on a
                // cell holding something else. The table is looked up at call time, so the test
                // uses the rows the model holds then.
                const Cell& type = values_->Table().Get(row, "FieldType");
                return column == "AlStrValue" && std::holds_alternative<std::int64_t>(type) &&
                       std::get<std::int64_t>(type) == kEditableFieldType;
            },
            [this](std::size_t row, const std::string&, const QString& text) { return EditAlignmentValue(row, text); });
    }
    summary_->SetTable(std::move(summaryTable));
    valueGrid_->setVisible(ValueGridVisible(rec.DataKind));
    valueGrid_->resizeColumnsToContents();
    // The order matters from here: the layout measures the rows of the summary just set, and the
    // filter closure has to be made anew for the new value table.
    LayOutSummary();
    ApplyValueFilter();
    UpdateFilterControls();
    if (ownWait) wait->HideWait();
    page_.Status(QString());
}

void DataTab::LayOutSummary() {
    const TNodeData& rec = page_.rec;
    const int program = rec.AlignProgram;
    const bool showSummary = SummaryGridVisible(rec.DataKind, program);
    summaryPanel_->setVisible(showSummary);
    // Of the kinds with a summary, balance is the one that also gets the remark below it, and that
    // label takes height in the pane.
    summaryComment_->setVisible(showSummary && rec.DataKind == DataKindBalance);
    summaryComment_->setText(Q(page_.dataRemark));
    if (!showSummary) return;
    summaryGrid_->resizeColumnsToContents();
    if (rec.DataKind == DataKindAlignment && program == 8) {
        // The rule's widths are the least a column gets: positions such as "200.0" stay whole.
        const auto widths = Program8ColumnWidths(summaryGrid_->viewport()->width(), summary_->columnCount());
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const int column = static_cast<int>(c);
            // If the rule gives 60 and the contents need 72, the column gets 72; if the rule gives
            // 90, it gets 90.
            summaryGrid_->setColumnWidth(column, std::max(widths[c], summaryGrid_->columnWidth(column)));
        }
    }
    SummaryLayout layout;
    layout.tabHeight = height();
    layout.valueGridTop = dataSplitter_->y();
    // For example, a header of 24 and five rows of 20 give 24 + 4 + 100 = 128.
    layout.rowsHeight = summaryGrid_->horizontalHeader()->height() + 4;
    for (int r = 0; r < summary_->rowCount(); ++r) layout.rowsHeight += summaryGrid_->rowHeight(r);
    const app::SettingsStore settings(page_.Ini());
    const std::string kind = SummaryHeightKey(rec.DataKind);
    const app::IntKey key = app::keys::SummaryHeight(kind);
    // The field is set only when a height was saved for this kind, so the height rule can tell a
    // remembered height from none.
    if (settings.Has(key)) layout.stored = settings.Get(key);
    int summaryHeight = SummaryGridHeight(rec.DataKind, program, layout);
    if (summaryComment_->isVisible()) summaryHeight += summaryComment_->sizeHint().height();
    // Leaves at least 60 for the values in the requested sizes. With a summary of 144, a splitter
    // of 300 gives 144 and 156, while one of 150 gives a total of 204, thus 144 and 60, which Qt
    // then scales down to the real height.
    const int total = std::max(dataSplitter_->height(), summaryHeight + 60);
    dataSplitter_->setSizes({summaryHeight, total - summaryHeight});
}

void DataTab::SaveSummaryHeight() {
    // Qt reports size 0 for a hidden pane, so without this test a hidden summary would be
    // remembered with no height.
    if (!page_.IsMeasurement() || !summaryPanel_->isVisible()) return;
    app::SettingsStore settings(page_.Ini());
    const std::string kind = SummaryHeightKey(page_.rec.DataKind);
    settings.Set(app::keys::SummaryHeight(kind), dataSplitter_->sizes().value(0));
    // A failed save is logged and nothing more; the grids keep the height the user has just set.
    if (!settings.Save()) app::Log("The height of the summary grid could not be remembered in " + settings.File().string());
}

void DataTab::ApplyValueFilter() {
    const TNodeData& rec = page_.rec;
    const int quantity = filterBy_->currentData().toInt();
    const double deviation = filterValue_->value();
    // Whenever the filter is off, the record is not an FFT or the settings are not usable, an
    // empty filter is set, which also removes an earlier one.
    if (!filterOn_ || !page_.IsMeasurement() || rec.DataKind != DataKindFft || !SetFilterEnabled(deviation, quantity)) {
        values_->SetRowFilter({});
        return;
    }
    const char* column = quantity == QuantityV ? "V" : quantity == QuantityS ? "S" : "A";
    // The maximum must belong to the same quantity as the column, because each row is judged
    // against it.
    const double maximum = quantity == QuantityV ? rec.MaxV : quantity == QuantityS ? rec.MaxS : rec.MaxA;
    const RecordTable* table = &values_->Table();
    // The closure copies the maximum, quantity and level but points at the model's own table, so
    // the model must outlive it. A cell that holds no double does not pass.
    values_->SetRowFilter([table, column, maximum, quantity, deviation](std::size_t row) {
        const Cell& cell = table->Get(row, column);
        const double* v = std::get_if<double>(&cell);
        return v && PassesValueFilter(*v, maximum, quantity, deviation, false);
    });
}

void DataTab::UpdateFilterControls() {
    const bool usable = SetFilterEnabled(filterValue_->value(), filterBy_->currentData().toInt());
    // An active filter can be cleared whatever the fields hold. The fields are locked meanwhile,
    // so they keep showing the values the filter was made with.
    setFilter_->setEnabled(filterOn_ || usable);
    setFilter_->setText(filterOn_ ? NodePages::tr("Clear filter") : NodePages::tr("Set filter"));
    setFilter_->setToolTip(setFilter_->text());
    filterBy_->setEnabled(!filterOn_);
    filterValue_->setEnabled(!filterOn_);
}

void DataTab::Retranslate() {
    // A number field keeps the locale it was made with; the language's one is the default now.
    filterValue_->setLocale(QLocale());
    filterLabel_->setText(NodePages::tr("Filter by"));
    UpdateFilterControls();
    dataInfo_->setText(InfoText());
    // The grids' captions and texts come from the core in the active language: fill them again.
    if (filled_) {
        // Taking the mark back lets Fill run again. filterOn_ is not touched, so Fill puts an
        // active filter back on the new table.
        filled_ = false;
        Fill();
    }
}

}  // namespace vmx::gui
