/*
 * Edits the speed, bearing and frequency tables of a list of points, saves them and prints a
 * summary of them. The settings of the points are loaded into settings_, which runs parallel to
 * pointList_, and the frequency grids show just the entry at current_. What is typed into those
 * grids stays in the cells until CollectTables checks it and copies it to settings_, so changing,
 * saving, printing or leaving the current point calls it first and stops when it fails. Changes
 * are then made in settings_, and FillPointRow and FillTables rewrite the widgets from there.
 * filling_ marks such rewrites of the points grid, so that they are not taken for edits.
 */
#include "summary_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/texts.h"
#include "diagnostics/masks.h"
#include "linear_mask_dialogs.h"
#include "records/kinds.h"
#include "report_preview.h"
#include "reports/common.h"
#include "reports/summary_report.h"
#include "storage/mask_rows.h"

namespace vmx::gui {
namespace {

// The values are column indices and must keep the order of the header labels set in the
// constructor.
enum PointColumn { ColName, ColRpm, ColHz, ColBearing };
// Same rule for the frequency grids: FillTables writes and CollectTables reads by these indices.
enum RowColumn { ColDescr, ColFreq, ColOn, ColHarm, ColSubHarm, ColMod, ColModFreq };

QString Number(double v) { return QString::number(v, 'g', 10); }

// The item has no owner until setItem hands it to a table.
QTableWidgetItem* Item(const QString& text, bool editable = true) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

// The measurement pointers in `points` are kept, not copied, and ShowPoint and Print read them
// later, so the records must outlive the dialog, as must `data` and `prompter`.
SummaryDialog::SummaryDialog(storage::TdmData& data, app::Prompter& prompter, DatabaseWriter write,
                             std::vector<Point> points, QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter), write_(std::move(write)), pointList_(std::move(points)) {
    setWindowTitle(tr("Report settings"));
    auto* tools = new QToolBar(this);
    tools->addAction(tr("Insert frequencies from bearing parameters for all measurement types"), this,
                     [this] { InsertBearingRows(true); })->setObjectName(QStringLiteral("btnMoveAll"));
    tools->addAction(tr("Insert frequencies from bearing parameters"), this, [this] { InsertBearingRows(false); })
        ->setObjectName(QStringLiteral("btnMoveOne"));
    tools->addAction(tr("Print a report"), this, &SummaryDialog::Print)->setObjectName(QStringLiteral("btnPrint"));
    tools->addAction(tr("Save the changes"), this, &SummaryDialog::Save)->setObjectName(QStringLiteral("btnSave"));
    tools->addAction(tr("Exit"), this, &QDialog::close)->setObjectName(QStringLiteral("btnExit"));

    points_ = new QTableWidget(0, 4, this);
    points_->setObjectName(QStringLiteral("dbgPoints"));
    points_->setHorizontalHeaderLabels({tr("Point"), tr("Rot/Min"), tr("Frequency, Hz"), tr("Bearing type")});
    points_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    points_->setSelectionBehavior(QAbstractItemView::SelectRows);
    points_->setSelectionMode(QAbstractItemView::SingleSelection);

    pages_ = new QTabWidget(this);
    // Indexed by table number like grids_, so the order A, V, S, envelope has to match in units,
    // titles and the tab positions.
    const QString units[] = {QString::fromStdString(records::QuantityName(records::QuantityA)),
                             QString::fromStdString(records::QuantityName(records::QuantityV)),
                             QString::fromStdString(records::QuantityName(records::QuantityS)),
                             QString::fromStdString(app::Tr("strIntStateEnv"))};
    const QString titles[] = {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("S"), units[3]};
    for (int t = 0; t < reports::kSummaryTables; ++t) {
        auto* grid = new QTableWidget(0, 7);
        grid->setObjectName(QStringLiteral("grid%1").arg(t));
        grid->setHorizontalHeaderLabels({tr("Description"), tr("Frequency, Hz"), tr("On"), tr("Harmonics"),
                                         tr("Subharmonics"), tr("Modulations"), tr("Mod. frequency, Hz")});
        grid->horizontalHeader()->setSectionResizeMode(ColDescr, QHeaderView::Stretch);
        // The tab index and the table index are the same number; ShowPoint, CollectTables and
        // InsertBearingRows rely on this, so no page may be put in front of the grids.
        grids_[static_cast<std::size_t>(t)] = grid;
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(units[t]));
        layout->addWidget(grid);
        pages_->addTab(page, titles[t]);
    }
    // Added after the grids, so its index is kSummaryTables, which InsertBearingRows uses to tell
    // it from a table page.
    auto* bearingPage = new QWidget;
    printBearing_ = new QCheckBox(tr("print"), bearingPage);
    auto* bl = new QVBoxLayout(bearingPage);
    bl->addWidget(new QLabel(QString::fromStdString(app::Tr("strDataTypeNameBear"))));
    bl->addWidget(printBearing_);
    bl->addStretch();
    pages_->addTab(bearingPage, QString::fromStdString(app::Tr("strDataTypeNameBear")));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(tools);
    layout->addWidget(points_, 1);
    layout->addWidget(pages_, 2);

