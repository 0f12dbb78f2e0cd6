/*
 * Manages the masks of one point: it lists them and renames, unlinks, deletes or opens the current
 * one. ShowPoint sets the database, the point and the read-only mark, Refresh reads the list
 * again, and CurrentChanged copies a spectrum mask's row into the detail fields. Those fields are
 * not saved from here; ShowMask puts them into the request for the opener. Changes to the database
 * made by the page's own commands go through Write and are followed by Refresh. When there are no
 * masks a placeholder row is listed, and empty_ keeps it from being taken for a mask.
 */
#include "mask_page.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "render/qt_text.h"
#include "app/interaction.h"
#include "diagnostics/masks.h"
#include "level_dialogs.h"
#include "linear_mask_dialogs.h"
#include "mask_dialog_rules.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "storage/mask_rows.h"

namespace vmx::gui {

namespace {


// The mask's id is stored under Qt::UserRole and its type one role above, so a linear mask is
// recognised without reading the database.
constexpr int kTypeRole = Qt::UserRole + 1;

}  // namespace

MaskPage::MaskPage(QWidget* parent) : QWidget(parent) {
    listLabel_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbMasks"));

    dataTypeLabel_ = new QLabel(this);
    dataType_ = new QComboBox(this);
    dataType_->setObjectName(QStringLiteral("cbMaskDataType"));
    dataType_->addItem(QString(), vmx::records::DataKindFft);
    dataType_->addItem(QString(), vmx::records::DataKindOctave);
    modeLabel_ = new QLabel(this);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("cbMaskMode"));
    mode_->addItem(QStringLiteral("A"), vmx::records::QuantityA);
    mode_->addItem(QStringLiteral("V"), vmx::records::QuantityA + 1);
    mode_->addItem(QStringLiteral("S"), vmx::records::QuantityA + 2);
    lineCountLabel_ = new QLabel(this);
    lineCount_ = new QSpinBox(this);
    lineCount_->setObjectName(QStringLiteral("udMaskLines"));
    // The box holds a position from 2 to 4, not the number of lines; LineCountOfPosition turns it
    // into the number shown beside it.
    lineCount_->setRange(2, 4);
    lineCountText_ = new QLabel(this);
    lineCountText_->setObjectName(QStringLiteral("lblMaskLines"));
    minFrqLabel_ = new QLabel(this);
    minFrq_ = new QSpinBox(this);
    minFrq_->setObjectName(QStringLiteral("edMaskMinFrq"));
    minFrq_->setRange(0, 32767);
    maxFrqLabel_ = new QLabel(this);
    maxFrq_ = new QSpinBox(this);
    maxFrq_->setObjectName(QStringLiteral("edMaskMaxFrq"));
    maxFrq_->setRange(0, 1000000);

