#pragma once
// "Backup/restore manager": backups by hand of the main and the additional database into a
// folder, and restores of an archive into one of them or into a new folder. The work is the
// core's; the databases' contexts are closed before and the settings applied again after.
#include <QDialog>

#include "maintenance/backup.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vmx::app {
class Prompter;
class ProgressSink;
struct ProgramSettings;
}  // namespace vmx::app

namespace vmx::storage {
class DatabaseSession;
}

namespace vmx::gui {

class BackupManagerDialog : public QDialog {
    Q_OBJECT
public:
    BackupManagerDialog(storage::DatabaseSession& session, app::Prompter& prompter, app::ProgressSink& progress,
                        QWidget* parent = nullptr);

    // "Execute" of the backup page: the archives made.
    maintenance::BackupResult Backup();
    // "Execute" of the restore page; true when restored.
    bool Restore();
    // Whether a restore changed a database, so that the settings must be applied again.
    bool DatabasesChanged() const { return changed_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void ChooseBackupFolder();
    void ChooseArchive();

    storage::DatabaseSession& session_;
    app::Prompter& prompter_;
    app::ProgressSink& progress_;
    bool changed_ = false;
    QTabWidget* tabs_;
    QLineEdit* backupFolder_;
    QPushButton* browseFolder_;
    QListWidget* backupDatabases_;
    QPushButton* backupExecute_;
    QLineEdit* archive_;
    QPushButton* browseArchive_;
    QRadioButton* restoreMain_;
    QRadioButton* restoreAdditional_;
    QCheckBox* createNew_;
    QLineEdit* newFolder_;
    QPushButton* restoreExecute_;
};

}  // namespace vmx::gui
