/*
 * Editors for the threshold levels of defect types and bearing types. ZoneEditor is the shared
 * part: three thresholds that divide a quantity into four zones, each with a text.
 * DefectTypesDialog lists the defect types and opens a DefectEditor for one of them, whereas
 * BearingTypesDialog edits the current row in fields under its grid. In both cases input is
 * checked into local values first, then copied to a row and saved through WriterOver(), and the
 * grid is reloaded from storage. The grid row number doubles as the index into rows_, so the two
 * must be refilled together.
 */
#include "level_dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database_writer.h"
#include "render/qt_text.h"
#include "app/interaction.h"
#include "catalogue_grid.h"
#include "diagnostics/defect_types.h"
#include "diagnostics/levels.h"
#include "mask_dialog_rules.h"

namespace vmx::gui {

namespace diag = vmx::diagnostics;

namespace {


// Up to seven significant digits with the user's decimal sign; an unset threshold shows as an
// empty field, which ParseThreshold() turns back into "unset".
QString ShowThreshold(const std::optional<double>& v) { return v ? QLocale().toString(*v, 'g', 7) : QString(); }

// Empty is "no threshold"; text that is no number is refused by the caller.
std::optional<double> ParseThreshold(const QString& text, bool* ok) {
    *ok = true;
    // Since both an empty field and a bad one give no value, the caller has to look at ok to tell
    // them apart. Blanks alone count as empty.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    double v = QLocale().toDouble(t, ok);
    // Second try with the plain decimal point: where the locale expects "2,5" and rejects "2.5",
    // the latter is still read as 2.5. This call also sets ok afresh.
    if (!*ok) v = QLocale::c().toDouble(t, ok);
    return *ok ? std::optional<double>(v) : std::nullopt;
}

// The names take the width the thresholds leave.
void StretchNames(QTableWidget* grid) {
    // MakeCatalogueGrid() lets the last column stretch; that must be switched off, or it would
    // share the spare width with the names.
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// The thresholds of a zone editor, or the message that says which one is no number.
bool ReadThresholds(const ZoneEditor* zones, vmx::app::Prompter& prompter, std::array<std::optional<double>, 3>& out) {
    // Stops at the first bad field, with the earlier values already written to out. Callers
    // therefore pass a local array and copy it to their row only on success.
    for (int i = 0; i < 3; ++i) {
        bool ok = true;
        out[static_cast<std::size_t>(i)] = ParseThreshold(zones->Threshold(i)->text(), &ok);
        if (!ok) {
            // The typed text is inserted last, so a "%1" inside it is not taken for a place
            // marker.
            prompter.ShowError("guiThresholdNotNumber",
                               ZoneEditor::tr("Threshold %1: \"%2\" is not a number.")
                                   .arg(i + 1)
                                   .arg(zones->Threshold(i)->text())
                                   .toStdString());
            zones->Threshold(i)->setFocus();
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Zone editor

ZoneEditor::ZoneEditor(const QString& objectPrefix, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // A threshold borders two zones but has one input field, so a label repeats it beside the
    // other zone. With 1, 2 and 3 entered, the rows read "Below 1", "1 < Ampl < 2", "2 < Ampl < 3"
    // and "Above 3".
    std::array<QLabel*, 3> mirrors{};
    for (std::size_t i = 0; i < 3; ++i) {
        thresholds_[i] = new QLineEdit(this);
        thresholds_[i]->setObjectName(objectPrefix + QStringLiteral("Threshold%1").arg(i + 1));
        thresholds_[i]->setMaximumWidth(80);
        mirrors[i] = new QLabel(this);
        mirrors[i]->setMinimumWidth(50);
        mirrors[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Keeps the repeated value in step, both while typing and when SetValues() fills the
        // fields.
        connect(thresholds_[i], &QLineEdit::textChanged, mirrors[i], &QLabel::setText);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        texts_[i] = new QPlainTextEdit(this);
        texts_[i]->setObjectName(objectPrefix + QStringLiteral("Recommend%1").arg(i + 1));
        texts_[i]->setMinimumHeight(48);
        captions_[i] = new QLabel(this);
        captions_[i]->setAlignment(Qt::AlignCenter);
    }
    // "Below" T1 | T1 "< x <" T2 | T2 "< x <" T3 | "Above" T3, each beside its zone's text.
    grid->addWidget(captions_[0], 0, 1);
    grid->addWidget(thresholds_[0], 0, 2);
    grid->addWidget(mirrors[0], 1, 0);
    grid->addWidget(captions_[1], 1, 1);
    grid->addWidget(thresholds_[1], 1, 2);
    grid->addWidget(mirrors[1], 2, 0);
    grid->addWidget(captions_[2], 2, 1);
    grid->addWidget(thresholds_[2], 2, 2);
    grid->addWidget(captions_[3], 3, 1);
    grid->addWidget(mirrors[2], 3, 2);
    for (int i = 0; i < 4; ++i) grid->addWidget(texts_[static_cast<std::size_t>(i)], i, 3);
    grid->setColumnStretch(3, 1);
    // Must be set before Retranslate(), which builds the two middle captions from it.
    quantity_ = QStringLiteral("Ampl");
    Retranslate();
}

// Redraws the captions as well, so a caller that sets a translated quantity needs no separate
// Retranslate().
void ZoneEditor::SetQuantity(const QString& quantity) {
    quantity_ = quantity;
    Retranslate();
}

void ZoneEditor::Retranslate() {
    captions_[0]->setText(tr("Below"));
    captions_[1]->setText(QStringLiteral("< %1 <").arg(quantity_));
    captions_[2]->setText(captions_[1]->text());
    captions_[3]->setText(tr("Above"));
}

// Replaces everything shown; empty arguments clear the editor, which is how BearingTypesDialog
// starts a new type.
void ZoneEditor::SetValues(const std::array<std::optional<double>, 3>& thresholds,
                           const std::array<std::string, 4>& texts) {
    for (std::size_t i = 0; i < 3; ++i) thresholds_[i]->setText(ShowThreshold(thresholds[i]));
    for (std::size_t i = 0; i < 4; ++i) texts_[i]->setPlainText(Q(texts[i]));
}

// Text that is no number comes back as unset, just like an empty field, and no message is shown.
// The saving code goes through ReadThresholds() instead, which can refuse it.
std::array<std::optional<double>, 3> ZoneEditor::Thresholds() const {
    std::array<std::optional<double>, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        bool ok = true;
        out[i] = ParseThreshold(thresholds_[i]->text(), &ok);
    }
    return out;
}

std::array<std::string, 4> ZoneEditor::Texts() const {
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = texts_[i]->toPlainText().toStdString();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Defect types

DefectTypesDialog::DefectTypesDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, QWidget* parent)
    : CatalogueBase(data, prompter, "frmDefectLevels", "grdDefects", 4, 0, parent) {
    StretchNames(grid_);
    // Lets eventFilter() see Insert and Delete before the grid handles the key.
    grid_->installEventFilter(this);
    insert_ = new QPushButton(this);
    insert_->setObjectName(QStringLiteral("btnInsert"));
    edit_ = new QPushButton(this);
    edit_->setObjectName(QStringLiteral("btnEdit"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("btnClose"));
    auto* top = new QHBoxLayout;
    top->addWidget(insert_);
    top->addWidget(edit_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    connect(insert_, &QPushButton::clicked, this, [this] { InsertType(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditCurrent(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditCurrent(); });
    // Closing counts as acceptance, so SelectedId() then gives the current row's ID.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    Retranslate();
    Reload();
    resize(560, 360);
}

void DefectTypesDialog::Reload() {
    // Remembered before the grid is emptied, because clearing the rows also loses the current one.
    const std::int64_t current = CurrentId();
    rows_ = vmx::storage::LevelTypes(data_, true);
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& t = rows_[static_cast<std::size_t>(r)];
        grid_->setItem(r, 0, CatalogueCell(Q(t.name), t.id));
        // Columns 1 to 3 hold the three thresholds. Every cell carries the ID, though the base
        // class reads it from column 0.
        for (int i = 0; i < 3; ++i) grid_->setItem(r, 1 + i, CatalogueCell(ShowThreshold(t.dbm[static_cast<std::size_t>(i)]), t.id));
    }
    // Falls back to the first row if the remembered type is gone or nothing was current before.
    SetCurrentOrFirst(current);
    edit_->setEnabled(!rows_.empty());
}

void DefectTypesDialog::InsertType() {
    // ID 0 opens the editor on a new type.
    DefectEditor editor(data_, prompter_, 0, this);
    if (editor.exec() != QDialog::Accepted) return;
    Reload();
    // The new row exists in the grid only after Reload(), so it can be made current only now.
    SetCurrentOrFirst(editor.TypeId());
}

void DefectTypesDialog::EditCurrent() {
    const std::int64_t id = CurrentId();
    // Without this check an empty list would open the editor for a new type, since 0 means just
    // that there.
    if (id == 0) return;
    DefectEditor editor(data_, prompter_, id, this);
    if (editor.exec() == QDialog::Accepted) Reload();
}

void DefectTypesDialog::DeleteCurrent() {
    // The spectrum window lists defect types by their position (LTYPE -k is the k-th): a gap
    // would shift every later one.
    prompter_.ShowWarning("guiDefectNotDeleted", tr("Defect types cannot be deleted.").toStdString());
}

bool DefectTypesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            DeleteCurrent();
            // Returning true ends the key press here, so the grid does not act on it too.
            return true;
        }
        if (key == Qt::Key_Insert) {
            InsertType();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DefectTypesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void DefectTypesDialog::Retranslate() {
    setWindowTitle(tr("Defects"));
    grid_->setHorizontalHeaderLabels({tr("Name"), tr("Threshold N1"), tr("Threshold N2"), tr("Threshold N3")});
    insert_->setText(tr("Insert"));
    edit_->setText(tr("Edit"));
    close_->setText(tr("Close"));
}

// ---------------------------------------------------------------------------------------------
// Defect editor

DefectEditor::DefectEditor(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t typeId,
                           QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter) {
    setObjectName(QStringLiteral("frmAddEditDefect"));
    if (typeId != 0) {
        // If no row can be read for the ID, row_ keeps its default values and the editor opens as
        // for a new type.
        if (auto row = vmx::storage::ReadLevelType(data_, typeId)) row_ = std::move(*row);
    }
    nameLabel_ = new QLabel(this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edName"));
    name_->setMaxLength(50);
    zones_ = new ZoneEditor(QStringLiteral("ed"), this);
    linesLabel_ = new QLabel(this);
    lines_ = new QTableWidget(0, 3, this);
    lines_->setObjectName(QStringLiteral("grdLines"));
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    addLine_ = new QPushButton(this);
    addLine_->setObjectName(QStringLiteral("btnAddLine"));
    deleteLine_ = new QPushButton(this);
    deleteLine_->setObjectName(QStringLiteral("btnDeleteLine"));
    help_ = new QPushButton(QStringLiteral("?"), this);
    help_->setObjectName(QStringLiteral("btnHelp"));
    help_->setMaximumWidth(30);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("btnSave"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel_);
    nameRow->addWidget(name_, 1);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(linesLabel_);
    lineButtons->addStretch();
    lineButtons->addWidget(addLine_);
    lineButtons->addWidget(deleteLine_);
    lineButtons->addWidget(help_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(zones_);
    layout->addLayout(lineButtons);
    layout->addWidget(lines_, 1);
    layout->addLayout(bottom);

    name_->setText(Q(row_.name));
    zones_->SetValues(row_.dbm, row_.dbmRecommend);
    // The lines are stored as one encoded value; they are unpacked into table rows here and packed
    // again in Save().
    for (const auto& line : diag::DecodeDefectLines(row_.defectLines)) {
        const int r = lines_->rowCount();
        lines_->insertRow(r);
        lines_->setItem(r, 0, new QTableWidgetItem(Q(line.name)));
        lines_->setItem(r, 1, new QTableWidgetItem(Q(line.formula)));
        lines_->setItem(r, 2, new QTableWidgetItem(QString::number(line.harmonics)));
    }
    connect(addLine_, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(deleteLine_, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(help_, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    Retranslate();
    resize(720, 560);
}

void DefectEditor::AddLine() {
    const int r = lines_->rowCount();
    lines_->insertRow(r);
    lines_->setItem(r, 0, new QTableWidgetItem);
    lines_->setItem(r, 1, new QTableWidgetItem);
    // A new line starts with harmonic 0, which the help text explains as all harmonics on the
    // interval.
    lines_->setItem(r, 2, new QTableWidgetItem(QStringLiteral("0")));
    lines_->setCurrentCell(r, 0);
}

void DefectEditor::DeleteLine() {
    // No current row gives -1, in which case nothing is removed.
    if (lines_->currentRow() >= 0) lines_->removeRow(lines_->currentRow());
}

QString DefectEditor::PlaceholderHelp() {
    return tr("[Fvr]   - Rotation frequency") + '\n' + tr("[Fout]  - Rotation frequency on outer diameter") + '\n' +
           tr("[Fin]   - Rotation frequency on inner diameter") + '\n' +
           tr("[Fball] - Ball or roller rotation frequency") + '\n' + tr("[Fsep]  - Separator rotation frequency") +
           '\n' + tr("[z]     - Rolling solid quantity") + "\n\n" + tr("Harmonic=0 - All harmonics on interval") +
           '\n' + tr("Harmonic=n -  n harmonics on interval");
}

void DefectEditor::ShowHelp() { prompter_.ShowInfo("guiDefectPlaceholders", PlaceholderHelp().toStdString()); }

// Checks the thresholds and every line before touching row_, then writes, and accepts only if the
// write succeeded. On any failure it returns false and the dialog stays open with the user's input
// in place.
bool DefectEditor::Save() {
    std::array<std::optional<double>, 3> thresholds{};
    if (!ReadThresholds(zones_, prompter_, thresholds)) return false;
    std::vector<diag::DefectLine> lines;
    for (int r = 0; r < lines_->rowCount(); ++r) {
        auto text = [this, r](int column) {
            const QTableWidgetItem* item = lines_->item(r, column);
            // A cell may have no item at all, which reads as empty text.
            return item ? item->text().trimmed() : QString();
        };
        bool ok = true;
        // An empty count means 0. "-1" and "3.5" fail the conversion, while "70000" converts but
        // exceeds the limit.
        const uint harmonics = text(2).isEmpty() ? 0u : text(2).toUInt(&ok);
        if (!ok || harmonics > 65535) {
            prompter_.ShowError("guiHarmonicNotNumber",
                                tr("Line %1: the harmonic count \"%2\" must be a whole number from 0 to 65535.")
                                    .arg(r + 1)
                                    .arg(text(2))
                                    .toStdString());
            return false;
        }
        // The cast is exact only because of the range check above; 70000 would otherwise wrap to
        // 4464.
        lines.push_back({text(0).toStdString(), text(1).toStdString(), static_cast<std::uint16_t>(harmonics)});
    }
    row_.name = name_->text().toStdString();
    row_.dbm = thresholds;
    row_.dbmRecommend = zones_->Texts();
    row_.defectLines = diag::EncodeDefectLines(lines);
    // A negative ltype marks an existing defect type and is kept, so editing does not move the
    // type in the spectrum window's list. Storing the returned ID makes row_ refer to the saved
    // record.
    if (!WriterOver(&prompter_)([&] {
            // A type that is not a defect type yet becomes the next one.
            if (row_.ltype >= 0) row_.ltype = diag::NewDefectLtype(data_);
            row_.id = vmx::storage::SaveLevelType(data_, row_);
        }))
        return false;
    accept();
    return true;
}

void DefectEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void DefectEditor::Retranslate() {
    setWindowTitle(tr("Defect"));
    nameLabel_->setText(tr("Name"));
    // Refreshes the zone captions too, as the quantity's name is itself translated here.
    zones_->SetQuantity(tr("Ampl"));
    linesLabel_->setText(tr("Lines"));
    lines_->setHorizontalHeaderLabels({tr("Line"), tr("Frequency"), tr("Harmonic")});
    addLine_->setText(tr("Add line"));
    deleteLine_->setText(tr("Delete line"));
    help_->setToolTip(tr("Parameter list"));
    save_->setText(tr("Save"));
    close_->setText(tr("Close"));
}

// ---------------------------------------------------------------------------------------------
// Bearing types

BearingTypesDialog::BearingTypesDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, QWidget* parent)
    : CatalogueBase(data, prompter, "frmBearingTypes", "grdBearingTypes", 7, 0, parent) {
    StretchNames(grid_);
    nameLabel_ = new QLabel(this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edNodeName"));
    name_->setMaxLength(50);
    pages_ = new QTabWidget(this);
    dbm_ = new ZoneEditor(QStringLiteral("edDbm"), pages_);
    // The units are fixed names, not translated, so they are set once; Retranslate() only has to
    // refresh the words around them.
    dbm_->SetQuantity(QStringLiteral("dBm"));
    dbc_ = new ZoneEditor(QStringLiteral("edDbc"), pages_);
    dbc_->SetQuantity(QStringLiteral("dBc"));
    // The tabs are added without titles; Retranslate() fills them in by index, so this order must
    // match the one used there.
    pages_->addTab(dbm_, QString());
    pages_->addTab(dbc_, QString());
    insert_ = new QPushButton(this);
    insert_->setObjectName(QStringLiteral("btnInsert"));
    post_ = new QPushButton(this);
    post_->setObjectName(QStringLiteral("btnPost"));
    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(insert_);
    top->addWidget(post_);
    top->addWidget(delete_);
    top->addStretch();
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel_);
    nameRow->addWidget(name_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(nameRow);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);

    // From here on, moving to another row loads it into the fields; Reload() suspends this while
    // it refills the grid.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { ShowCurrent(); });
    connect(insert_, &QPushButton::clicked, this, [this] { InsertType(); });
    connect(post_, &QPushButton::clicked, this, [this] { Post(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    Retranslate();
    Reload();
    resize(720, 620);
}

void BearingTypesDialog::Reload() {
    // The type being edited goes before the grid's row: after a new type is saved, editing_ holds
    // its ID while the grid still stands on the old row. After a deletion editing_ is empty and
    // the grid's ID no longer exists, so the first row is chosen.
    const std::int64_t current = editing_.id != 0 ? editing_.id : CurrentId();
    rows_ = vmx::storage::LevelTypes(data_, false);
    {
        // Emptying and filling the grid changes the current cell. Unblocked, that would run
        // ShowCurrent() in the middle of the refill and overwrite editing_.
        const QSignalBlocker block(grid_);
        grid_->setRowCount(0);
        grid_->setRowCount(static_cast<int>(rows_.size()));
        for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
            const auto& t = rows_[static_cast<std::size_t>(r)];
            grid_->setItem(r, 0, CatalogueCell(Q(t.name), t.id));
            for (int i = 0; i < 3; ++i) {
                // The dBm thresholds take columns 1 to 3 and the dBc ones columns 4 to 6, matching
                // the header labels.
                grid_->setItem(r, 1 + i, CatalogueCell(ShowThreshold(t.dbm[static_cast<std::size_t>(i)]), t.id));
                grid_->setItem(r, 4 + i, CatalogueCell(ShowThreshold(t.dbc[static_cast<std::size_t>(i)]), t.id));
            }
        }
        SetCurrentOrFirst(current);
    }
    // Called by hand because the signal was blocked, and only once the new rows and the current
    // row are settled.
    ShowCurrent();
}

void BearingTypesDialog::ShowCurrent() {
    const int row = grid_->currentRow();
    // Works on a copy, so typing does not alter rows_; whatever was in the fields unsaved is
    // replaced. Without a valid row the fields are emptied.
    editing_ = row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)]
                                                                : vmx::storage::LevelTypeRow{};
    name_->setText(Q(editing_.name));
    dbm_->SetValues(editing_.dbm, editing_.dbmRecommend);
    dbc_->SetValues(editing_.dbc, editing_.dbcRecommend);
    delete_->setEnabled(editing_.id != 0);
}

void BearingTypesDialog::InsertType() {
    editing_ = vmx::storage::LevelTypeRow{};
    // The number is worked out from the types now loaded in rows_. Nothing is stored until Post().
    editing_.ltype = NewBearingLtype(rows_);
    name_->clear();
    dbm_->SetValues({}, {});
    dbc_->SetValues({}, {});
    // DeleteCurrent() acts on the grid's current row, which is still the previous type while a new
    // one is being entered.
    delete_->setEnabled(false);
    name_->setFocus();
}

bool BearingTypesDialog::Post() {
    std::array<std::optional<double>, 3> dbm{}, dbc{};
    // Both tabs must pass before editing_ changes; a bad dBm value stops the check before dBc is
    // read, so one message appears at a time.
    if (!ReadThresholds(dbm_, prompter_, dbm) || !ReadThresholds(dbc_, prompter_, dbc)) return false;
    editing_.name = name_->text().toStdString();
    editing_.dbm = dbm;
    editing_.dbc = dbc;
    editing_.dbmRecommend = dbm_->Texts();
    editing_.dbcRecommend = dbc_->Texts();
    // The returned ID goes into editing_, which Reload() uses to find the saved row again, be it
    // new or changed.
    if (!WriterOver(&prompter_)([&] { editing_.id = vmx::storage::SaveLevelType(data_, editing_); })) return false;
    Reload();
    return true;
}

bool BearingTypesDialog::DeleteCurrent() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    // A reference into rows_, so it must not be used once Reload() has replaced that list.
    const auto& type = rows_[static_cast<std::size_t>(row)];
    // Checked before the question is asked, so the user does not confirm a deletion that would
    // then be refused.
    if (!diag::CanDeleteLevelType(type.ltype)) {
        prompter_.ShowWarning("guiBuiltInBearingType",
                              tr("\"%1\" is a built-in bearing type and cannot be deleted.").arg(Q(type.name)).toStdString());
        return false;
    }
    if (!prompter_.Confirm("guiDeleteBearingType", tr("Delete bearing type \"%1\" ?").arg(Q(type.name)).toStdString()))
        return false;
    if (!WriterOver(&prompter_)([&] { vmx::storage::DeleteLevelType(data_, type.id); })) return false;
    // Clears the deleted type's ID, otherwise Reload() would look for it instead of using the
    // grid's row.
    editing_ = {};
    Reload();
    return true;
}

void BearingTypesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void BearingTypesDialog::Retranslate() {
    setWindowTitle(tr("Bearing"));
    grid_->setHorizontalHeaderLabels({tr("Name"), QStringLiteral("DBM1"), QStringLiteral("DBM2"),
                                      QStringLiteral("DBM3"), QStringLiteral("DBC1"), QStringLiteral("DBC2"),
                                      QStringLiteral("DBC3")});
    nameLabel_->setText(tr("Node name"));
    pages_->setTabText(0, tr("Bearing(dBm)"));
    pages_->setTabText(1, tr("Lubricant(dBc)"));
    // Unlike in DefectEditor, SetQuantity() is not called again here, so the "Below" and "Above"
    // captions need this refresh.
    dbm_->Retranslate();
    dbc_->Retranslate();
    insert_->setText(tr("Insert"));
    post_->setText(tr("Save"));
    delete_->setText(tr("Delete"));
    close_->setText(tr("Close"));
}

}  // namespace vmx::gui
