#include "node_pages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "render/qt_text.h"
#include "app/home.h"
#include "app/ini_file.h"
#include "app/interaction.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/date_time.h"
#include "base/display_format.h"
#include "base/error.h"
#include "base/number_format.h"
#include "diagnostics/masks.h"
#include "mask_page.h"
#include "memo_editor.h"
#include "node_models.h"
#include "page_rules.h"
#include "preview_chart.h"
#include "record_table_model.h"
#include "records/alignment_tables.h"
#include "records/decoding.h"
#include "records/flatness.h"
#include "records/kinds.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"
#include "storage/diagnostics_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "grouped_header_view.h"
#include "wait_window.h"
#include "base/plant_levels.h"

namespace vmx::gui {

using namespace vmx::records;
namespace storage = vmx::storage;

namespace {


QTableView* MakeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setHorizontalHeader(new GroupedHeaderView(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

QToolButton* MakeButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Today as a day count (remarks keep no time of day).
double Today() { return std::floor(base::NowDayCount()); }

}  // namespace

class NodePagesPrivate {
public:
    explicit NodePagesPrivate(NodePages* q) : q_(q) {}

    NodePages* q_;
    WaitWindow* wait = nullptr;
    app::Prompter* prompter = nullptr;
    const app::ProgramSettings* settings = nullptr;
    std::filesystem::path iniFile;

    // The shown node.
    bool shown = false;
    int level = 0;
    std::int64_t id = 0;
    bool readOnly = false;
    TNodeData rec;
    std::string dataRemark;
    bool remarksDirty = false;
    bool attributesDirty = false;
    bool dataFilled = false;
    bool filterOn = false;

    // Widgets by tab.
    QWidget* pictureTab = nullptr;
    QFrame* pictureArea = nullptr;
    QPlainTextEdit* pictureRemark = nullptr;
    QTableView* remarkGrid = nullptr;
    QPlainTextEdit* remarkText = nullptr;
    RemarkModel* remarks = nullptr;
    QToolButton* insertRemark = nullptr;
    QToolButton* changeRemark = nullptr;
    QToolButton* deleteRemark = nullptr;

    QWidget* dataTab = nullptr;
    QWidget* filterPanel = nullptr;
    QLabel* filterLabel = nullptr;
    QComboBox* filterBy = nullptr;
    QDoubleSpinBox* filterValue = nullptr;
    QToolButton* setFilter = nullptr;
    QLabel* dataInfo = nullptr;
    QSplitter* dataSplitter = nullptr;
    QWidget* summaryPanel = nullptr;
    QTableView* summaryGrid = nullptr;
    QLabel* summaryComment = nullptr;
    QTableView* valueGrid = nullptr;
    QLabel* dataComment = nullptr;
    RecordTableModel* values = nullptr;
    RecordTableModel* summary = nullptr;

    QWidget* spectrumTab = nullptr;
    QLabel* spectrumInfo = nullptr;
    PreviewChart* preview = nullptr;
    QLabel* spectrumComment = nullptr;

    QWidget* parametersTab = nullptr;
    QWidget* propertiesTab = nullptr;
    QTableView* propertiesGrid = nullptr;
    RecordTableModel* properties = nullptr;
    QPlainTextEdit* propertiesRemark = nullptr;
    MaskPage* maskTab = nullptr;
    QWidget* resourceTab = nullptr;
    QWidget* attributesTab = nullptr;
    QTableView* attributeGrid = nullptr;
    AttributeModel* attributes = nullptr;

    void Build();
    void BuildPicture();
    void BuildData();
    void BuildSpectrum();
    void BuildProperties();
    void BuildAttributes();
    void Retranslate();

    std::filesystem::path Ini() const { return iniFile.empty() ? app::Home::IniFile() : iniFile; }
    bool NoiseReduction() const { return settings && settings->NoiseReduction; }
    bool ThreeLineValues() const { return settings && settings->ThreePointAverage; }

    int TabIndex(const QString& name) const {
        for (int i = 0; i < q_->count(); ++i)
            if (q_->widget(i)->objectName() == name) return i;
        return -1;
    }
    void SetTabShown(QWidget* tab, bool visible) { q_->setTabVisible(q_->indexOf(tab), visible); }

    void Status(const QString& text) {
        if (wait && wait->IsShown()) wait->SetStatus(text);
        emit q_->statusText(text);
    }
    QString KindStatus(const QString& what) const {
        return what + " [" + Q(KindName(rec.DataKind)) + "]...";
    }

    bool IsMeasurement() const { return shown && level == kLevelMeasurement; }
    bool IsTemplate() const { return IsMeasurement() && rec.IsTemplate; }
    std::string TabKey() const { return TabMemoryKey(level, level == kLevelMeasurement ? rec.DataKind : 0, IsTemplate()); }

    void ClearWidgets();
    void ShowMeasurement();
    void FillDataTables();
    // A number typed into an editable alignment row: stored into the record and the database;
    // the cell's new text, or nothing when the text is no number or it could not be stored.
    std::optional<Cell> EditAlignmentValue(std::size_t row, const QString& text);
    void ApplyValueFilter();
    void UpdateFilterControls();
    void RefreshProperties();
    void UpdateRemarkText();
    void UpdateRemarkEnabling();
    void WriteAttributes();
    void EnsurePointLevels();
    void PageChanged();
    void SaveSummaryHeight();
};

// ---------------------------------------------------------------------------------------------
// Building

void NodePagesPrivate::Build() {
    BuildPicture();
    BuildData();
    BuildSpectrum();
    parametersTab = new QWidget(q_);
    parametersTab->setObjectName(kTabParameters);
    q_->addTab(parametersTab, QString());
    BuildProperties();
    maskTab = new MaskPage(q_);
    maskTab->setObjectName(kTabMask);
    QObject::connect(maskTab, &MaskPage::masksChanged, q_, &NodePages::pointMasksChanged);
    q_->addTab(maskTab, QString());
    resourceTab = new QWidget(q_);
    resourceTab->setObjectName(kTabNodeResource);
    q_->addTab(resourceTab, QString());
    BuildAttributes();
    Retranslate();
}

void NodePagesPrivate::BuildPicture() {
    pictureTab = new QWidget(q_);
    pictureTab->setObjectName(kTabPicture);
    auto* split = new QSplitter(Qt::Horizontal, pictureTab);

    auto* left = new QWidget(split);
    pictureArea = new QFrame(left);
    pictureArea->setObjectName("pnlPicture");
    pictureArea->setFrameShape(QFrame::StyledPanel);
    pictureArea->setMinimumSize(200, 150);
    pictureArea->setAutoFillBackground(true);
    pictureArea->setBackgroundRole(QPalette::Base);
    pictureRemark = new QPlainTextEdit(left);
    pictureRemark->setObjectName("mmPictureRemark");
    pictureRemark->setReadOnly(true);
    pictureRemark->setMaximumHeight(60);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(pictureArea, 1);
    leftLayout->addWidget(pictureRemark);

    auto* right = new QWidget(split);
    insertRemark = MakeButton(right, "btnInsertRemark");
    changeRemark = MakeButton(right, "btnChangeRemark");
    deleteRemark = MakeButton(right, "btnDeleteRemark");
    auto* bar = new QHBoxLayout;
    bar->addWidget(insertRemark);
    bar->addWidget(changeRemark);
    bar->addWidget(deleteRemark);
    bar->addStretch();
    remarks = new RemarkModel(q_);
    remarkGrid = MakeGrid(right, "grdRemarks");
    remarkGrid->setModel(remarks);
    remarkGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    remarkGrid->setWordWrap(true);
    remarkGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    remarkGrid->horizontalHeader()->setStretchLastSection(true);
    remarkGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    remarkGrid->verticalHeader()->hide();
    remarkText = new QPlainTextEdit(right);
    remarkText->setObjectName("mmRemark");
    remarkText->setReadOnly(true);
    remarkText->setMaximumHeight(80);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(remarkGrid, 1);
    rightLayout->addWidget(remarkText);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(pictureTab);
    layout->addWidget(split);
    q_->addTab(pictureTab, QString());

    QObject::connect(insertRemark, &QToolButton::clicked, q_, [this] { q_->InsertRemark(); });
    QObject::connect(changeRemark, &QToolButton::clicked, q_,
                     [this] { q_->EditRemark(remarkGrid->currentIndex().row()); });
    QObject::connect(deleteRemark, &QToolButton::clicked, q_,
                     [this] { q_->DeleteRemark(remarkGrid->currentIndex().row()); });
    QObject::connect(remarkGrid, &QTableView::doubleClicked, q_, [this](const QModelIndex& index) {
        if (index.column() == 1) q_->EditRemark(index.row());
    });
    QObject::connect(remarkGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, q_,
                     [this] { UpdateRemarkText(); });
}

void NodePagesPrivate::BuildData() {
    dataTab = new QWidget(q_);
    dataTab->setObjectName(kTabData);

    filterPanel = new QWidget(dataTab);
    filterPanel->setObjectName("pnlFilter");
    filterLabel = new QLabel(filterPanel);
    filterBy = new QComboBox(filterPanel);
    filterBy->setObjectName("cbFilterBy");
    filterBy->addItem(QString(), -1);
    filterBy->addItem("A", QuantityA);
    filterBy->addItem("V", QuantityV);
    filterBy->addItem("S", QuantityS);
    filterValue = new QDoubleSpinBox(filterPanel);
    filterValue->setObjectName("edFilterValue");
    filterValue->setRange(0, 200);
    filterValue->setDecimals(1);
    filterValue->setSuffix(" dB");
    setFilter = MakeButton(filterPanel, "btnSetFilter");
    setFilter->setCheckable(true);
    setFilter->setAutoRaise(false);
    auto* filterLayout = new QHBoxLayout(filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(filterLabel);
    filterLayout->addWidget(filterBy);
    filterLayout->addWidget(filterValue);
    filterLayout->addWidget(setFilter);
    filterLayout->addStretch();

    dataInfo = new QLabel(dataTab);
    dataInfo->setObjectName("lblDataInfo");
    QFont bold = dataInfo->font();
    bold.setBold(true);
    dataInfo->setFont(bold);

    dataSplitter = new QSplitter(Qt::Vertical, dataTab);
    dataSplitter->setChildrenCollapsible(false);
    summaryPanel = new QWidget(dataSplitter);
    summary = new RecordTableModel(q_);
    summaryGrid = MakeGrid(summaryPanel, "grdSummary");
    summaryGrid->setModel(summary);
    summaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryGrid->verticalHeader()->hide();
    summaryComment = new QLabel(summaryPanel);
    summaryComment->setObjectName("lblSummaryComment");
    auto* summaryLayout = new QVBoxLayout(summaryPanel);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->addWidget(summaryGrid, 1);
    summaryLayout->addWidget(summaryComment);
    values = new RecordTableModel(q_);
    valueGrid = MakeGrid(dataSplitter, "grdValues");
    valueGrid->setModel(values);
    // Only the cells the model marks editable (alignment tolerances) open an editor.
    valueGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    dataSplitter->addWidget(summaryPanel);
    dataSplitter->addWidget(valueGrid);
    dataSplitter->setStretchFactor(1, 1);

    dataComment = new QLabel(dataTab);
    dataComment->setObjectName("lblDataComment");
    dataComment->setWordWrap(true);

    auto* layout = new QVBoxLayout(dataTab);
    layout->addWidget(filterPanel);
    layout->addWidget(dataInfo);
    layout->addWidget(dataSplitter, 1);
    layout->addWidget(dataComment);
    q_->addTab(dataTab, QString());

    QObject::connect(filterBy, &QComboBox::currentIndexChanged, q_, [this] { UpdateFilterControls(); });
    QObject::connect(filterValue, &QDoubleSpinBox::valueChanged, q_, [this] { UpdateFilterControls(); });
    QObject::connect(setFilter, &QToolButton::clicked, q_, [this](bool on) {
        filterOn = on;
        ApplyValueFilter();
        UpdateFilterControls();
    });
    QObject::connect(dataSplitter, &QSplitter::splitterMoved, q_, [this] { SaveSummaryHeight(); });
}

void NodePagesPrivate::BuildSpectrum() {
    spectrumTab = new QWidget(q_);
    spectrumTab->setObjectName(kTabSpectrum);
    spectrumInfo = new QLabel(spectrumTab);
    spectrumInfo->setObjectName("lblSpectrumInfo");
    QFont bold = spectrumInfo->font();
    bold.setBold(true);
    spectrumInfo->setFont(bold);
    preview = new PreviewChart(spectrumTab);
    spectrumComment = new QLabel(spectrumTab);
    spectrumComment->setObjectName("lblSpectrumComment");
    spectrumComment->setWordWrap(true);
    auto* layout = new QVBoxLayout(spectrumTab);
    layout->addWidget(spectrumInfo);
    layout->addWidget(preview, 1);
    layout->addWidget(spectrumComment);
    q_->addTab(spectrumTab, QString());
}

void NodePagesPrivate::BuildProperties() {
    propertiesTab = new QWidget(q_);
    propertiesTab->setObjectName(kTabProperties);
    auto* split = new QSplitter(Qt::Vertical, propertiesTab);
    properties = new RecordTableModel(q_);
    propertiesGrid = MakeGrid(split, "grdProperties");
    propertiesGrid->setModel(properties);
    propertiesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    propertiesGrid->verticalHeader()->hide();
    propertiesGrid->horizontalHeader()->setStretchLastSection(true);
    propertiesRemark = new QPlainTextEdit(split);
    propertiesRemark->setObjectName("mmPropertiesRemark");
    propertiesRemark->setReadOnly(true);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(propertiesTab);
    layout->addWidget(split);
    q_->addTab(propertiesTab, QString());
}

void NodePagesPrivate::BuildAttributes() {
    attributesTab = new QWidget(q_);
    attributesTab->setObjectName(kTabAttributes);
    attributes = new AttributeModel(q_);
    attributeGrid = MakeGrid(attributesTab, "grdAttributes");
    attributeGrid->setModel(attributes);
    attributeGrid->setItemDelegateForColumn(2, new AttributeValueDelegate(attributeGrid));
    attributeGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    attributeGrid->verticalHeader()->hide();
    attributeGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    attributeGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    attributeGrid->horizontalHeader()->setStretchLastSection(true);
    attributeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(attributesTab);
    layout->addWidget(attributeGrid);
    q_->addTab(attributesTab, QString());

    QObject::connect(attributes, &AttributeModel::edited, q_, [this] {
        attributesDirty = true;
        WriteAttributes();
    });
    QObject::connect(attributes, &AttributeModel::refused, q_, [this](const QString& why) {
        if (prompter) prompter->ShowError("strAttrUnstorable", why.toStdString());
    });
    QObject::connect(attributeGrid, &QWidget::customContextMenuRequested, q_, [this](const QPoint& pos) {
        if (!shown || level == kLevelMeasurement) return;
        const int row = attributeGrid->currentIndex().isValid() ? attributeGrid->currentIndex().row() : -1;
        QMenu menu(attributeGrid);
        QMenu* add = menu.addMenu(NodePages::tr("Add"));
        QMenu* insert = menu.addMenu(NodePages::tr("Insert"));
        const auto missing = attributes->Missing();
        for (int number : missing) {
            const QString name = Q(AttributeName(number));
            add->addAction(name, q_, [this, number, row] { q_->AddAttribute(number, row); });
            insert->addAction(name, q_, [this, number, row] { q_->InsertAttribute(number, row); });
        }
        add->setEnabled(!missing.empty() && !readOnly);
        insert->setEnabled(!missing.empty() && !readOnly);
        QAction* del = menu.addAction(NodePages::tr("Delete"), q_, [this, row] { q_->DeleteAttribute(row); });
        del->setEnabled(row >= 0 && !readOnly);
        menu.exec(attributeGrid->viewport()->mapToGlobal(pos));
    });
}

void NodePagesPrivate::Retranslate() {
    // A number field keeps the locale it was made with; the language's one is the default now.
    filterValue->setLocale(QLocale());
    q_->setTabText(q_->indexOf(pictureTab), NodePages::tr("Picture"));
    q_->setTabText(q_->indexOf(dataTab), NodePages::tr("Data"));
    q_->setTabText(q_->indexOf(spectrumTab), NodePages::tr("Spectrum"));
    q_->setTabText(q_->indexOf(parametersTab), NodePages::tr("Parameters"));
    q_->setTabText(q_->indexOf(propertiesTab), NodePages::tr("Properties"));
    q_->setTabText(q_->indexOf(maskTab), NodePages::tr("Mask"));
    q_->setTabText(q_->indexOf(resourceTab), NodePages::tr("Node resourse"));
    q_->setTabText(q_->indexOf(attributesTab), NodePages::tr("Attributes"));
    insertRemark->setText(NodePages::tr("Insert"));
    changeRemark->setText(NodePages::tr("Change a memo"));
    deleteRemark->setText(NodePages::tr("Delete"));
    filterLabel->setText(NodePages::tr("Filter by"));
    UpdateFilterControls();
    const bool decoded = IsMeasurement() && !rec.IsTemplate;
    dataInfo->setText(decoded ? Q(KindName(rec.DataKind)) : NodePages::tr("No data"));
    spectrumInfo->setText(dataInfo->text());
    RefreshProperties();
    // The grids' captions and texts come from the core in the active language: fill them again.
    if (dataFilled) {
        dataFilled = false;
        FillDataTables();
    }
}

// ---------------------------------------------------------------------------------------------
// Showing

void NodePagesPrivate::ClearWidgets() {
    SetTabShown(dataTab, false);
    SetTabShown(spectrumTab, false);
    SetTabShown(parametersTab, false);
    SetTabShown(maskTab, false);
    maskTab->ShowPoint(nullptr, 0, true);
    SetTabShown(resourceTab, false);
    filterPanel->hide();
    summaryPanel->hide();
    summaryComment->hide();
    values->Clear();
    summary->Clear();
    values->SetRowFilter({});
    filterOn = false;
    setFilter->setChecked(false);
    dataFilled = false;
    preview->Clear();
    pictureRemark->clear();
    dataComment->clear();
    spectrumComment->clear();
    dataInfo->setText(NodePages::tr("No data"));
    spectrumInfo->setText(dataInfo->text());
    remarks->SetRemarks({});
    remarkText->clear();
    attributes->SetEntries({});
    remarksDirty = attributesDirty = false;
    Release(rec);
    dataRemark.clear();
    shown = false;
    RefreshProperties();
    UpdateFilterControls();
}

void NodePagesPrivate::ShowMeasurement() {
    // The measurement's comment, shown under the chart and the tables.
    dataRemark = storage::ReadDataRemark(*q_->ctx_, id);
    dataComment->setText(Q(dataRemark));
    spectrumComment->setText(Q(dataRemark));

    SetTabShown(dataTab, true);
    if (rec.IsTemplate) {
        // The template's parameter pages are filled by their own editor.
        SetTabShown(parametersTab, true);
        q_->setCurrentWidget(parametersTab);
        return;
    }
    Status(KindStatus(NodePages::tr("Calculating data")));
    DecodeRecord(rec, NoiseReduction());
    Status(KindStatus(NodePages::tr("Visualizing data")));
    const bool drawn = HasPreview(rec.DataKind) && preview->DrawRecord(rec, rec.Quantity, false, ThreeLineValues());
    dataInfo->setText(Q(KindName(rec.DataKind)));
    spectrumInfo->setText(dataInfo->text());
    filterPanel->setVisible(FilterPanelVisible(rec.DataKind, false));
    if (rec.DataKind == DataKindOctave || rec.DataKind == DataKindFft) {
        Status(Q(diagnostics::MaskCheckCaption(rec)));
        try {
            if (const auto alarm = diagnostics::SpectrumAlarm(*q_->ctx_, rec)) emit q_->measurementAlarm(id, *alarm);
        } catch (const Error& e) {
            // The state picture is a convenience; a failed check must not stop the showing.
            app::Log("Mask check failed: " + std::string(e.what()));
        }
    }
    SetTabShown(spectrumTab, drawn);
    const int start = TabIndex(Q(MeasurementStartTab(rec.DataKind, false, drawn)));
    if (start >= 0) q_->setCurrentIndex(start);
}

std::optional<Cell> NodePagesPrivate::EditAlignmentValue(std::size_t row, const QString& text) {
    const RecordTable& table = values->Table();
    const Cell& pointer = table.Get(row, "FieldPointer");
    const Cell& format = table.Get(row, "format");
    if (!std::holds_alternative<std::string>(pointer)) return std::nullopt;
    std::optional<double> kept;
    try {
        kept = storage::EditAlignmentValue(*q_->ctx_, id, rec, std::get<std::string>(pointer), text.toStdString());
    } catch (const std::exception& e) {
        if (prompter) prompter->ShowFailure(e);
        return std::nullopt;
    }
    if (!kept) return std::nullopt;
    // The cell shows what was kept (single precision), in the row's format.
    const std::string pattern = std::holds_alternative<std::string>(format) ? std::get<std::string>(format)
                                                                            : std::string("%10.3f");
    return Cell{base::ShownText(pattern, {*kept})};
}

void NodePagesPrivate::FillDataTables() {
    if (dataFilled || !IsMeasurement() || rec.IsTemplate) return;
    dataFilled = true;
    const QString caption = KindStatus(NodePages::tr("Filling data tables"));
    const bool ownWait = wait && !wait->IsShown();
    if (ownWait) wait->ShowWait(caption, 0, WaitWindow::Animation);
    Status(caption);

    RecordTable valueTable = MakeValueTable();
    RecordTable summaryTable = MakeSummaryTable();
    try {
        FillValueTable(valueTable, rec, false);
        if (CollectsSiblings(rec.DataKind)) {
            // Readings of the same kind taken later at the point join the grid, so that a series
            // of speeds or temperatures reads as one table.
            for (const std::int64_t sibling : storage::LaterSiblingsOfKind(*q_->ctx_, id)) {
                TNodeData other;
                if (!storage::LoadStoredMeasurement(*q_->ctx_, sibling, other)) continue;
                Status(KindStatus(NodePages::tr("Calculating data")));
                DecodeRecord(other, NoiseReduction());
                FillValueTable(valueTable, other, false);
            }
        }
        FillSummaryTable(summaryTable, rec, false);
    } catch (...) {
        if (ownWait) wait->HideWait();
        throw;
    }
    values->SetTable(std::move(valueTable));
    if (rec.DataKind == DataKindAlignment && !readOnly) {
        values->SetEditing(
            [this](std::size_t row, const std::string& column) {
                const Cell& type = values->Table().Get(row, "FieldType");
                return column == "AlStrValue" && std::holds_alternative<std::int64_t>(type) &&
                       std::get<std::int64_t>(type) == kEditableFieldType;
            },
            [this](std::size_t row, const std::string&, const QString& text) { return EditAlignmentValue(row, text); });
    }
    summary->SetTable(std::move(summaryTable));
    valueGrid->setVisible(ValueGridVisible(rec.DataKind));
    valueGrid->resizeColumnsToContents();

    const int program = rec.AlignProgram;
    const bool showSummary = SummaryGridVisible(rec.DataKind, program);
    summaryPanel->setVisible(showSummary);
    summaryComment->setVisible(showSummary && rec.DataKind == DataKindBalance);
    summaryComment->setText(Q(dataRemark));
    if (showSummary) {
        summaryGrid->resizeColumnsToContents();
        if (rec.DataKind == DataKindAlignment && program == 8) {
            // The rule's widths are the least a column gets: positions such as "200.0" stay whole.
            const auto widths = Program8ColumnWidths(summaryGrid->viewport()->width(), summary->columnCount());
            for (std::size_t c = 0; c < widths.size(); ++c) {
                const int column = static_cast<int>(c);
                summaryGrid->setColumnWidth(column, std::max(widths[c], summaryGrid->columnWidth(column)));
            }
        }
        SummaryLayout layout;
        layout.tabHeight = dataTab->height();
        layout.valueGridTop = dataSplitter->y();
        layout.rowsHeight = summaryGrid->horizontalHeader()->height() + 4;
        for (int r = 0; r < summary->rowCount(); ++r) layout.rowsHeight += summaryGrid->rowHeight(r);
        const app::IniFile ini(Ini());
        const std::string key = SummaryHeightKey(rec.DataKind);
        if (ini.HasKey(kSummaryHeightSection, key)) layout.stored = ini.ReadInt(kSummaryHeightSection, key, 0);
        int height = SummaryGridHeight(rec.DataKind, program, layout);
        if (summaryComment->isVisible()) height += summaryComment->sizeHint().height();
        const int total = std::max(dataSplitter->height(), height + 60);
        dataSplitter->setSizes({height, total - height});
    }
    ApplyValueFilter();
    UpdateFilterControls();
    if (ownWait) wait->HideWait();
    Status(QString());
}

void NodePagesPrivate::SaveSummaryHeight() {
    if (!IsMeasurement() || !summaryPanel->isVisible()) return;
    app::IniFile ini(Ini());
    ini.WriteInt(kSummaryHeightSection, SummaryHeightKey(rec.DataKind), dataSplitter->sizes().value(0));
    ini.Save();
}

void NodePagesPrivate::ApplyValueFilter() {
    const int quantity = filterBy->currentData().toInt();
    const double deviation = filterValue->value();
    if (!filterOn || !IsMeasurement() || rec.DataKind != DataKindFft || !SetFilterEnabled(deviation, quantity)) {
        values->SetRowFilter({});
        return;
    }
    const char* column = quantity == QuantityV ? "V" : quantity == QuantityS ? "S" : "A";
    const double maximum = quantity == QuantityV ? rec.MaxV : quantity == QuantityS ? rec.MaxS : rec.MaxA;
    const RecordTable* table = &values->Table();
    values->SetRowFilter([table, column, maximum, quantity, deviation](std::size_t row) {
        const Cell& cell = table->Get(row, column);
        const double* v = std::get_if<double>(&cell);
        return v && PassesValueFilter(*v, maximum, quantity, deviation, false);
    });
}

void NodePagesPrivate::UpdateFilterControls() {
    const bool usable = SetFilterEnabled(filterValue->value(), filterBy->currentData().toInt());
    setFilter->setEnabled(filterOn || usable);
    setFilter->setText(filterOn ? NodePages::tr("Clear filter") : NodePages::tr("Set filter"));
    setFilter->setToolTip(setFilter->text());
    filterBy->setEnabled(!filterOn);
    filterValue->setEnabled(!filterOn);
}

void NodePagesPrivate::RefreshProperties() {
    ParameterRows rows;
    if (shown) {
        diagnostics::DatabaseMaskNames masks(*q_->ctx_);
        try {
            rows = BuildParameterRows(&rec, level == kLevelMeasurement ? &masks : nullptr);
        } catch (const Error&) {
            rows = BuildParameterRows(&rec, nullptr);
        }
    } else {
        rows = BuildParameterRows(nullptr, nullptr);
    }
    RecordTable table;
    table.AddColumn("REM", NodePages::tr("Parameter").toStdString());
    table.AddColumn("Data", NodePages::tr("Value").toStdString());
    for (const auto& [name, value] : rows) {
        const std::size_t r = table.AddRow();
        table.Set(r, "REM", name);
        table.Set(r, "Data", value);
    }
    properties->SetTable(std::move(table));
    propertiesGrid->resizeColumnToContents(0);

    QStringList lines;
    for (const auto& r : remarks->Remarks())
        lines << (r.date ? Q(base::ShownDate(*r.date)) + "  " : QString()) + Q(r.text);
    propertiesRemark->setPlainText(lines.join('\n'));
}

void NodePagesPrivate::UpdateRemarkText() {
    const int row = remarkGrid->currentIndex().row();
    const auto& list = remarks->Remarks();
    remarkText->setPlainText(row >= 0 && row < static_cast<int>(list.size()) ? Q(list[static_cast<std::size_t>(row)].text)
                                                                             : QString());
    UpdateRemarkEnabling();
}

void NodePagesPrivate::UpdateRemarkEnabling() {
    const bool editable = shown && !readOnly;
    const bool hasRow = remarkGrid->currentIndex().isValid();
    insertRemark->setEnabled(editable);
    changeRemark->setEnabled(editable && hasRow);
    deleteRemark->setEnabled(editable && hasRow);
}

void NodePagesPrivate::WriteAttributes() {
    if (!shown || level == kLevelMeasurement || readOnly || !attributesDirty) return;
    storage::WriteAttributes(*q_->ctx_, id, level, attributes->Entries());
    attributesDirty = false;
}

void NodePagesPrivate::EnsurePointLevels() {
    // Every point carries its own bearing-level row; it is made with the defaults when missing.
    if (level != kLevelPoint || readOnly) return;
    storage::EnsurePointLevels(*q_->ctx_, id);
}

void NodePagesPrivate::PageChanged() {
    QWidget* page = q_->currentWidget();
    if (page == dataTab) {
        FillDataTables();
    } else if (page == propertiesTab) {
        RefreshProperties();
    }
}

// ---------------------------------------------------------------------------------------------
// NodePages

NodePages::NodePages(QWidget* parent) : QTabWidget(parent), d_(std::make_unique<NodePagesPrivate>(this)) {
    setObjectName("pcNode");
    d_->Build();
    d_->ClearWidgets();
    d_->UpdateRemarkEnabling();
    connect(this, &QTabWidget::currentChanged, this, [this] {
        try {
            d_->PageChanged();
        } catch (const vmx::SilentCancel&) {
        } catch (const Error& e) {
            if (d_->prompter) d_->prompter->ShowFailure(e);
        }
    });
}

NodePages::~NodePages() = default;

void NodePages::SetWaitWindow(WaitWindow* wait) { d_->wait = wait; }
void NodePages::SetPrompter(vmx::app::Prompter* prompter) {
    d_->prompter = prompter;
    d_->maskTab->SetPrompter(prompter);
}
void NodePages::SetSettings(const vmx::app::ProgramSettings* settings) { d_->settings = settings; }
void NodePages::SetSettingsFile(const std::filesystem::path& iniFile) { d_->iniFile = iniFile; }

void NodePages::ShowNode(vmx::storage::TdmData& ctx, int level, std::int64_t id, bool readOnly) {
    if (d_->shown) {
        // A list that cannot be written must not keep the user on the node: say so and go on.
        try {
            if (!SavePendingEdits()) app::Log("Remarks of the node left were not written (read-only).");
        } catch (const Error& e) {
            app::Log("Remarks not saved: " + std::string(e.what()));
            if (d_->prompter) d_->prompter->ShowFailure(e);
        }
        RememberActiveTab();
        d_->remarksDirty = d_->attributesDirty = false;
    }
    ClearViews();
    try {
        ctx_ = &ctx;
        d_->level = level;
        d_->id = id;
        d_->readOnly = readOnly;
        if (!storage::LoadNodeForDisplay(ctx, level, id, d_->rec)) {
            ClearViews();
            emit viewsChanged();
            return;
        }
        d_->rec.Loaded = true;  // the parameter list tells an open node by it
        d_->shown = true;
        if (const auto alarm = storage::BearingConditionAlarm(d_->rec)) emit measurementAlarm(id, *alarm);
        d_->remarks->SetRemarks(storage::ReadRemarks(ctx, level, id));
        d_->pictureRemark->setPlainText(QString::fromStdString(d_->rec.PicRemark));
        setCurrentWidget(d_->pictureTab);
        d_->SetTabShown(d_->resourceTab, false);
        if (level == kLevelMeasurement) {
            setTabVisible(indexOf(d_->attributesTab), false);
        } else {
            setTabVisible(indexOf(d_->attributesTab), true);
            d_->attributes->SetEntries(storage::ReadAttributes(ctx, id, level));
        }
        d_->attributes->SetReadOnly(readOnly);
        d_->remarkGrid->setEnabled(true);
        if (level == kLevelPoint) {
            d_->SetTabShown(d_->maskTab, true);
            d_->maskTab->ShowPoint(&ctx, id, readOnly);
        }
        if (level == kLevelMeasurement) d_->ShowMeasurement();
        if (!d_->IsTemplate()) {
            const app::IniFile ini(d_->Ini());
            const std::string key = d_->TabKey();
            if (ini.HasKey(kTabsSection, key)) ActivateTab(QString::fromStdString(ini.ReadString(kTabsSection, key)));
        }
        d_->EnsurePointLevels();
        d_->RefreshProperties();
        d_->UpdateRemarkText();
        d_->PageChanged();
    } catch (...) {
        ClearViews();
        emit viewsChanged();
        throw;
    }
    d_->Status(QString());
    emit viewsChanged();
}

void NodePages::ClearViews() {
    if (d_->shown) {
        try {
            SavePendingEdits();
        } catch (const Error& e) {
            app::Log("Remarks not saved: " + std::string(e.what()));
        }
    }
    d_->ClearWidgets();
    ctx_ = nullptr;
    d_->UpdateRemarkEnabling();
    emit viewsChanged();
}

bool NodePages::SavePendingEdits() {
    if (!d_->shown || !ctx_) return true;
    bool ok = true;
    if (d_->remarksDirty) {
        ok = !d_->readOnly && storage::WriteRemarks(*ctx_, d_->level, d_->id, d_->remarks->Remarks());
        if (ok) d_->remarksDirty = false;
    }
    if (d_->attributesDirty) {
        if (d_->readOnly) {
            ok = false;
        } else {
            d_->WriteAttributes();
        }
    }
    return ok;
}

void NodePages::RememberActiveTab() {
    if (!d_->shown || d_->IsTemplate()) return;
    app::IniFile ini(d_->Ini());
    ini.WriteString(kTabsSection, d_->TabKey(), ActiveTabName().toStdString());
    ini.Save();
}

const vmx::records::TNodeData* NodePages::ShownRecord() const { return d_->shown ? &d_->rec : nullptr; }
bool NodePages::HasShownNode() const { return d_->shown; }
int NodePages::ShownLevel() const { return d_->level; }
std::int64_t NodePages::ShownId() const { return d_->id; }

bool NodePages::SpectrumTabVisible() const { return isTabVisible(indexOf(d_->spectrumTab)); }
bool NodePages::DataTabVisible() const { return isTabVisible(indexOf(d_->dataTab)); }

bool NodePages::TabVisible(const QString& name) const {
    const int index = d_->TabIndex(name);
    return index >= 0 && isTabVisible(index);
}

bool NodePages::ActivateTab(const QString& name) {
    if (!TabVisible(name)) return false;
    setCurrentIndex(d_->TabIndex(name));
    return true;
}

QString NodePages::ActiveTabName() const { return currentWidget() ? currentWidget()->objectName() : QString(); }

void NodePages::ShowProperties() {
    d_->RefreshProperties();
    setCurrentWidget(d_->propertiesTab);
}

void NodePages::ZoomIn() { d_->preview->ZoomIn(); }
void NodePages::ZoomOut() { d_->preview->ZoomOut(); }
void NodePages::ZoomReset() { d_->preview->ZoomReset(); }

QWidget* NodePages::PictureArea() const { return d_->pictureArea; }

const std::vector<vmx::storage::Remark>& NodePages::Remarks() const { return d_->remarks->Remarks(); }

void NodePages::InsertRemark() {
    if (!d_->shown || d_->readOnly) return;
    const int current = d_->remarkGrid->currentIndex().row();
    const int row = d_->remarks->Insert(current < 0 ? d_->remarks->rowCount() : current + 1,
                                        storage::Remark{Today(), std::string()});
    d_->remarkGrid->setCurrentIndex(d_->remarks->index(row, 1));
    d_->remarksDirty = true;
    d_->UpdateRemarkText();
}

bool NodePages::SetRemarkText(int row, const QString& text) {
    if (!d_->shown || d_->readOnly || !d_->remarks->SetText(row, text)) return false;
    d_->remarksDirty = true;
    d_->remarkGrid->resizeRowToContents(row);
    d_->UpdateRemarkText();
    return true;
}

void NodePages::EditRemark(int row) {
    if (!d_->shown || d_->readOnly || row < 0 || row >= d_->remarks->rowCount()) return;
    const auto text = MemoEditor::Edit(
        QString::fromStdString(d_->remarks->Remarks()[static_cast<std::size_t>(row)].text), this);
    if (text) SetRemarkText(row, *text);
}

bool NodePages::DeleteRemark(int row) {
    if (!d_->shown || d_->readOnly || row < 0 || row >= d_->remarks->rowCount()) return false;
    if (d_->prompter &&
        !d_->prompter->Confirm("guiDeleteMemo",
                               tr("Are you sure you want to delete current memo?").toStdString()))
        return false;
    d_->remarks->Remove(row);
    d_->remarksDirty = true;
    d_->UpdateRemarkText();
    return true;
}

const std::vector<vmx::records::AttributeEntry>& NodePages::Attributes() const { return d_->attributes->Entries(); }

std::vector<int> NodePages::MissingAttributeNumbers() const { return d_->attributes->Missing(); }

bool NodePages::AddAttribute(int number, int row) {
    if (!d_->shown || d_->level == kLevelMeasurement || d_->readOnly) return false;
    const int at = row < 0 ? d_->attributes->rowCount() : std::min(row + 1, d_->attributes->rowCount());
    if (!d_->attributes->InsertAt(at, number)) return false;
    d_->attributesDirty = true;
    d_->WriteAttributes();
    d_->attributeGrid->setCurrentIndex(d_->attributes->index(at, 2));
    return true;
}

bool NodePages::InsertAttribute(int number, int row) {
    if (!d_->shown || d_->level == kLevelMeasurement || d_->readOnly) return false;
    const int at = row < 0 ? 0 : std::min(row, d_->attributes->rowCount());
    if (!d_->attributes->InsertAt(at, number)) return false;
    d_->attributesDirty = true;
    d_->WriteAttributes();
    d_->attributeGrid->setCurrentIndex(d_->attributes->index(at, 2));
    return true;
}

bool NodePages::DeleteAttribute(int row) {
    if (!d_->shown || d_->level == kLevelMeasurement || d_->readOnly) return false;
    if (!d_->attributes->Remove(row)) return false;
    d_->attributesDirty = true;
    d_->WriteAttributes();
    return true;
}

bool NodePages::SetAttributeValue(int row, const QString& value) {
    if (!d_->shown || d_->level == kLevelMeasurement || d_->readOnly) return false;
    return d_->attributes->setData(d_->attributes->index(row, 2), value, Qt::EditRole);
}

QTableView* NodePages::ValueGrid() const { return d_->valueGrid; }
QTableView* NodePages::SummaryGrid() const { return d_->summaryGrid; }
QTableView* NodePages::RemarkGrid() const { return d_->remarkGrid; }
QTableView* NodePages::AttributeGrid() const { return d_->attributeGrid; }
QTableView* NodePages::PropertiesGrid() const { return d_->propertiesGrid; }
PreviewChart* NodePages::Preview() const { return d_->preview; }
MaskPage* NodePages::Masks() const { return d_->maskTab; }

void NodePages::RedrawPreview() {
    if (!d_->IsMeasurement() || d_->rec.IsTemplate || !HasPreview(d_->rec.DataKind)) return;
    d_->preview->DrawRecord(d_->rec, d_->rec.Quantity, false, d_->ThreeLineValues());
}

void NodePages::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) d_->Retranslate();
    QTabWidget::changeEvent(event);
}

}  // namespace vmx::gui