    filling_ = true;
    std::vector<const records::TNodeData*> tachos;
    for (const Point& p : pointList_) {
        tachos.clear();
        for (const records::TNodeData* rec : p.measurements)
            if (rec->DataKind == records::DataKindTacho) tachos.push_back(rec);
        // Has to come before FillPointRow, which reads the entry of the new row from settings_.
        settings_.push_back(reports::LoadPointFrequencies(data_, p.id, tachos));
        points_->insertRow(points_->rowCount());
        FillPointRow(points_->rowCount() - 1);
    }
    filling_ = false;
    // Connected after the rows are filled, so the first fill reaches no slot.
    connect(points_, &QTableWidget::cellChanged, this, &SummaryDialog::PointEdited);
    connect(points_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == ColBearing) ChooseBearing();
    });
    connect(points_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowPoint(row); });
    // Selecting the first row runs ShowPoint(0) through the connection above, which sets current_
    // and fills the grids. With no points current_ stays -1, and the methods that work on the
    // current point return at once.
    if (!pointList_.empty()) points_->setCurrentCell(0, ColRpm);
    resize(760, 560);
}

// setItem emits cellChanged, which would lead back into PointEdited, hence filling_. The earlier
// value is put back rather than false, because the constructor calls this with the flag already
// set.
void SummaryDialog::FillPointRow(int row) {
    const bool was = filling_;
    filling_ = true;
    const reports::PointFrequencies& p = settings_[static_cast<std::size_t>(row)];
    points_->setItem(row, ColName, Item(QString::fromStdString(pointList_[static_cast<std::size_t>(row)].name), false));
    points_->setItem(row, ColRpm, Item(Number(p.rpm)));
    points_->setItem(row, ColHz, Item(Number(p.Frequency())));
    // A bearing of 0 means none is chosen. Then, or when the mask has no name, the cell shows just
    // " ...", and a double click on it still opens the catalogue.
    const auto name = p.bearing != 0 ? storage::MaskName(data_, p.bearing) : std::nullopt;
    points_->setItem(row, ColBearing, Item(QString::fromStdString(name.value_or("")) + QStringLiteral(" ..."), false));
    filling_ = was;
}

// Moving between cells of one row also arrives here and ends at the test for current_, so the
// grids are not refilled over pending edits.
void SummaryDialog::ShowPoint(int row) {
    if (filling_ || row == current_ || row < 0) return;
    // The old point is collected while current_ still names it. If a row is refused, the selection
    // goes back to that point and its grids keep what was typed.
    if (current_ >= 0 && !CollectTables()) {
        filling_ = true;
        points_->setCurrentCell(current_, ColRpm);
        filling_ = false;
        return;
    }
    current_ = row;
    FillTables();
    // Only the pages of the kinds the point has.
    bool has[5] = {};
    for (const records::TNodeData* rec : pointList_[static_cast<std::size_t>(row)].measurements)
        if (!rec->IsTemplate)
            if (const int tab = reports::SummaryTabOf(*rec); tab >= 0) has[tab] = true;
    // Hiding a page leaves its grid filled, and CollectTables goes through all the tables, so rows
    // on hidden pages are kept.
    for (int t = 0; t < 5; ++t) pages_->setTabVisible(t, has[t]);
    // A hidden page must not stay current: a point with only V and envelope data moves from A to
    // index 1. If the point has no page at all, the index is left alone.
    if (!pages_->isTabVisible(pages_->currentIndex()))
        for (int t = 0; t < 5; ++t)
            if (has[t]) {
                pages_->setCurrentIndex(t);
                break;
            }
}