    showMask_ = new QPushButton(this);
    showMask_->setObjectName(QStringLiteral("btnShowMask"));
    rename_ = new QPushButton(this);
    rename_->setObjectName(QStringLiteral("btnMaskName"));
    unlink_ = new QPushButton(this);
    unlink_->setObjectName(QStringLiteral("btnUnlinkMask"));
    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("btnDeleteMask"));
    addBearingType_ = new QPushButton(this);
    addBearingType_->setObjectName(QStringLiteral("btnAddBearingType"));
    addBearingType_->setVisible(false);

    auto* details = new QGridLayout;
    details->addWidget(dataTypeLabel_, 0, 0);
    details->addWidget(dataType_, 0, 1, 1, 2);
    details->addWidget(modeLabel_, 1, 0);
    details->addWidget(mode_, 1, 1, 1, 2);
    details->addWidget(lineCountLabel_, 2, 0);
    details->addWidget(lineCount_, 2, 1);
    details->addWidget(lineCountText_, 2, 2);
    details->addWidget(minFrqLabel_, 3, 0);
    details->addWidget(minFrq_, 3, 1, 1, 2);
    details->addWidget(maxFrqLabel_, 4, 0);
    details->addWidget(maxFrq_, 4, 1, 1, 2);
    details->setRowStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showMask_);
    buttons->addWidget(rename_);
    buttons->addWidget(unlink_);
    buttons->addWidget(delete_);
    buttons->addWidget(addBearingType_);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel_);
    left->addWidget(list_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this] { CurrentChanged(); });
    connect(lineCount_, &QSpinBox::valueChanged, this,
            [this](int position) { lineCountText_->setText(QString::number(LineCountOfPosition(position))); });
    connect(showMask_, &QPushButton::clicked, this, [this] { ShowMask(); });
    connect(rename_, &QPushButton::clicked, this, [this] { RenameCurrent(); });
    connect(unlink_, &QPushButton::clicked, this, [this] { UnlinkCurrent(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(addBearingType_, &QPushButton::clicked, this, [this] { AddBearingType(); });
    // A 1/3-octave spectrum always spans its standard bands: choosing the type shows their limits.
    connect(dataType_, &QComboBox::activated, this, [this] {
        // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the limits
        // CurrentChanged loads from a stored mask are not overwritten here.
        if (dataType_->currentData().toInt() != vmx::records::DataKindOctave) return;
        // The cast drops the fraction: a centre of 1.6 would be shown as 1.
        minFrq_->setValue(static_cast<int>(vmx::records::kOctaveCentres.front()));
        maxFrq_->setValue(static_cast<int>(vmx::records::kOctaveCentres.back()));
    });
    lineCount_->setValue(2);
    // The box already stands at 2, where its range begins, so setValue sends no valueChanged and
    // the label has to be filled by hand.
    lineCountText_->setText(QString::number(LineCountOfPosition(2)));
    Retranslate();
    UpdateEnabling();
}

void MaskPage::SetSpectrumMaskOpener(SpectrumMaskOpener opener) {
    opener_ = std::move(opener);
    // The opener decides whether "Show mask" can be used without a linear mask, so the buttons are
    // worked out again.
    UpdateEnabling();
}

void MaskPage::ShowPoint(vmx::storage::TdmData* ctx, std::int64_t pointId, bool readOnly) {
    // The pointer is kept, not the data behind it, so the database must live until another
    // ShowPoint replaces it. With nullptr the page falls back to the placeholder row.
    ctx_ = ctx;
    pointId_ = ctx ? pointId : 0;
    readOnly_ = readOnly;
    Refresh();
}

void MaskPage::Refresh() {
    // Must be read before the list is cleared, since the id is stored in the current item.
    const std::int64_t current = CurrentMaskId();
    {
        // Clearing and selecting would otherwise send currentRowChanged while the list is half
        // filled; CurrentChanged is called once after the block instead.
        const QSignalBlocker block(list_);
        list_->clear();
        empty_ = true;
        if (ctx_ != nullptr) {
            for (const auto& mask : vmx::storage::PointMasks(*ctx_, pointId_)) {
                auto* item = new QListWidgetItem(Q(vmx::diagnostics::MaskListCaption(mask)), list_);
                item->setData(Qt::UserRole, qint64(mask.id));
                item->setData(kTypeRole, mask.type);
                empty_ = false;
            }
        }
        if (empty_) new QListWidgetItem(tr("(masks not defined)"), list_);
        int row = 0;
        // With masks 5, 8 and 9 and 8 current before, row 1 is selected again. If 8 is gone, or
        // another point is shown that lacks it, row 0 is taken.
        for (int r = 0; r < list_->count(); ++r)
            if (list_->item(r)->data(Qt::UserRole).toLongLong() == current && current != 0) row = r;
        list_->setCurrentRow(row);
    }
    CurrentChanged();
}

std::int64_t MaskPage::CurrentMaskId() const {
    // Returns 0 for the placeholder and for no selection, and the commands take 0 as nothing to
    // work on.
    if (empty_ || list_->currentItem() == nullptr) return 0;
    return list_->currentItem()->data(Qt::UserRole).toLongLong();
}

bool MaskPage::CurrentIsLinear() const {
    // A nonzero id also proves that there is a current item, so the pointer can be used after the
    // first test.
    return CurrentMaskId() != 0 && list_->currentItem()->data(kTypeRole).toInt() == vmx::diagnostics::kLinearMask;
}

QString MaskPage::CurrentName() const {
    if (ctx_ == nullptr || CurrentMaskId() == 0) return {};
    return Q(vmx::storage::MaskName(*ctx_, CurrentMaskId()).value_or(std::string()));
}

void MaskPage::CurrentChanged() {
    const std::int64_t id = CurrentMaskId();
    // A linear mask leaves the detail fields as they were, because they describe a spectrum mask.
    if (id != 0 && !CurrentIsLinear() && ctx_ != nullptr) {
        if (const auto row = vmx::storage::ReadMaskRow(*ctx_, id)) {
            // findData gives -1 for a stored value the box does not offer; the former choice then
            // stays.
            const int type = dataType_->findData(row->dataType);
            if (type >= 0) dataType_->setCurrentIndex(type);
            const int mode = mode_->findData(row->dataSubType);
            if (mode >= 0) mode_->setCurrentIndex(mode);
            // The row stores a number of lines, so it is turned back into a position. The spin
            // boxes also limit what they are given to their ranges, and the casts below drop
            // fractions of the frequencies.
            lineCount_->setValue(LineCountPosition(row->lines));
            minFrq_->setValue(static_cast<int>(row->minFrq));
            maxFrq_->setValue(static_cast<int>(row->maxFrq));
        }
    }
    UpdateEnabling();
}

void MaskPage::UpdateEnabling() {
    const bool any = !empty_ && ctx_ != nullptr;
    // On a read-only point the list can still be browsed, while the three changing buttons are
    // disabled.
    const bool writable = any && !readOnly_;
    list_->setEnabled(any);
    rename_->setEnabled(writable);
    unlink_->setEnabled(writable);
    delete_->setEnabled(writable);
    // A spectrum mask is shown (and a new one made) over a blank spectrum in the graph window;
    // without one attached only linear masks open here.
    showMask_->setEnabled(ctx_ != nullptr && !readOnly_ && (CurrentIsLinear() || opener_ != nullptr));
}

bool MaskPage::Write(const WriteBody& body) {
    // Without a writer of its own the page runs the body under RunGuarded. False means the body
    // did not finish, and the callers then leave the list as it is.
    return writer_ ? writer_(body) : RunGuarded(prompter_, body) == GuardEnd::Done;
}

bool MaskPage::RenameCurrent() {
    const std::int64_t id = CurrentMaskId();
    // Renaming needs the prompter to get the name; unlinking and deleting go ahead without a
    // question when there is none.
    if (id == 0 || readOnly_ || !prompter_) return false;
    const auto name = prompter_->InputText(tr("Rename mask").toStdString(), tr("Enter new name:").toStdString(),
                                           CurrentName().toStdString());
    // Trimming serves the test alone: a name of spaces is refused, but " A " is passed on with its
    // spaces.
    if (!name || QString::fromStdString(*name).trimmed().isEmpty()) return false;
    bool renamed = false;
    // The flag tells a rename that storage turned down from a write that failed; both end without
    // a refresh.
    if (!Write([&] { renamed = vmx::storage::RenameMask(*ctx_, id, *name); }) || !renamed) return false;
    Refresh();
    return true;
}

bool MaskPage::UnlinkCurrent() {
    const std::int64_t id = CurrentMaskId();
    if (id == 0 || readOnly_) return false;
    if (prompter_ && !prompter_->Confirm("guiUnlinkMask",
                                         tr("Unlink mask \"%1\" from the point?").arg(CurrentName()).toStdString()))
        return false;
    // The 0 takes the mask away from this point; the mask itself is not deleted here, unlike in
    // DeleteCurrent.
    if (!Write([&] { vmx::diagnostics::SetLink(*ctx_, pointId_, id, 0); })) return false;
    Refresh();
    // Sent after Refresh, which works out empty_ anew: removing the last mask reports false,
    // removing one of two reports true.
    emit masksChanged(pointId_, !empty_);
    return true;
}

bool MaskPage::DeleteCurrent() {
    const std::int64_t id = CurrentMaskId();
    if (id == 0 || readOnly_) return false;
    if (prompter_ &&
        !prompter_->Confirm("guiDeleteMask", tr("Delete mask \"%1\" ?").arg(CurrentName()).toStdString()))
        return false;
    bool deleted = false;
    // Success needs both a finished write and a true result from storage; otherwise neither the
    // refresh nor the signal follows.
    if (!Write([&] { deleted = vmx::storage::DeleteMask(*ctx_, id); }) || !deleted) return false;
    Refresh();
    emit masksChanged(pointId_, !empty_);
    return true;
}

void MaskPage::ShowMask() {
    if (ctx_ == nullptr || readOnly_) return;
    // A linear mask is edited in its own dialog, and the list is read again just when the dialog
    // is accepted. All else goes to the opener as a spectrum request.
    if (CurrentIsLinear()) {
        if (!prompter_) return;
        LinearMaskEditor editor(*ctx_, *prompter_, CurrentMaskId(), this);
        if (editor.exec() == QDialog::Accepted) Refresh();
        return;
    }
    if (!opener_) return;
    BlankSpectrumRequest request;
    request.data = ctx_;
    request.pointId = pointId_;
    // This is 0 when the point has no masks, so the request then names no existing one.
    request.maskId = CurrentMaskId();
    request.dataType = dataType_->currentData().toInt();
    request.mode = mode_->currentData().toInt();
    // An octave request ignores the line box and asks for 34; an FFT request uses the number
    // belonging to the box's position.
    request.lines = request.dataType == vmx::records::DataKindOctave ? 34 : LineCountOfPosition(lineCount_->value());
    request.minFrq = minFrq_->value();
    request.maxFrq = maxFrq_->value();
    // For FFT, limits of 10 and 10 are refused while 10 and 11 pass. The octave type is not
    // tested.
    if (request.dataType == vmx::records::DataKindFft && request.maxFrq <= request.minFrq) {
        if (prompter_)
            prompter_->ShowError("guiMaskFrequencies",
                                 tr("The maximum frequency must be above the minimum frequency.").toStdString());
        maxFrq_->setFocus();
        return;
    }
    opener_(request);
    // The list is read again as soon as the opener returns, and the signal follows whether or not
    // a mask was changed.
    Refresh();
    emit masksChanged(pointId_, !empty_);
}

void MaskPage::AddBearingType() {
    // The dialog takes the database and the prompter by reference, so both must exist before it is
    // built.
    if (ctx_ == nullptr || readOnly_ || !prompter_) return;
    BearingTypesDialog dialog(*ctx_, *prompter_, this);
    dialog.exec();
}

void MaskPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        // List captions are made when the list is filled, so they have to be built again. This
        // also reloads the detail fields of a current spectrum mask, replacing values typed there.
        if (ctx_ != nullptr) Refresh();
    }
    QWidget::changeEvent(event);
}

void MaskPage::Retranslate() {
    listLabel_->setText(tr("Masks"));
    dataTypeLabel_->setText(tr("Data type"));
    dataType_->setItemText(0, Q(vmx::records::KindName(vmx::records::DataKindFft)));
    dataType_->setItemText(1, Q(vmx::records::KindName(vmx::records::DataKindOctave)));
    modeLabel_->setText(tr("Mode"));
    lineCountLabel_->setText(tr("Lines"));
    minFrqLabel_->setText(tr("Min frequency"));
    maxFrqLabel_->setText(tr("Max frequency"));
    showMask_->setText(tr("Show mask"));
    rename_->setText(tr("Name"));
    unlink_->setText(tr("Unlink"));
    delete_->setText(tr("Delete"));
    addBearingType_->setText(tr("Add"));
    addBearingType_->setToolTip(tr("Add bearing type"));
    // The constructor calls this before the first Refresh, when the list has no item yet, hence
    // the count test before item 0 is used.
    if (empty_ && list_->count() == 1) list_->item(0)->setText(tr("(masks not defined)"));
}

}  // namespace vmx::gui
