/*
 * Drives the transfer, backup and table repair windows against real databases and table files in a
 * temporary folder, and checks the enabling rules behind them as plain functions. Helpers build a
 * database holding one named plant and read the plant names back, so a copy is proved by its
 * contents and not by a message. The tests press widgets found by object name, while a scripted
 * prompter takes the place of message boxes and records the keys it was asked. The test functions
 * share one temporary folder and keep apart by using differently named subfolders.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/home.h"
#include "app/interaction.h"
#include "app/texts.h"
#include "features/database/backup_manager_dialog.h"
#include "features/database/database_rules.h"
#include "features/database/table_repair_dialog.h"
#include "features/database/transfer_dialog.h"
#include "storage/desktop_tables.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/sqlite_db.h"
#include "storage/versions.h"
#include "support/scripted_prompter.h"

using namespace vmx;
using namespace vmx::gui;
namespace fs = std::filesystem;

namespace {

// An empty `plant` leaves the Factory table without rows. The folder is handed back so that a call
// can stand directly where a path is needed.
fs::path MakeDatabase(const fs::path& folder, const std::string& plant) {
    fs::create_directories(folder);
    {
        // The inner block closes the statement and the database before the configuration is
        // written, so the folder is complete and no longer open here when a window looks at it.
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
        storage::CreateSchema(db);
        if (!plant.empty()) {
            storage::Statement st(db, "INSERT INTO Factory (NAME) VALUES (?)");
            st.BindText(1, plant);
            st.Run();
        }
    }
    storage::WriteConfig(folder, storage::kCurrentVersion, 0, 1, 1);
    return folder;
}

// group_concat joins several names with commas and gives NULL for an empty table, which becomes ""
// here. Comparing the result with "Mill" therefore also shows that no second plant came along.
std::string Plants(const fs::path& folder) {
    storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::ReadOnly);
    storage::Statement st(db, "SELECT group_concat(NAME) FROM Factory");
    return st.Step() && !st.IsNull(0) ? st.GetText(0) : "";
}

// The search goes through nested children too and needs both the type and the object name to
// match; otherwise it gives null. Callers use the result at once, so a widget renamed in a dialog
// must be renamed here as well.
template <typename W>
W* Child(QObject* parent, const char* name) {
    return parent->findChild<W*>(QLatin1String(name));
}

}  // namespace

class DatabaseWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. The language is fixed because the tests compare English
    // label and message texts.
    void init() {
        QVERIFY(dir_.isValid());
        root_ = dir_.path().toStdString();
        app::Home::Init(root_ / "home");
        app::TextTable::Instance().SetLanguage(app::Language::English);
    }

    void rules() {
        EnablingState s;
        s.databaseUsable = true;
        QVERIFY(ComputeDatabaseCommands(s).pack);
        // The same state is changed step by step: switching to the device memory tree turns
        // packing off but leaves transfer on, and `busy` then turns off whatever was left.
        s.tree = CurrentTree::DeviceMemory;
        QVERIFY(!ComputeDatabaseCommands(s).pack);
        QVERIFY(ComputeDatabaseCommands(s).transfer);
        s.busy = true;
        QVERIFY((ComputeDatabaseCommands(s) == DatabaseCommandStates{}));
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments. The two rows are opposites: four ticked boxes give the exact negation
        // of what four cleared boxes give.
        QVERIFY((ComputeTransferBoxes({true, true, true, true}) == TransferBoxStates{false, false, true, false}));
        QVERIFY((ComputeTransferBoxes({false, false, false, false}) == TransferBoxStates{true, true, false, true}));
    }

    // The window shows each folder's state, its boxes follow the rules, and "Transfer" copies.
    void transferWindow() {
        // The source holds a database while the destination is a bare folder, which gives the two
        // different status texts checked below.
        const fs::path source = MakeDatabase(root_ / "Src", "Mill");
        const fs::path destination = root_ / "Dst";
        fs::create_directories(destination);
        test::ScriptedPrompter prompter;
        app::NullProgress progress;
        TransferDialog d(QString::fromStdString(source.string()), QString::fromStdString(destination.string()), prompter,
                         progress);
        QCOMPARE(Child<QLabel>(&d, "lblSourceStatus")->text(), QStringLiteral("Status: healthy"));
        QCOMPARE(Child<QLabel>(&d, "lblDestinationStatus")->text(), QStringLiteral("Status: empty"));
        QVERIFY(!Child<QCheckBox>(&d, "chkLevel2")->isEnabled());
        QVERIFY(!Child<QCheckBox>(&d, "chkRename")->isEnabled());
        // Clearing these three boxes goes through the dialog's own signal handling, so the checks
        // that follow cover the wiring and not just the rule function.
        Child<QCheckBox>(&d, "chkAllData")->setChecked(false);
        Child<QCheckBox>(&d, "chkReplace")->setChecked(false);
        Child<QCheckBox>(&d, "chkMasksUsed")->setChecked(false);
        QVERIFY(Child<QCheckBox>(&d, "chkLevel2")->isEnabled());
        QVERIFY(Child<QCheckBox>(&d, "chkRename")->isEnabled());
        QVERIFY(!Child<QCheckBox>(&d, "chkMaskLinks")->isEnabled());
        QVERIFY(!d.Options().levels[0]);
        // Ticked again so that the transfer runs with the whole data set chosen, after the check
        // above found the first level switched off.
        Child<QCheckBox>(&d, "chkAllData")->setChecked(true);

        Child<QPushButton>(&d, "btnTransfer")->click();
        // The full list is compared, so an extra question or a different order fails too. The
        // question about creating the target comes first because the destination has no database
        // yet.
        QCOMPARE(prompter.keys, (std::vector<std::string>{"strTransferCreateTarget", "strTransferDone"}));
        QCOMPARE(Plants(destination), std::string("Mill"));
        QCOMPARE(Child<QLabel>(&d, "lblDestinationStatus")->text(), QStringLiteral("Status: healthy"));
    }

    void backupAndRestore() {
        storage::DatabaseSession session;
        // Both folders are set before the dialog is built, so its list has a second row to tick.
        // The different plant names tell later which database an archive came from.
        session.Settings().DataFolder = MakeDatabase(root_ / "Data", "Mill").string();
        session.Settings().AnotherFolder = MakeDatabase(root_ / "Other", "Other plant").string();
        test::ScriptedPrompter prompter;
        prompter.answers["strRestoreDataThere"] = app::Button::Ok;
        app::NullProgress progress;
        BackupManagerDialog d(session, prompter, progress);
        Child<QLineEdit>(&d, "edtBackupFolder")->setText(QString::fromStdString((root_ / "Copies").string()));
        // Ticking the second row alone yields two archives, so the first row counts without being
        // ticked here.
        Child<QListWidget>(&d, "lstBackupDatabases")->item(1)->setCheckState(Qt::Checked);
        const maintenance::BackupResult made = d.Backup();
        QCOMPARE(made.made.size(), std::size_t{2});
        QVERIFY(made.deleted.empty());

        // Typed quotes go; the archive of the main database restored into a new folder.
        auto* archive = Child<QLineEdit>(&d, "edtArchive");
        // Typed key by key, as a user pasting a quoted path would see it, so that the field's
        // handling of edits takes part.
        QTest::keyClicks(archive, QStringLiteral("\"") + QString::fromStdString(made.made[0].string()) + QStringLiteral("\""));
        QCOMPARE(archive->text(), QString::fromStdString(made.made[0].string()));
        Child<QCheckBox>(&d, "chkCreateNew")->setChecked(true);
        Child<QLineEdit>(&d, "edtNewFolder")->setText(QString::fromStdString((root_ / "New").string()));
        QVERIFY(d.Restore());
        QCOMPARE(Plants(root_ / "New"), std::string("Mill"));
        QVERIFY(d.DatabasesChanged());
    }

    // Test and Correct wait for a table; a damaged table is reported and rebuilt.
    void testCureWindow() {
        const fs::path folder = root_ / "Old";
        fs::create_directories(folder);
        std::vector<std::vector<storage::Value>> rows;
        for (int i = 0; i < 200; ++i) rows.push_back({std::int64_t{i}, std::string(40, 'n')});
        storage::WriteDesktopTable(folder / "Routes.DB", {{"ID", storage::DesktopType::Long, 4}, {"NAME", storage::DesktopType::Alpha, 40}}, rows);
        // Read while the table is still intact: the record size is the expected label text, and
        // the header size later locates the bytes to damage.
        const storage::DesktopTableInfo info = storage::ReadDesktopHeader(folder / "Routes.DB");
        test::ScriptedPrompter prompter;
        TableRepairDialog d({root_ / "Data", folder}, prompter);
        auto* test = Child<QPushButton>(&d, "btnTest");
        auto* correct = Child<QPushButton>(&d, "btnCorrect");
        QVERIFY(!test->isEnabled() && !correct->isEnabled());
        d.UseFolder(folder);
        QCOMPARE(Child<QListWidget>(&d, "lstTables")->count(), 1);
        Child<QListWidget>(&d, "lstTables")->setCurrentRow(0);
        QVERIFY(test->isEnabled() && correct->isEnabled());
        QCOMPARE(Child<QLabel>(&d, "lblProperty1")->text(), QString::number(info.recordSize));
        test->click();
        QCOMPARE(d.Message(), QStringLiteral("Verification Successful. Table has no errors."));
        {
            // Opening for both reading and writing keeps the existing contents, where writing
            // alone would truncate the file. The block closes the stream so that the bytes are on
            // disk before the next test reads them.
            std::fstream f(folder / "Routes.DB", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(info.headerSize + 4);
            f.put('\x7F').put('\x7F');
        }
        test->click();
        // Both outcomes begin with "Verification Successful."; the damaged table is told apart by
        // the second sentence alone.
        QCOMPARE(d.Message(), QStringLiteral("Verification Successful. Verification completed."));
        correct->click();
        QCOMPARE(d.Message(), QStringLiteral("Rebuild was successful."));
        QVERIFY(fs::exists(folder / "Backup.Db"));
        // A rebuild message is not enough proof, so the rebuilt file is verified again and must
        // give the same text as before the damage.
        test->click();
        QCOMPARE(d.Message(), QStringLiteral("Verification Successful. Table has no errors."));
        // Another folder disables both again.
        d.UseFolder(root_);
        QVERIFY(!test->isEnabled() && !correct->isEnabled());
    }

private:
    QTemporaryDir dir_;
    fs::path root_;
};

// Widgets need the QApplication that this macro creates. The generated moc file is included
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(DatabaseWindowsTest)
#include "database_windows_test.moc"