// Replaces everything in the grids, so pending edits must have been collected before. The grids'
// own change signals are not connected, so no guard is needed here.
void SummaryDialog::FillTables() {
    if (current_ < 0) return;
    const reports::PointFrequencies& p = settings_[static_cast<std::size_t>(current_)];
    for (int t = 0; t < reports::kSummaryTables; ++t) {
        QTableWidget* grid = grids_[static_cast<std::size_t>(t)];
        const auto& rows = p.tables[static_cast<std::size_t>(t)];
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < grid->rowCount(); ++r) {
            const reports::FrequencyRow& f = rows[static_cast<std::size_t>(r)];
            const bool automatic = f.origin != reports::RowOrigin::User;
            // Counts below the limit are shown as "none": a harmonic count of 1 reads "none" while
            // 2 reads "2", but a modulation count of 1 is shown as "1". CollectTables reads "none"
            // back as 0.
            auto none = [](int k, int below) { return k < below ? tr("none") : QString::number(k); };
            grid->setItem(r, ColDescr, Item(QString::fromStdString(f.descr)));
            // Only rows of user origin have an editable frequency; the others get theirs from the
            // speed or the bearing.
            grid->setItem(r, ColFreq, Item(Number(f.freq), !automatic));
            grid->setItem(r, ColOn, Item(f.active ? tr("yes") : tr("no")));
            grid->setItem(r, ColHarm, Item(none(f.harmK, 2)));
            grid->setItem(r, ColSubHarm, Item(none(f.subHarmK, 2)));
            grid->setItem(r, ColMod, Item(none(f.modK, 1)));
            grid->setItem(r, ColModFreq, Item(Number(f.modFreq)));
            // Origin and coefficient have no column, so they travel with the description item.
            // Replacing that item without these two roles would make CollectTables lose them.
            grid->item(r, ColDescr)->setData(Qt::UserRole, static_cast<int>(f.origin));
            grid->item(r, ColDescr)->setData(Qt::UserRole + 1, f.koef);
        }
    }
    printBearing_->setChecked(p.printBearing);
}

// Reads all the grids into a copy and assigns it to the point only when every row has passed, so a
// refused row leaves settings_ untouched. Returns true when there is no current point, as there is
// nothing to check.
bool SummaryDialog::CollectTables() {
    if (current_ < 0) return true;
    reports::PointFrequencies& p = settings_[static_cast<std::size_t>(current_)];
    // Starting from a copy carries over what the grids do not show, such as the speed and the
    // bearing.
    reports::PointFrequencies next = p;
    // Text that is no whole number, "none" in any language included, counts as 0.
    auto count = [](const QTableWidgetItem* item) {
        bool ok = false;
        const int v = item ? item->text().toInt(&ok) : 0;
        return ok ? v : 0;
    };
    auto number = [](const QTableWidgetItem* item) { return item ? item->text().toDouble() : 0.0; };
    for (int t = 0; t < reports::kSummaryTables; ++t) {
        QTableWidget* grid = grids_[static_cast<std::size_t>(t)];
        auto& rows = next.tables[static_cast<std::size_t>(t)];
        rows.clear();
        for (int r = 0; r < grid->rowCount(); ++r) {
            reports::FrequencyRow f;
            const QTableWidgetItem* descr = grid->item(r, ColDescr);
            f.descr = descr ? descr->text().left(static_cast<int>(reports::kSummaryDescrMax)).toStdString() : "";
            f.origin = descr ? static_cast<reports::RowOrigin>(descr->data(Qt::UserRole).toInt()) : reports::RowOrigin::User;
            f.koef = descr ? descr->data(Qt::UserRole + 1).toDouble() : 0;
            f.freq = reports::Round3(number(grid->item(r, ColFreq)));
            // Only the exact translated "yes" switches a row on; any other text switches it off.
            f.active = grid->item(r, ColOn) && grid->item(r, ColOn)->text() == tr("yes");
            f.harmK = count(grid->item(r, ColHarm));
            f.subHarmK = count(grid->item(r, ColSubHarm));
            f.modK = count(grid->item(r, ColMod));
            f.modFreq = reports::Round3(number(grid->item(r, ColModFreq)));
            reports::NormaliseRow(f);
            // Text that cannot be read as a number has become 0 by now, so it is refused like an
            // empty cell. The page and the cell are brought up before the warning to show which
            // row is meant.
            if (f.freq == 0) {
                pages_->setCurrentIndex(t);
                grid->setCurrentCell(r, ColFreq);
                QMessageBox::warning(this, windowTitle(), tr("Frequency value must be defined!"));
                return false;
            }
            rows.push_back(std::move(f));
        }
    }
    next.printBearing = printBearing_->isChecked();
    p = std::move(next);
    return true;
}

