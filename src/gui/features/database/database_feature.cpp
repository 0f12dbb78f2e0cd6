/*
 * Keeps four service commands for databases and runs each inside the workbench's Run, with the
 * trees concerned named in its options. The constructor makes the actions, Contribute hands them
 * to the shell, and UpdateEnabling and Retranslate later work on the same four pointers. Packing
 * works on the current tree without a window of its own, while the other three handlers open a
 * modal dialog inside the run. What follows a run differs: packing and table repair load a tree
 * again, whereas the backup and transfer windows lead to ApplyDatabaseSettings, and only when a
 * flag set during the run asks for it.
 */
#include "features/database/database_feature.h"

#include <QAction>

#include "features/database/backup_manager_dialog.h"
#include "features/database/database_rules.h"
#include "features/database/table_repair_dialog.h"
#include "features/database/transfer_dialog.h"
#include "maintenance/pack.h"
#include "maintenance/transfer.h"
#include "shell/lazy_wait.h"
#include "storage/session.h"

namespace vmx::gui {

DatabaseFeature::DatabaseFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    // Each action is a child of the feature, so Qt deletes it together with the feature. The bool
    // that triggered carries is dropped, as the handlers take no parameters.
    auto make = [this](const char* name, void (DatabaseFeature::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    pack_ = make("actPackDb", &DatabaseFeature::Pack);
    backupManager_ = make("actBackupManager", &DatabaseFeature::BackupManager);
    transfer_ = make("actCopyDb", &DatabaseFeature::Transfer);
    testCure_ = make("actTestCureDb", &DatabaseFeature::TestCure);
}

void DatabaseFeature::Contribute(ShellBuilder& shell) {
    for (QAction* a : {pack_, backupManager_, transfer_, testCure_}) shell.Add(FileGroup::Service, a);
    workbench_.Commands().Register(CommandId::OpenTransfer, transfer_);
    workbench_.Commands().Register(CommandId::OpenBackupManager, backupManager_);
}

void DatabaseFeature::UpdateEnabling(const EnablingState& state) {
    const DatabaseCommandStates s = ComputeDatabaseCommands(state);
    pack_->setEnabled(s.pack);
    backupManager_->setEnabled(s.backupManager);
    transfer_->setEnabled(s.transfer);
    testCure_->setEnabled(s.testCure);
}

void DatabaseFeature::Retranslate() {
    pack_->setText(tr("Pack DB"));
    backupManager_->setText(tr("Backup/restore manager"));
    transfer_->setText(tr("Copy DB"));
    testCure_->setText(tr("Test/Cure DB..."));
}

void DatabaseFeature::Pack() {
    // Fixed before the run and captured by value, so that the tree packed and the tree loaded
    // again below are the same one.
    const Workbench::Slot slot = workbench_.Current();
    workbench_.Run({.postEdits = true, .trees = {slot}, .followSelection = false}, [this, slot] {
        LazyWait wait(&workbench_.Wait());
        maintenance::PackDatabase(workbench_.Tree(slot).Context(), wait);
    });
    // Loaded without looking at how the packing ended, so the tree is built anew after a failure
    // too.
    workbench_.LoadTree(slot);
}

void DatabaseFeature::BackupManager() {
    // Declared outside the run because the dialog is gone when the lambda returns, while the
    // answer is needed after it.
    bool changed = false;
    workbench_.Run({.postEdits = true, .trees = {Workbench::kMainSlot, Workbench::kAdditionalSlot}, .followSelection = false},
                   [this, &changed] {
                       LazyWait wait(&workbench_.Wait());
                       BackupManagerDialog dialog(workbench_.Session(), workbench_.Prompter(), wait,
                                                  workbench_.DialogParent());
                       dialog.exec();
                       changed = dialog.DatabasesChanged();
                   });
    // Both databases are opened again on what the settings now name.
    if (changed) workbench_.ApplyDatabaseSettings();
}

void DatabaseFeature::Transfer() {
    storage::DatabaseSession& session = workbench_.Session();
    // Copies of the two folder names, so the release and the window work with the names as they
    // stood when the command began.
    const std::string source = session.Settings().DataFolder;
    const std::string destination = session.Settings().AnotherFolder;
    bool released = false;
    workbench_.Run({.postEdits = true, .trees = {Workbench::kMainSlot, Workbench::kAdditionalSlot}, .followSelection = false},
                   [&] {
                       // When the folders are not released the window never opens, and the flag
                       // stays false so that the settings are not applied again.
                       if (!maintenance::ReleaseFolders(session.Main(), session.Additional(), source, destination,
                                                        workbench_.Prompter())) {
                           return;
                       }
                       released = true;
                       LazyWait wait(&workbench_.Wait());
                       TransferDialog dialog(QString::fromStdString(source), QString::fromStdString(destination),
                                             workbench_.Prompter(), wait, workbench_.DialogParent());
                       dialog.exec();
                   });
    // The flag tells that the folders were released, not that anything was copied: closing the
    // window without a transfer still has to bring both databases back.
    if (released) workbench_.ApplyDatabaseSettings();
}

void DatabaseFeature::TestCure() {
    storage::DatabaseSession& session = workbench_.Session();
    workbench_.Run({.postEdits = true, .trees = {Workbench::kMainSlot}, .followSelection = false}, [&] {
        // The tables are opened by the window alone while it is up.
        session.Main().CloseAll();
        std::vector<std::filesystem::path> folders;
        for (const std::string& f : {session.Settings().DataFolder, session.Settings().AnotherFolder}) {
            // An unset folder gets no entry: with a data folder and an empty second folder the
            // alias list holds one line.
            if (!f.empty()) folders.emplace_back(f);
        }
        TableRepairDialog dialog(folders, workbench_.Prompter(), workbench_.DialogParent());
        dialog.exec();
    });
    // CloseAll above closed the main database's tables and the window may have rebuilt some of
    // them, so the tree is built from them afresh.
    workbench_.LoadTree(Workbench::kMainSlot);
}

}  // namespace vmx::gui
