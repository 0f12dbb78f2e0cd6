/*
 * Lets the user pick, preview or delete one of the spectrum masks that fit a given filter. Reload
 * queries the masks and fills the grid, storing the mask ID with each cell, and CurrentId is what
 * selecting, deleting and previewing work from. ShowPreview turns the current mask into entries
 * and passes them to the caller's callback; with no callback set it does nothing. Choose runs the
 * whole sequence: build, make the linked mask current, attach the preview, run, return the ID.
 */
#include "mask_choice_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "render/qt_text.h"
#include "app/interaction.h"
#include "base/display_format.h"
#include "catalogue_grid.h"
#include "diagnostics/masks.h"
#include "records/kinds.h"
#include "storage/mask_rows.h"

namespace vmx::gui {

namespace {


// Grid column order; the header texts in Retranslate must follow it. kColumns is the column count,
// so it stays last.
enum Column { kDate, kName, kType, kSubtype, kMinFrq, kMaxFrq, kLines, kColumns };

}  // namespace

MaskChoiceDialog::MaskChoiceDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter,
                                   const MaskChoiceFilter& filter, QWidget* parent)
    : CatalogueBase(data, prompter, "frmSelectMask", "grdMasks", kColumns, kName, parent), filter_(filter) {
    // These two calls come before the layout code, which places PreviewBox() and SearchLabel().
    AddNameSearch();
    AddPreviewBox();
    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    select_ = new QPushButton(this);
    select_->setObjectName(QStringLiteral("btnSelect"));
    select_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(delete_);
    top->addWidget(PreviewBox());
    top->addStretch();
    top->addWidget(SearchLabel());
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(select_);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // A double click acts like "Select"; both do nothing while no mask is current.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (CurrentId() != 0) accept();
    });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(select_, &QPushButton::clicked, this, [this] {
        if (CurrentId() != 0) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Header texts go in before Reload, whose column sizing takes them into account.
    Retranslate();
    Reload();
    resize(640, 360);
}

MaskChoiceDialog::~MaskChoiceDialog() = default;

void MaskChoiceDialog::SetPreview(MaskPreview preview) {
    // Draws at once, since the row may already be current and no row change would follow.
    preview_ = std::move(preview);
    ShowPreview();
}

void MaskChoiceDialog::Reload() {
    // Remembered by ID, because row numbers can shift when the list is read again.
    const std::int64_t current = CurrentId();
    vmx::storage::MaskListFilter f;
    f.type = vmx::diagnostics::kSpectrumMask;
    f.dataType = filter_.dataType;
    f.dataSubType = filter_.mode;
    f.minFrq = filter_.minFrq;
    f.maxFrq = filter_.maxFrq;
    f.minLines = 1;
    f.maxLines = filter_.lmax;
    const auto rows = vmx::storage::ListMasks(data_, f);
    // Keeps the grid from reporting row changes while it is half filled; the explicit ShowPreview
    // at the end makes up for the silenced signals.
    const QSignalBlocker block(grid_);
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& m = rows[static_cast<std::size_t>(r)];
        grid_->setItem(r, kDate, CatalogueCell(m.date ? Q(vmx::base::ShownDateTime(*m.date)) : QString(), m.id));
        grid_->setItem(r, kName, CatalogueCell(Q(m.name), m.id));
        grid_->setItem(r, kType, CatalogueCell(Q(vmx::records::KindName(m.dataType)), m.id));
        grid_->setItem(r, kSubtype, CatalogueCell(Q(vmx::records::QuantityName(m.dataSubType)), m.id));
        grid_->setItem(r, kMinFrq, CatalogueCell(QString::number(m.minFrq), m.id));
        grid_->setItem(r, kMaxFrq, CatalogueCell(QString::number(m.maxFrq), m.id));
        grid_->setItem(r, kLines, CatalogueCell(QString::number(m.lines), m.id));
    }
    grid_->resizeColumnsToContents();
    // The first row is the starting choice; the mask that was current before the refill is then
    // asked for.
    if (grid_->rowCount() > 0) grid_->setCurrentCell(0, kName);
    SetCurrent(current);
    select_->setEnabled(grid_->rowCount() > 0);
    delete_->setEnabled(grid_->rowCount() > 0);
    ShowPreview();
}

bool MaskChoiceDialog::DeleteCurrent() {
    const std::int64_t id = CurrentId();
    if (id == 0) return false;
    const QString name = grid_->item(grid_->currentRow(), kName)->text();
    // False covers both no current mask and a deletion that did not take place; the grid is reread
    // only after a real one.
    if (!DeleteMaskAsked(data_, prompter_, id, tr("Delete mask \"%1\" ?").arg(name))) return false;
    Reload();
    return true;
}

void MaskChoiceDialog::ShowPreview() {
    if (!preview_) return;
    // Stays empty when the preview is off, or the mask is not found or fails to load. The callback
    // still runs, so the lines of the previous mask do not stay on the chart.
    std::vector<vmx::diagnostics::SpectrumMaskEntry> entries;
    if (PreviewWanted()) {
        try {
            if (auto loaded = vmx::diagnostics::LoadSpectrumMask(data_, CurrentId())) entries = std::move(*loaded);
        } catch (const std::exception&) {
            // A damaged mask shows nothing; choosing it is still possible.
        }
    }
    preview_(entries);
}

void MaskChoiceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // At the top right of the screen, clear of the chart the preview draws on.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // With a screen area from x = 0 to right() = 1919 and a frame 640 wide, the window goes to
        // x = 1279.
        move(area.right() - frameGeometry().width(), area.top());
    }
    ShowPreview();
}

void MaskChoiceDialog::EndPreview() {
    if (preview_) preview_({});
}

std::int64_t MaskChoiceDialog::Choose(vmx::storage::TdmData& data, vmx::app::Prompter& prompter,
                                      const MaskChoiceFilter& filter, MaskPreview preview, std::int64_t current,
                                      QWidget* parent) {
    MaskChoiceDialog dialog(data, prompter, filter, parent);
    // Set before the preview is attached, so the first mask drawn is the linked one and not simply
    // the first row.
    dialog.SetCurrent(current);
    dialog.SetPreview(std::move(preview));
    dialog.exec();
    return dialog.SelectedId();
}

void MaskChoiceDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void MaskChoiceDialog::Retranslate() {
    setWindowTitle(tr("Mask select"));
    grid_->setHorizontalHeaderLabels({tr("Date"), tr("Name"), tr("Type"), tr("Subtype"), tr("Min frequency"),
                                      tr("Max frequency"), tr("Lines")});
    PreviewBox()->setText(tr("Preview"));
    delete_->setText(tr("Delete"));
    select_->setText(tr("Select"));
    select_->setToolTip(tr("Link selected mask to the point"));
    cancel_->setText(tr("Cancel"));
}

}  // namespace vmx::gui