// Only the speed is stored, and either column can set it: 1500 in the Rot/Min column gives 1500,
// and 25 in the Hz column gives 25 * 60 = 1500. FillPointRow then rewrites both cells from it so
// that they agree.
void SummaryDialog::PointEdited(int row, int column) {
    if (filling_ || row < 0 || (column != ColRpm && column != ColHz)) return;
    // Needed before the refresh, which works on settings_, because FillTables below would
    // otherwise overwrite edits still in the grids. For another row the grids belong to a
    // different point and are left alone.
    if (row == current_ && !CollectTables()) return;
    reports::PointFrequencies& p = settings_[static_cast<std::size_t>(row)];
    const double value = points_->item(row, column)->text().toDouble();
    p.rpm = column == ColRpm ? value : value * 60;
    reports::RefreshAutomaticRows(p);
    FillPointRow(row);
    if (row == current_) FillTables();
}

std::optional<diagnostics::LinearMask> SummaryDialog::BearingMask(std::int64_t maskId) const {
    if (maskId == 0) return std::nullopt;
    return diagnostics::LoadLinearMask(data_, maskId);
}

// The id is stored only if its mask can be loaded; otherwise the bearing becomes 0 and
// ChangeBearing gets an empty mask. The grids are collected first because they are refilled from
// settings_ at the end.
void SummaryDialog::SetBearing(std::int64_t maskId) {
    if (current_ < 0 || !CollectTables()) return;
    reports::PointFrequencies& p = settings_[static_cast<std::size_t>(current_)];
    const auto mask = BearingMask(maskId);
    p.bearing = mask ? static_cast<std::int32_t>(maskId) : 0;
    reports::ChangeBearing(p, mask);
    FillPointRow(current_);
    FillTables();
}

// Works on the current point rather than on the row that was double-clicked. A result of 0 leaves
// the bearing as it was.
void SummaryDialog::ChooseBearing() {
    if (current_ < 0) return;
    const std::int64_t chosen = LinearMaskCatalogue::Run(data_, prompter_, LinearMaskUse::Bearing, {},
                                                         settings_[static_cast<std::size_t>(current_)].bearing, this);
    if (chosen != 0) SetBearing(chosen);
}

// Affects the current point alone. With the V page shown and allTables false the list is {1}; with
// the bearing page shown it stays empty.
void SummaryDialog::InsertBearingRows(bool allTables) {
    if (current_ < 0 || !CollectTables()) return;
    reports::PointFrequencies& p = settings_[static_cast<std::size_t>(current_)];
    std::vector<int> tables;
    if (allTables) tables = {0, 1, 2, 3};
    else if (pages_->currentIndex() < reports::kSummaryTables) tables = {pages_->currentIndex()};
    reports::InsertBearingRows(p, BearingMask(p.bearing), tables);
    FillTables();
}

// Only the current point needs collecting, since ShowPoint collected the others when they were
// left. All points are written in a single write_ call, whose result is returned.
bool SummaryDialog::Save() {
    if (!CollectTables()) return false;
    return write_([this] {
        for (std::size_t i = 0; i < pointList_.size(); ++i) reports::SavePointFrequencies(data_, pointList_[i].id, settings_[i]);
    });
}

// Prints the settings as they stand in the dialog, without saving them. Points for which
// SummaryTabsOf finds no tabs are left out, and if none remain a message appears instead of the
// report.
void SummaryDialog::Print() {
    if (!CollectTables()) return;
    std::vector<reports::SummaryPoint> points;
    for (std::size_t i = 0; i < pointList_.size(); ++i) {
        reports::SummaryPoint p{pointList_[i].id, pointList_[i].name, settings_[i], {}};
        p.tabs = reports::SummaryTabsOf(settings_[i], pointList_[i].measurements);
        if (!p.tabs.empty()) points.push_back(std::move(p));
    }
    if (points.empty()) {
        QMessageBox::information(this, windowTitle(), QString::fromStdString(app::Tr("rptSkipNoFrequency")));
        return;
    }
    // Loaded afresh for each print, so page settings changed while the dialog is open take effect.
    app::ProgramSettings s;
    s.Load();
    ShowReport(reports::SummaryDocument(points, reports::ReportSettingsOf(s)), this);
}

// Refuses the close event and goes through done(), so that the window's close button, the Exit
// action and Escape all meet the same question.
void SummaryDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    done(QDialog::Rejected);
}

// Asks whether or not anything was changed. Cancel, or Yes followed by a failed Save, keeps the
// dialog open; No drops what has not been saved.
void SummaryDialog::done(int r) {
    if (closing_) return QDialog::done(r);
    const auto answer = QMessageBox::question(this, windowTitle(), tr("Do you want to save changes before close!"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::Yes && !Save()) return;
    // Set before the base call so that a further done() goes straight through without a second
    // question.
    closing_ = true;
    QDialog::done(r);
}

}  // namespace vmx::gui
