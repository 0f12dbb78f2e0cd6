/*
 * Builds the data-transfer window and turns its fields into one call of the core's RunTransfer. An
 * edit of a folder field leads to ShowFolder, which inspects the folder and renews the two labels
 * beside it. A toggle of one of the four governing boxes leads to UpdateBoxes, which takes the
 * enabled state of the dependent boxes from ComputeTransferBoxes. The "Transfer" button reads both
 * folders and the options at the moment of the click, so nothing is stored between the steps but
 * the widgets themselves. The constructor sets texts and check marks before it connects the
 * signals, then calls the same update methods once.
 */
#include "features/database/transfer_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/interaction.h"
#include "app/texts.h"
#include "base/error.h"
#include "features/database/database_rules.h"

namespace vmx::gui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Spaces around a typed name are cut here for the inspection and for the transfer alike, so the
// labels describe the very folder that is used.
std::filesystem::path PathOf(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
}  // namespace

TransferDialog::TransferDialog(const QString& source, const QString& destination, app::Prompter& prompter,
                               app::ProgressSink& progress, QWidget* parent)
    : QDialog(parent), prompter_(prompter), progress_(progress) {
    setObjectName(QStringLiteral("TransferDialog"));
    setMinimumSize(520, 345);
    auto box = [this](const char* name) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    source_ = new QLineEdit(source, this);
    source_->setObjectName(QStringLiteral("edtSource"));
    destination_ = new QLineEdit(destination, this);
    destination_->setObjectName(QStringLiteral("edtDestination"));
    sourceVersion_ = new QLabel(this);
    sourceStatus_ = new QLabel(this);
    sourceStatus_->setObjectName(QStringLiteral("lblSourceStatus"));
    destinationVersion_ = new QLabel(this);
    destinationStatus_ = new QLabel(this);
    destinationStatus_->setObjectName(QStringLiteral("lblDestinationStatus"));

    allData_ = box("chkAllData");
    // One name for each plant level, in level order; the loop relies on kLevelCount being no more
    // than five.
    const char* levelNames[] = {"chkLevel0", "chkLevel1", "chkLevel2", "chkLevel3", "chkLevel4"};
    for (int l = 0; l < kLevelCount; ++l) levels_[static_cast<std::size_t>(l)] = box(levelNames[l]);
    replace_ = box("chkReplace");
    rename_ = box("chkRename");
    notDeleted_ = box("chkNotDeleted");
    deleted_ = box("chkDeleted");
    used_ = box("chkMasksUsed");
    links_ = box("chkMaskLinks");
    unused_ = box("chkMasksUnused");
    maskReplace_ = box("chkMaskReplace");
    maskRename_ = box("chkMaskRename");
    reportSettings_ = box("chkReportSettings");
    semaphores_ = box("chkSemaphores");
    mnemonic_ = box("chkMnemonic");
    // The level boxes and the two rename boxes start without a mark. They are also the ones
    // UpdateBoxes disables at first, because "all data" and both "replace" boxes are on.
    for (QCheckBox* c : {allData_, replace_, notDeleted_, deleted_, reportSettings_, semaphores_, mnemonic_, used_,
                         links_, maskReplace_, unused_}) {
        c->setChecked(true);
    }
    transfer_ = new QPushButton(this);
    transfer_->setObjectName(QStringLiteral("btnTransfer"));
    close_ = new QPushButton(this);

    auto* folders = new QGridLayout;
    folders->addWidget(source_, 0, 0);
    folders->addWidget(sourceVersion_, 0, 1);
    folders->addWidget(sourceStatus_, 0, 2);
    folders->addWidget(destination_, 1, 0);
    folders->addWidget(destinationVersion_, 1, 1);
    folders->addWidget(destinationStatus_, 1, 2);
    auto* data = new QVBoxLayout;
    data->addWidget(allData_);
    for (QCheckBox* c : levels_) data->addWidget(c);
    for (QCheckBox* c : {replace_, rename_, notDeleted_, deleted_}) data->addWidget(c);
    auto* masks = new QVBoxLayout;
    for (QCheckBox* c : {used_, links_, unused_, maskReplace_, maskRename_}) masks->addWidget(c);
    auto* settings = new QVBoxLayout;
    for (QCheckBox* c : {reportSettings_, semaphores_, mnemonic_}) settings->addWidget(c);
    auto* groups = new QHBoxLayout;
    // The casts give the braced list one element type, which the compiler could not deduce from
    // two different layout classes.
    for (QLayout* l : {static_cast<QLayout*>(data), static_cast<QLayout*>(masks), static_cast<QLayout*>(settings)}) {
        groups->addLayout(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(transfer_);
    buttons->addWidget(close_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(folders);
    all->addLayout(groups);
    all->addLayout(buttons);

    // Only these four boxes switch others, so the rest need no connection. The signals are
    // connected after the marks were set, which is why UpdateBoxes is called once at the end.
    for (QCheckBox* c : {allData_, replace_, used_, maskReplace_}) connect(c, &QCheckBox::toggled, this, &TransferDialog::UpdateBoxes);
    connect(source_, &QLineEdit::textChanged, this, [this] { ShowFolder(source_, sourceVersion_, sourceStatus_); });
    connect(destination_, &QLineEdit::textChanged, this,
            [this] { ShowFolder(destination_, destinationVersion_, destinationStatus_); });
    connect(transfer_, &QPushButton::clicked, this, [this] {
        // An exception must not leave a slot: a cancelled upgrade ends quietly, a failure is shown.
        try {
            Transfer();
        } catch (const vmx::SilentCancel&) {
        } catch (const std::exception& e) {
            prompter_.ShowFailure(e);
        }
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    Retranslate();
    UpdateBoxes();
    ShowFolder(source_, sourceVersion_, sourceStatus_);
    ShowFolder(destination_, destinationVersion_, destinationStatus_);
}

maintenance::TransferOptions TransferDialog::Options() const {
    maintenance::TransferOptions o;
    for (int l = 0; l < kLevelCount; ++l) {
        // "All data" outranks the single boxes: with it on, every level is true even though the
        // level boxes are unchecked. With it off and only "routes" and "points" checked, just the
        // levels 2 and 3 are true.
        o.levels[static_cast<std::size_t>(l)] = allData_->isChecked() || levels_[static_cast<std::size_t>(l)]->isChecked();
    }
    // Check marks are read whether or not a box is enabled, because disabling a box does not clear
    // its mark.
    o.replace = replace_->isChecked();
    o.rename = rename_->isChecked();
    o.notDeleted = notDeleted_->isChecked();
    o.deleted = deleted_->isChecked();
    o.masksUsed = used_->isChecked();
    o.maskLinks = links_->isChecked();
    o.masksUnused = unused_->isChecked();
    o.maskReplace = maskReplace_->isChecked();
    o.maskRename = maskRename_->isChecked();
    o.reportSettings = reportSettings_->isChecked();
    o.semaphores = semaphores_->isChecked();
    o.pictures = mnemonic_->isChecked();
    return o;
}

bool TransferDialog::Transfer() {
    // Runs to its end before the click returns. An exception skips the lines below and reaches the
    // button's slot, which handles it; a direct caller of this method has to expect it.
    const bool done = maintenance::RunTransfer(PathOf(source_), PathOf(destination_), Options(), prompter_, progress_);
    // Inspected again whatever the result, as the transfer may have changed the version or state
    // shown for this folder.
    ShowFolder(destination_, destinationVersion_, destinationStatus_);
    // Puts the window back on top in case a question or the progress window has left it behind
    // another one.
    raise();
    return done;
}

void TransferDialog::UpdateBoxes() {
    // The marks are given in the field order of TransferChecks. For example, with "all data" and
    // "used" off and both "replace" boxes on, the level boxes become enabled while links and both
    // rename boxes are disabled.
    const TransferBoxStates s = ComputeTransferBoxes(
        {allData_->isChecked(), replace_->isChecked(), used_->isChecked(), maskReplace_->isChecked()});
    for (QCheckBox* c : levels_) c->setEnabled(s.levels);
    rename_->setEnabled(s.rename);
    links_->setEnabled(s.maskLinks);
    maskRename_->setEnabled(s.maskRename);
}

void TransferDialog::ShowFolder(QLineEdit* edit, QLabel* version, QLabel* status) {
    // Runs at each change of the text, so InspectFolder is also given half-typed names and the
    // labels follow every keystroke.
    const maintenance::FolderStatus f = maintenance::InspectFolder(PathOf(edit));
    version->setText(Q(app::TrF("strFolderVersion", {f.version})));
    status->setText(Q(app::TrF("strFolderStatus", {maintenance::StateWord(f.state)})));
}

void TransferDialog::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed, so an open window changes its
    // language without being built again.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void TransferDialog::Retranslate() {
    setWindowTitle(tr("Data transfer"));
    allData_->setText(tr("all data"));
    // The order is that of the levels, so index 2 is "routes" and index 4 is "measurements"; as
    // with the object names, five entries bound kLevelCount.
    const QString levelTexts[] = {tr("1st level"), tr("2nd level"), tr("routes"), tr("points"), tr("measurements")};
    for (int l = 0; l < kLevelCount; ++l) levels_[static_cast<std::size_t>(l)]->setText(levelTexts[l]);
    replace_->setText(tr("replace"));
    rename_->setText(tr("rename"));
    notDeleted_->setText(tr("not deleted"));
    deleted_->setText(tr("deleted"));
    used_->setText(tr("used"));
    links_->setText(tr("links"));
    unused_->setText(tr("unused"));
    maskReplace_->setText(tr("replace"));
    maskRename_->setText(tr("rename"));
    reportSettings_->setText(tr("report settings"));
    semaphores_->setText(tr("semaphores"));
    mnemonic_->setText(tr("mnemonic"));
    transfer_->setText(tr("Transfer"));
    close_->setText(tr("Close"));
    // The version and status labels hold translated sentences with figures in them, so they are
    // made anew by inspecting both folders again.
    ShowFolder(source_, sourceVersion_, sourceStatus_);
    ShowFolder(destination_, destinationVersion_, destinationStatus_);
}

}  // namespace vmx::gui
