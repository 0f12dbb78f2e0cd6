/*
 * Runs manual backups and restores of the main and the additional database from a window with two
 * tabs. The buttons call the two public operations, which read their input straight from the
 * widgets, close the databases concerned and pass the work to the maintenance functions along with
 * the progress sink. Both operations let exceptions out to a direct caller; the button handlers
 * catch them and show the failure. A shared flag records that databases may have been closed or
 * replaced, and it is never reset here.
 */
#include "features/database/backup_manager_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/home.h"
#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "maintenance/restore.h"
#include "storage/session.h"

namespace vmx::gui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Spaces around a typed path are dropped; an empty field gives an empty path.
std::filesystem::path PathOf(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
}  // namespace

BackupManagerDialog::BackupManagerDialog(storage::DatabaseSession& session, app::Prompter& prompter,
                                         app::ProgressSink& progress, QWidget* parent)
    : QDialog(parent), session_(session), prompter_(prompter), progress_(progress) {
    setObjectName(QStringLiteral("BackupManagerDialog"));
    tabs_ = new QTabWidget(this);

    auto* backupPage = new QWidget(tabs_);
    backupFolder_ = new QLineEdit(Q(session.Settings().BackupFolder), backupPage);
    backupFolder_->setObjectName(QStringLiteral("edtBackupFolder"));
    browseFolder_ = new QPushButton(backupPage);
    backupDatabases_ = new QListWidget(backupPage);
    backupDatabases_->setObjectName(QStringLiteral("lstBackupDatabases"));
    // Row 0 is the main database and row 1 the additional one. The backup and the translation
    // address them by row, so the order must stay. Only the main one starts ticked.
    for (int i = 0; i < 2; ++i) {
        auto* item = new QListWidgetItem(backupDatabases_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    backupExecute_ = new QPushButton(backupPage);
    backupExecute_->setObjectName(QStringLiteral("btnBackupExecute"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(backupFolder_);
    folderRow->addWidget(browseFolder_);
    auto* backupLayout = new QVBoxLayout(backupPage);
    backupLayout->addLayout(folderRow);
    backupLayout->addWidget(backupDatabases_);
    backupLayout->addWidget(backupExecute_, 0, Qt::AlignRight);

    auto* restorePage = new QWidget(tabs_);
    archive_ = new QLineEdit(restorePage);
    archive_->setObjectName(QStringLiteral("edtArchive"));
    browseArchive_ = new QPushButton(restorePage);
    restoreMain_ = new QRadioButton(restorePage);
    restoreMain_->setChecked(true);
    restoreAdditional_ = new QRadioButton(restorePage);
    createNew_ = new QCheckBox(restorePage);
    createNew_->setObjectName(QStringLiteral("chkCreateNew"));
    newFolder_ = new QLineEdit(Q((app::Home::Dir() / "New").string()), restorePage);
    newFolder_->setObjectName(QStringLiteral("edtNewFolder"));
    // Matches the unticked box above; from then on the toggled signal keeps the two in step.
    newFolder_->setEnabled(false);
    restoreExecute_ = new QPushButton(restorePage);
    restoreExecute_->setObjectName(QStringLiteral("btnRestoreExecute"));
    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(archive_);
    archiveRow->addWidget(browseArchive_);
    auto* restoreLayout = new QVBoxLayout(restorePage);
    restoreLayout->addLayout(archiveRow);
    restoreLayout->addWidget(restoreMain_);
    restoreLayout->addWidget(restoreAdditional_);
    restoreLayout->addWidget(createNew_);
    restoreLayout->addWidget(newFolder_);
    restoreLayout->addWidget(restoreExecute_, 0, Qt::AlignRight);

    // The translation names the tabs by index, backup 0 and restore 1, so they must be added in
    // this order.
    tabs_->addTab(backupPage, QString());
    tabs_->addTab(restorePage, QString());
    auto* all = new QVBoxLayout(this);
    all->addWidget(tabs_);

    // Double quotes in a typed name are dropped as they are typed (names pasted from a shell).
    connect(archive_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.contains(QLatin1Char('"'))) return;
        // Worked out before the text is replaced, because setText moves the cursor to the end.
        // Each quote left of the cursor shifts it back by one: in "ab" typed with both quotes and
        // the cursor at 4, two quotes go and the cursor lands at 2, still behind the b.
        const int cursor = archive_->cursorPosition() - static_cast<int>(text.left(archive_->cursorPosition()).count(QLatin1Char('"')));
        // setText does not emit textEdited, so this handler does not call itself.
        archive_->setText(QString(text).remove(QLatin1Char('"')));
        archive_->setCursorPosition(cursor);
    });
    connect(createNew_, &QCheckBox::toggled, newFolder_, &QWidget::setEnabled);
    connect(browseFolder_, &QPushButton::clicked, this, &BackupManagerDialog::ChooseBackupFolder);
    connect(browseArchive_, &QPushButton::clicked, this, &BackupManagerDialog::ChooseArchive);
    connect(backupExecute_, &QPushButton::clicked, this, [this] {
        // Exceptions must not leave a slot and run into Qt's event loop. A silent cancel ends the
        // operation without a message, anything else derived from std::exception is shown.
        try {
            Backup();
        } catch (const vmx::SilentCancel&) {
        } catch (const std::exception& e) {
            prompter_.ShowFailure(e);
        }
    });
    connect(restoreExecute_, &QPushButton::clicked, this, [this] {
        try {
            Restore();
        } catch (const vmx::SilentCancel&) {
        } catch (const std::exception& e) {
            prompter_.ShowFailure(e);
        }
    });
    // Gives the widgets, tabs and list rows their texts, so it has to come after all of them are
    // built.
    Retranslate();
}

// Closes each ticked database before its folder is entered for the backup, so that no files are
// held open by this session while they are read. An unticked database stays open and its slot is
// left as it was built.
maintenance::BackupResult BackupManagerDialog::Backup() {
    const bool main = backupDatabases_->item(0)->checkState() == Qt::Checked;
    const bool additional = backupDatabases_->item(1)->checkState() == Qt::Checked;
    maintenance::BackupFolders folders;
    if (main) {
        session_.Main().CloseAll();
        folders[0] = session_.Settings().DataFolder;
    }
    if (additional) {
        session_.Additional().CloseAll();
        // The additional database goes into slot 2, not 1; slot 1 is not filled here.
        folders[2] = session_.Settings().AnotherFolder;
    }
    // Set before the backup runs, so it holds even if that throws, and it keeps the result of
    // earlier runs.
    changed_ = changed_ || main || additional;  // their contexts were closed
    return maintenance::RunManualBackup(folders, PathOf(backupFolder_), base::NowDayCount(), progress_);
}

// Restores the archive over the chosen database or, with the box ticked, into a separate folder.
// Returns false if the checked restore reports that it was not done; the settings are then left
// alone.
bool BackupManagerDialog::Restore() {
    const std::filesystem::path archive = PathOf(archive_);
    std::filesystem::path target;
    if (createNew_->isChecked()) {
        target = PathOf(newFolder_);
        std::error_code ec;
        // A folder that already exists is no error for this call.
        std::filesystem::create_directories(target, ec);
    } else {
        target = restoreMain_->isChecked() ? session_.Settings().DataFolder : session_.Settings().AnotherFolder;
    }
    storage::TdmData& context = restoreMain_->isChecked() ? session_.Main() : session_.Additional();
    // The database must be closed before its files are replaced. A restore into a separate folder
    // leaves it open.
    if (!createNew_->isChecked()) context.CloseAll();
    // Set ahead of the restore, since by now the database may be closed even if the restore is
    // refused or throws.
    changed_ = true;
    if (!maintenance::RestoreWithChecks(archive, target, prompter_, progress_)) return false;
    // A new database is only unpacked: the session's settings go on naming the folders they named
    // before.
    if (createNew_->isChecked()) return true;
    // The setting that pointed at the database now names the folder restored into.
    if (restoreMain_->isChecked()) {
        session_.Settings().DataFolder = target.string();
    } else {
        session_.Settings().AnotherFolder = target.string();
    }
    // The data is restored by now, so a failed save of the settings brings a warning but still
    // counts as success.
    if (!session_.Settings().Save()) prompter_.ShowWarning("strSettingsNotSaved", app::Tr("strSettingsNotSaved"));
    return true;
}

void BackupManagerDialog::ChooseBackupFolder() {
    // Starts from the path in the field and lets the user create a folder. A cancelled choice
    // leaves the field as it is.
    if (const auto chosen = prompter_.ChooseFolder("strBackupFolderChoice", tr("Backup folder").toStdString(),
                                                   PathOf(backupFolder_), true)) {
        backupFolder_->setText(Q(chosen->string()));
    }
}

void BackupManagerDialog::ChooseArchive() {
    if (const auto chosen = prompter_.ChooseFile(tr("Archive").toStdString(), PathOf(archive_), "All files (*.*)|*.*", false)) {
        // Set by code, not typed, so the removal of quotes does not run on the chosen name.
        archive_->setText(Q(chosen->string()));
    }
}

void BackupManagerDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void BackupManagerDialog::Retranslate() {
    setWindowTitle(tr("Backup/restore manager"));
    tabs_->setTabText(0, tr("Backup"));
    tabs_->setTabText(1, tr("Restore"));
    browseFolder_->setText(tr("Browse..."));
    browseArchive_->setText(tr("Browse..."));
    // The rows show the folders the settings name at the moment of this call, next to the
    // translated names.
    backupDatabases_->item(0)->setText(tr("Main database") + " (" + Q(session_.Settings().DataFolder) + ")");
    backupDatabases_->item(1)->setText(tr("Additional database") + " (" + Q(session_.Settings().AnotherFolder) + ")");
    restoreMain_->setText(tr("Main database"));
    restoreAdditional_->setText(tr("Additional database"));
    createNew_->setText(tr("create new database"));
    backupExecute_->setText(tr("Execute"));
    restoreExecute_->setText(tr("Execute"));
}

}  // namespace vmx::gui
