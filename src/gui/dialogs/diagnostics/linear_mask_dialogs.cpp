/*
 * Lets the user list, edit, copy, delete and pick bearing line masks, and switch the lines of one
 * mask on and off. The catalogue fills its grid from the database and opens the editor for a new
 * or existing mask; after an accepted edit it reloads, selects that mask and, unless it is only
 * browsing, closes with it as the choice. The editor keeps its working state in the widgets: a
 * mask is unpacked into fields and rows on opening and put together again from their text on
 * saving. The active-lines dialog works instead on a loaded copy of the mask, which its check
 * boxes change and Save writes back. A preview callback, where one is set, receives a mask to
 * draw, or an empty mask to clear the drawing.
 */
#include "linear_mask_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "database_writer.h"
#include "render/qt_text.h"
#include "app/interaction.h"
#include "base/display_format.h"
#include "catalogue_grid.h"
#include "diagnostics/bearing.h"
#include "diagnostics/masks.h"
#include "storage/mask_rows.h"

namespace vmx::gui {

namespace diag = vmx::diagnostics;

namespace {


// A number typed in the user's way or with a point.
double ParseNumber(const QString& text) {
    // The user's locale is tried first, so text that is valid both ways is read the user's way.
    // With a decimal comma, "7,94" is read here, and text this locale rejects gets a second try
    // with a point. Empty or unreadable text gives 0, so callers can't tell it from a typed zero.
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

// Seven significant digits are about what a float holds, so widened float values show no noise
// digits: 7.94f becomes 7.940000057 as a double but still shows as 7.94.
QString ShowNumber(double v) { return QLocale().toString(v, 'g', 7); }

// "0.#####": at most five decimals, no trailing zeros.
QString ShowOrder(double v) {
    // 0.4 is first "0.40000" and ends as "0.4"; 3 goes from "3.00000" through "3." to "3".
    QString s = QLocale().toString(v, 'f', 5);
    const QChar point = QLocale().decimalPoint().front();
    // Zeros are cut only behind a decimal point, and the loop stops at that point, so 10 ends as
    // "10" and not "1".
    if (s.contains(point)) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        // A whole number has lost all its decimals by now, so the bare point goes too.
        if (s.endsWith(point)) s.chop(1);
    }
    return s;
}

// The "Yes"/"No" pick list of the grid's flag columns.
class YesNoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell's text is itself the stored flag. The list therefore offers exactly the words that
    // AppendLine() writes and that Mask() compares with.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems({LinearMaskEditor::YesText(), LinearMaskEditor::NoText()});
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // A text not in the list leaves the box on its first entry, so an empty cell opens at
        // "Yes".
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

// The last enumerator is the column count. The order must match the header labels set in
// Retranslate().
enum LineColumn { kLineName, kLineOrder, kLineHarmonics, kLineActive, kLineColumns };
enum CatalogueColumn { kCatDate, kCatName, kCatLines, kCatColumns };

}  // namespace

// ---------------------------------------------------------------------------------------------
// Catalogue

LinearMaskCatalogue::LinearMaskCatalogue(vmx::storage::TdmData& data, vmx::app::Prompter& prompter,
                                         LinearMaskUse use, QWidget* parent)
    : CatalogueBase(data, prompter, "frmViewLinearMask", "grdLinearMasks", kCatColumns, kCatName, parent), use_(use) {
    // The search field and the preview box are created first, because the layout below places
    // PreviewBox() and SearchLabel().
    AddNameSearch();
    AddPreviewBox();
    PreviewBox()->setVisible(use_ == LinearMaskUse::Choose);
    insert_ = new QPushButton(this);
    insert_->setObjectName(QStringLiteral("btnInsert"));
    edit_ = new QPushButton(this);
    edit_->setObjectName(QStringLiteral("btnEdit"));
    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("btnCopy"));
    // Copying is not offered when the catalogue picks a bearing.
    copy_->setVisible(use_ != LinearMaskUse::Bearing);
    select_ = new QPushButton(this);
    select_->setObjectName(QStringLiteral("btnSelect"));
    select_->setEnabled(use_ != LinearMaskUse::Browse);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(insert_);
    top->addWidget(edit_);
    top->addWidget(delete_);
    top->addWidget(copy_);
    top->addWidget(PreviewBox());
    top->addStretch();
    top->addWidget(SearchLabel());
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(select_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // A double click edits while browsing; in the other uses it picks the mask and closes. An id
    // of 0 means there is no mask to pick.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (use_ == LinearMaskUse::Browse)
            EditCurrent();
        else if (CurrentId() != 0)
            accept();
    });
    connect(insert_, &QPushButton::clicked, this, [this] { InsertMask(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditCurrent(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopyCurrent(); });
    connect(select_, &QPushButton::clicked, this, [this] {
        if (CurrentId() != 0) accept();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // The header labels have to be there before Reload(), which fits the column widths to headers
    // and cells. Reload() also enables buttons, so it can run only once they exist. No preview
    // callback is set yet, so nothing is drawn here.
    Retranslate();
    Reload();
    resize(520, 420);
}

LinearMaskCatalogue::~LinearMaskCatalogue() = default;

void LinearMaskCatalogue::SetPreview(LinesPreview preview) {
    // Only the spectrum window's use draws; the other two have no chart beside them.
    preview_ = use_ == LinearMaskUse::Choose ? std::move(preview) : LinesPreview();
    // The constructor's Reload() ran before a callback was set, so the current mask is drawn now.
    ShowPreview();
}

// Rebuilds the grid from the database and tries to keep the same mask current. The id is read
// before the rows are cleared, as it can't be found afterwards.
void LinearMaskCatalogue::Reload() {
    const std::int64_t current = CurrentId();
    vmx::storage::MaskListFilter f;
    f.type = diag::kLinearMask;
    f.minLines = 0;
    const auto rows = vmx::storage::ListMasks(data_, f);
    {
        // The grid stays silent while it is emptied and filled, so no slot sees a half-built row.
        // The block ends with the inner scope, before the earlier mask is selected again.
        const QSignalBlocker block(grid_);
        grid_->setRowCount(0);
        grid_->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto& m = rows[static_cast<std::size_t>(r)];
            // The mask id goes into each cell of the row, and a mask without a date gets a blank
            // cell.
            grid_->setItem(r, kCatDate, CatalogueCell(m.date ? Q(vmx::base::ShownDateTime(*m.date)) : QString(), m.id));
            grid_->setItem(r, kCatName, CatalogueCell(Q(m.name), m.id));
            grid_->setItem(r, kCatLines, CatalogueCell(QString::number(m.lines), m.id));
        }
        grid_->resizeColumnsToContents();
        // The first row is made current as a starting point, before the earlier mask is asked for
        // below.
        if (grid_->rowCount() > 0) grid_->setCurrentCell(0, kCatName);
    }
    SetCurrent(current);
    const bool any = grid_->rowCount() > 0;
    edit_->setEnabled(any);
    delete_->setEnabled(any);
    copy_->setEnabled(any);
    // Browsing never enables "Select", however many masks are listed.
    select_->setEnabled(use_ != LinearMaskUse::Browse && any);
    // The grid's signals were blocked when the first row became current, so the preview is brought
    // up to date explicitly.
    ShowPreview();
}

// Id 0 makes the editor create a mask. Its MaskId() is read only after acceptance, when Save() has
// replaced the 0 with the new id.
void LinearMaskCatalogue::InsertMask() {
    LinearMaskEditor editor(data_, prompter_, 0, this);
    if (editor.exec() == QDialog::Accepted) AfterEditor(editor.MaskId());
}

void LinearMaskCatalogue::EditCurrent() {
    const std::int64_t id = CurrentId();
    if (id == 0) return;
    LinearMaskEditor editor(data_, prompter_, id, this);
    if (editor.exec() == QDialog::Accepted) AfterEditor(id);
}

// The reload must come first, since a newly created mask has no row to select until then.
void LinearMaskCatalogue::AfterEditor(std::int64_t maskId) {
    Reload();
    SetCurrent(maskId);
    // Where the catalogue chooses, the mask just made or edited is the one wanted.
    if (use_ != LinearMaskUse::Browse) accept();
}

// Returns the id of the new mask, or 0 when no mask is current or the write fails. On failure the
// grid is left as it was.
std::int64_t LinearMaskCatalogue::CopyCurrent() {
    const std::int64_t id = CurrentId();
    if (id == 0) return 0;
    std::int64_t copy = 0;
    if (!WriterOver(&prompter_)([&] { copy = diag::CopyLinearMask(data_, id); })) return 0;
    Reload();
    SetCurrent(copy);
    return copy;
}

bool LinearMaskCatalogue::DeleteCurrent() {
    const std::int64_t id = CurrentId();
    if (id == 0) return false;
    // The name for the question comes from the current row, so it must be read before Reload()
    // replaces the cells.
    const QString name = grid_->item(grid_->currentRow(), kCatName)->text();
    if (!DeleteMaskAsked(data_, prompter_, id, tr("Delete mask \"%1\" ?").arg(name))) return false;
    Reload();
    return true;
}

// Does nothing without a callback. Otherwise the callback is run even when the preview is switched
// off or the mask can't be loaded: it then gets an empty mask, which replaces the lines drawn
// before.
void LinearMaskCatalogue::ShowPreview() {
    if (!preview_) return;
    diag::LinearMask mask;
    if (PreviewWanted()) {
        try {
            if (auto loaded = diag::LoadLinearMask(data_, CurrentId())) mask = std::move(*loaded);
        } catch (const std::exception&) {
            // A damaged mask draws nothing.
        }
    }
    preview_(mask);
}

void LinearMaskCatalogue::EndPreview() {
    if (preview_) preview_({});
}

// The wanted mask is made current before the callback is set, so the first drawing is already of
// that mask. The callback is moved into the dialog, which lives only until this call returns.
std::int64_t LinearMaskCatalogue::Run(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, LinearMaskUse use,
                                      LinesPreview preview, std::int64_t current, QWidget* parent) {
    LinearMaskCatalogue dialog(data, prompter, use, parent);
    dialog.SetCurrent(current);
    dialog.SetPreview(std::move(preview));
    dialog.exec();
    return dialog.SelectedId();
}

// Texts are set again in place, so an open dialog follows a change of language.
void LinearMaskCatalogue::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void LinearMaskCatalogue::Retranslate() {
    setWindowTitle(use_ == LinearMaskUse::Bearing ? tr("Bearings (linear masks parameters)") : tr("Linear masks"));
    grid_->setHorizontalHeaderLabels({tr("Date"), tr("Name"), tr("Lines")});
    PreviewBox()->setText(tr("Preview"));
    insert_->setText(tr("Insert"));
    edit_->setText(tr("Edit"));
    delete_->setText(tr("Delete"));
    copy_->setText(tr("Copy"));
    copy_->setToolTip(tr("Copy the mask into a new one"));
    select_->setText(tr("Select"));
    close_->setText(tr("Close"));
}

// ---------------------------------------------------------------------------------------------
// Editor

QString LinearMaskEditor::YesText() { return tr("Yes"); }
QString LinearMaskEditor::NoText() { return tr("No"); }

LinearMaskEditor::LinearMaskEditor(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t maskId,
                                   QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter), maskId_(maskId) {
    setObjectName(QStringLiteral("frmAddEditLinearMask"));
    nameLabel_ = new QLabel(this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edName"));
    name_->setMaxLength(100);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gbGeometry"));
    geometryBox_ = box;
    auto* form = new QFormLayout(box);
    // These names, the labels and the values in ShowGeometry() all follow the order of
    // GeometryField, because the loop index is cast to that enum. A new field has to be added at
    // the same position in each of them.
    static const char* const kNames[] = {"edBalls",          "edBallDiameter",    "edContactAngle",
                                         "edPitchDiameter",  "edOuterDiameter",   "edInnerDiameter"};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        labels_[i] = new QLabel(box);
        fields_[i] = new QLineEdit(box);
        fields_[i]->setObjectName(QLatin1String(kNames[i]));
        // Routes the field's key presses through eventFilter(), which turns Enter into a step to
        // the next field.
        fields_[i]->installEventFilter(this);
        form->addRow(labels_[i], fields_[i]);
        const auto field = static_cast<GeometryField>(i);
        // textEdited fires only for the user's typing, not for setText(). FieldEdited() can
        // therefore rewrite another field without setting off a further round of edits.
        connect(fields_[i], &QLineEdit::textEdited, this, [this, field] { FieldEdited(field); });
    }

    lines_ = new QTableWidget(0, kLineColumns, this);
    lines_->setObjectName(QStringLiteral("grdLines"));
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view doesn't take ownership of its delegates, so the grid is given as their parent and
    // deletes them.
    lines_->setItemDelegateForColumn(kLineHarmonics, new YesNoDelegate(lines_));
    lines_->setItemDelegateForColumn(kLineActive, new YesNoDelegate(lines_));
    lines_->horizontalHeader()->setSectionResizeMode(kLineName, QHeaderView::Stretch);
    lines_->verticalHeader()->setDefaultSectionSize(lines_->fontMetrics().height() + 6);

    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("btnAdd"));
    deleteLine_ = new QPushButton(this);
    deleteLine_->setObjectName(QStringLiteral("btnDeleteLine"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("btnSave"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel_);
    nameRow->addWidget(name_, 1);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(add_);
    lineButtons->addWidget(deleteLine_);
    lineButtons->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(lineButtons);
    right->addWidget(lines_, 1);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(box);
    left->addStretch();
    middle->addLayout(left);
    middle->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save_);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(add_, &QPushButton::clicked, this, [this] { AddBearingLines(); });
    connect(deleteLine_, &QPushButton::clicked, this, [this] {
        // The current row is -1 when nothing is selected.
        if (lines_->currentRow() >= 0) lines_->removeRow(lines_->currentRow());
    });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    diag::LinearMask mask;
    if (maskId_ != 0) {
        // If no mask is found under the id, the fields show the default geometry and the grid
        // stays empty.
        if (auto loaded = diag::LoadLinearMask(data_, maskId_)) mask = std::move(*loaded);
        name_->setText(Q(vmx::storage::MaskName(data_, maskId_).value_or(std::string())));
    } else {
        name_->setText(QStringLiteral("(Noname)"));
    }
    ShowGeometry(mask.geometry, std::nullopt);
    for (const auto& line : mask.lines) AppendLine(line);
    Retranslate();
    // Filling the fields by program sends no textEdited, so the buttons need this first check.
    UpdateEnabling();
    resize(760, 440);
}

// Writes the geometry into the fields, skipping the one named by the second argument so that its
// text stays untouched; with nullopt every field is written.
void LinearMaskEditor::ShowGeometry(const diag::BearingGeometry& g, std::optional<GeometryField> except) {
    const double values[] = {double(g.balls),         double(g.ballDiameter),  double(g.contactAngle),
                             double(g.pitchDiameter), double(g.outerDiameter), double(g.innerDiameter)};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (except && static_cast<std::size_t>(*except) == i) continue;
        fields_[i]->setText(ShowNumber(values[i]));
    }
}

// Reads the geometry afresh from the texts, which are the only place the editor keeps it. An empty
// field counts as 0, and a fraction in the number of balls is cut off, so 8.9 becomes 8.
diag::BearingGeometry LinearMaskEditor::Geometry() const {
    auto value = [this](GeometryField f) { return ParseNumber(Field(f)->text()); };
    diag::BearingGeometry g;
    g.balls = static_cast<std::int32_t>(value(GeometryField::Balls));
    g.ballDiameter = static_cast<float>(value(GeometryField::BallDiameter));
    g.contactAngle = static_cast<float>(value(GeometryField::ContactAngle));
    g.pitchDiameter = static_cast<float>(value(GeometryField::PitchDiameter));
    g.outerDiameter = static_cast<float>(value(GeometryField::OuterDiameter));
    g.innerDiameter = static_cast<float>(value(GeometryField::InnerDiameter));
    return g;
}

// Typing the pitch diameter recalculates the inner diameter; typing in any other field writes the
// pitch diameter anew. CoupleDiameters() works on a geometry that already contains the new text.
void LinearMaskEditor::FieldEdited(GeometryField f) {
    diag::BearingGeometry g = Geometry();
    CoupleDiameters(g, f);
    // Only the coupled diameter is rewritten; the field being typed in keeps its text.
    const GeometryField coupled =
        f == GeometryField::PitchDiameter ? GeometryField::InnerDiameter : GeometryField::PitchDiameter;
    if (coupled != f)
        Field(coupled)->setText(ShowNumber(coupled == GeometryField::InnerDiameter ? g.innerDiameter : g.pitchDiameter));
    UpdateEnabling();
}

// Save() doesn't check the geometry itself, so the disabled button is what holds back an
// incomplete one. This has to run after each change to the fields.
void LinearMaskEditor::UpdateEnabling() {
    const bool complete = GeometryComplete(Geometry());
    add_->setEnabled(complete);
    save_->setEnabled(complete);
}

// The stored coefficient is split into an order and a harmonics flag for display; Mask() joins the
// two again with StoreCoefficient(). A change to one side needs the matching change to the other.
void LinearMaskEditor::AppendLine(const diag::LinearMaskLine& line) {
    const int row = lines_->rowCount();
    lines_->insertRow(row);
    const ShownCoefficient shown = ShowCoefficient(line.coefficient);
    lines_->setItem(row, kLineName, new QTableWidgetItem(Q(line.name)));
    lines_->setItem(row, kLineOrder, new QTableWidgetItem(ShowOrder(shown.order)));
    lines_->setItem(row, kLineHarmonics, new QTableWidgetItem(shown.family ? YesText() : NoText()));
    lines_->setItem(row, kLineActive, new QTableWidgetItem(line.active ? YesText() : NoText()));
}

// The standard lines for the typed geometry go below the existing rows and replace none, so
// pressing "Add" twice lists them twice.
void LinearMaskEditor::AddBearingLines() {
    for (const auto& line : diag::StandardBearingLines(Geometry())) AppendLine(line);
}

// Builds the mask from what the widgets show, with the lines in grid order. A cell without an item
// reads as empty text.
diag::LinearMask LinearMaskEditor::Mask() const {
    diag::LinearMask mask;
    mask.geometry = Geometry();
    auto text = [this](int row, int column) {
        const QTableWidgetItem* item = lines_->item(row, column);
        return item ? item->text() : QString();
    };
    for (int row = 0; row < lines_->rowCount(); ++row) {
        diag::LinearMaskLine line;
        // The name is cut to the maximum length in QString characters, before the conversion to
        // UTF-8.
        line.name = text(row, kLineName).left(int(diag::kLinearNameMax)).toStdString();
        // An order that can't be read is stored from 0. Any harmonics text other than "Yes", blank
        // included, means no harmonics, whereas a blank in the active column below means active.
        line.coefficient = StoreCoefficient(ParseNumber(text(row, kLineOrder)), text(row, kLineHarmonics) == YesText());
        // A new row the user has not set yet is active, as new lines are.
        const QString active = text(row, kLineActive);
        line.active = active.isEmpty() || active == YesText();
        mask.lines.push_back(std::move(line));
    }
    return mask;
}

// Writes the mask and closes with OK. A mask without lines or a failed write returns false and
// leaves the dialog open with the user's input intact.
bool LinearMaskEditor::Save() {
    const diag::LinearMask mask = Mask();
    if (mask.lines.empty()) {
        prompter_.ShowInfo("guiLinesExpected", tr("Lines expected. Press \"Add\" button to add lines or \"Cancel\" "
                                                  "to close window without saving changes")
                                                   .toStdString());
        return false;
    }
    QString name = name_->text().trimmed();
    if (name.isEmpty()) name = QStringLiteral("(Noname)");
    // Only the update path can clear this flag. Creating a mask reports failure through the writer
    // alone.
    bool written = true;
    if (!WriterOver(&prompter_)([&] {
            if (maskId_ == 0) {
                // Keeping the new id lets the catalogue find the mask through MaskId() after the
                // dialog closes.
                maskId_ = diag::CreateLinearMask(data_, name.toStdString(), mask);
            } else {
                vmx::storage::RenameMask(data_, maskId_, name.toStdString());
                written = diag::WriteLinearMask(data_, maskId_, mask);
            }
        }) ||
        !written)
        return false;
    accept();
    return true;
}

bool LinearMaskEditor::eventFilter(QObject* watched, QEvent* event) {
    // Enter moves on to the next field, as in a paper form.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
            focusNextChild();
            // The key is reported as handled, so it doesn't reach the dialog, where Enter would
            // press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LinearMaskEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

// The title depends on the id: 0 means that a mask is being created.
void LinearMaskEditor::Retranslate() {
    setWindowTitle(maskId_ == 0 ? tr("Create set of koefficients") : tr("Edit set of coefficients"));
    nameLabel_->setText(tr("Name"));
    static_cast<QGroupBox*>(geometryBox_)->setTitle(tr("Bearing form factor"));
    labels_[0]->setText(tr("Number of balls"));
    labels_[1]->setText(tr("Ball diameter"));
    labels_[2]->setText(tr("Contact angle"));
    labels_[3]->setText(tr("Separator diameter"));
    labels_[4]->setText(tr("Outer diameter"));
    labels_[5]->setText(tr("Inner diameter"));
    lines_->setHorizontalHeaderLabels({tr("Name"), tr("Koefficient"), tr("Harmonics"), tr("Active")});
    add_->setText(tr("Add"));
    deleteLine_->setText(tr("Delete line"));
    save_->setText(tr("Save"));
    cancel_->setText(tr("Cancel"));
}

// ---------------------------------------------------------------------------------------------
// Active lines

ActiveLinesDialog::ActiveLinesDialog(vmx::storage::TdmData& data, std::int64_t maskId, QWidget* parent)
    : QDialog(parent), data_(data), maskId_(maskId) {
    // The list rows and mask_.lines run in parallel: row 2 of the list is mask_.lines[2]. The list
    // must therefore not be sorted or filtered without another way to map an item to its line.
    setObjectName(QStringLiteral("frmSetActiveLines"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstLines"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("btnSave"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save_);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    if (auto loaded = diag::LoadLinearMask(data_, maskId_)) mask_ = std::move(*loaded);
    for (const auto& line : mask_.lines) {
        auto* item = new QListWidgetItem(Q(line.name), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(line.active ? Qt::Checked : Qt::Unchecked);
    }
    // Without lines, which is also the case when no mask was loaded, there is nothing to save.
    save_->setEnabled(!mask_.lines.empty());
    // Connected after the list is filled, because setting flags and check states also emits
    // itemChanged and would run this slot for every line.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row < 0 || row >= static_cast<int>(mask_.lines.size())) return;
        mask_.lines[static_cast<std::size_t>(row)].active = item->checkState() == Qt::Checked;
        // The whole mask is passed on, switched-off lines included, so the callback has to look at
        // each line's active flag.
        if (preview_) preview_(mask_);
    });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Retranslate();
}

// Only stores the callback; the first drawing comes when a check box changes.
void ActiveLinesDialog::SetPreview(LinesPreview preview) { preview_ = std::move(preview); }

// Writes back the complete mask, with geometry, names and coefficients as they were loaded and
// only the active flags changed. If the write returns false, the dialog stays open.
bool ActiveLinesDialog::Save() {
    if (!diag::WriteLinearMask(data_, maskId_, mask_)) return false;
    accept();
    return true;
}

// Accepting, cancelling and closing the window all end here, so the preview is cleared whichever
// way the dialog is left.
void ActiveLinesDialog::done(int result) {
    if (preview_) preview_({});
    QDialog::done(result);
}

void ActiveLinesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void ActiveLinesDialog::Retranslate() {
    setWindowTitle(tr("Active lines"));
    save_->setText(tr("Save"));
    cancel_->setText(tr("Cancel"));
}

}  // namespace vmx::gui
