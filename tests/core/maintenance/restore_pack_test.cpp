// Restoring databases from backup archives and packing databases, on real files.
#include <gtest/gtest.h>

#include "app/interaction.h"
#include "base/error.h"
#include "maintenance/backup.h"
#include "maintenance/pack.h"
#include "maintenance/restore.h"
#include "support/database_folders.h"
#include "storage/archive.h"
#include "storage/dm_data.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::maintenance;
using vmx::test::TempDatabaseTest;

// Checks restoring and packing against real database files in a temporary folder. The fixture
// archives a source database and prepares a different target, so a restore that works must visibly
// change the target and a refused one must not. The refusal tests compare the target's database
// bytes before and after, while the successful restore is checked by reading rows through SQL. The
// packing test builds its own database and compares its size and its remaining rows before and
// after the run.
class Restore : public TempDatabaseTest {
protected:
    void SetUp() override {
        TempDatabaseTest::SetUp();
        const fs::path source = MakeDatabase("Source", 5);
        // Source and target both hold a "filters" file but with different text, and 5 plants
        // against 2, so a test can tell which side the data came from.
        WriteFile(source / "filters", "saved filter");
        archive_ = root_ / "Source_n_20090101000000.z";
        MakeBackupArchive(source, archive_);
        target_ = MakeDatabase("Target", 2);
        WriteFile(target_ / "filters", "target filter");
        // The source has no such file, so this one shows what happens to files the archive does
        // not bring.
        WriteFile(target_ / "notes.txt", "kept");
    }
    fs::path archive_, target_;
};

TEST_F(Restore, PutsTheArchivedDatabaseInPlaceAndKeepsOtherFiles) {
    vmx::test::ScriptedPrompter prompter;
    prompter.answers["strRestoreDataThere"] = vmx::app::Button::Ok;
    vmx::app::NullProgress progress;
    // An assert, because the checks below mean nothing if the restore was refused.
    ASSERT_TRUE(RestoreWithChecks(archive_, target_, prompter, progress));
    EXPECT_EQ(prompter.keys, std::vector<std::string>{"strRestoreDataThere"});
    EXPECT_EQ(Query(target_, "SELECT COUNT(*) FROM Factory"), "5");
    EXPECT_EQ(ReadFile(target_ / "filters"), "saved filter");
    EXPECT_EQ(ReadFile(target_ / "notes.txt"), "kept");
    // Nothing of the work is left beside the database.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target_)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order. Sorting by bytes puts the capital V before the
    // lower-case names, which is the order expected below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Velmorix.db", "filters", "notes.txt"}));
}

TEST_F(Restore, WarningsStopBeforeAnythingChanges) {
    const std::string before = ReadFile(target_ / vmx::storage::kDatabaseFileName);
    vmx::app::NullProgress progress;
    struct Case {
        fs::path archive, target;
        vmx::app::Button answer;
        std::string key;
    } cases[] = {
        {root_ / "missing.z", target_, vmx::app::Button::Ok, "strRestoreNoFile"},
        {archive_, root_ / "nowhere", vmx::app::Button::Ok, "strRestoreNoFolder"},
        {archive_, target_, vmx::app::Button::Cancel, "strRestoreDataThere"},
    };
    // A new prompter for each case keeps its list of keys to that case. The first two cases answer
    // Ok and are still refused, so these messages offer no way to go on; only the third is stopped
    // by the answer Cancel.
    for (const Case& c : cases) {
        vmx::test::ScriptedPrompter prompter(c.answer);
        EXPECT_FALSE(RestoreWithChecks(c.archive, c.target, prompter, progress)) << c.key;
        EXPECT_EQ(prompter.keys, std::vector<std::string>{c.key});
    }
    // A missing target folder is reported and not created on the way.
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
    EXPECT_EQ(ReadFile(target_ / vmx::storage::kDatabaseFileName), before);
}

// A damaged archive, or one that holds no sound database, leaves the target exactly as it was.
TEST_F(Restore, DamagedArchivesLeaveTheTargetAsItWas) {
    const std::string bytes = ReadFile(archive_);
    const fs::path truncated = root_ / "truncated.z";
    // Keeping only the first half of the bytes gives a file that begins like a real archive but
    // breaks off.
    WriteFile(truncated, bytes.substr(0, bytes.size() / 2));

    // A database that says it is of the current version but lacks all its tables but one.
    const fs::path junkFolder = Dir("Junk");
    {
        // The inner block destroys the connection before WriteConfig works on the same database.
        vmx::storage::SqliteDb db(junkFolder / vmx::storage::kDatabaseFileName, vmx::storage::OpenMode::Create);
        vmx::storage::CreateTables(db, {"Config"});
    }
    // With the current version written here, the version gives no reason to refuse the database,
    // so the refusal has to come from the missing tables.
    vmx::storage::WriteConfig(junkFolder, vmx::storage::kCurrentVersion, 0, 1, 1);
    const fs::path junk = root_ / "junk.z";
    {
        // The archive object goes out of scope before the restore opens the file it wrote.
        vmx::storage::Archive zip;
        zip.CreateArchive(junk);
        zip.AddFiles({junkFolder / vmx::storage::kDatabaseFileName});
    }
    const std::string before = ReadFile(target_ / vmx::storage::kDatabaseFileName);
    for (const fs::path& bad : {truncated, junk}) {
        // RestoreArchive takes no prompter, so failure reaches the caller as an exception, unlike
        // the false returned by RestoreWithChecks.
        EXPECT_THROW(RestoreArchive(bad, target_), vmx::Error) << bad;
        EXPECT_EQ(ReadFile(target_ / vmx::storage::kDatabaseFileName), before) << bad;
        EXPECT_EQ(ReadFile(target_ / "filters"), "target filter") << bad;
        // Three entries are the database, "filters" and "notes.txt"; a fourth would be a work file
        // left behind by the failed restore.
        EXPECT_EQ(std::distance(fs::directory_iterator(target_), fs::directory_iterator()), 3) << bad;
    }
}

class CountingProgress final : public vmx::app::ProgressSink {
public:
    void SetCaption(const std::string& c) override { caption = c; }
    void SetMaximum(std::int64_t m) override { maximum = m; }
    void SetPosition(std::int64_t p) override { position = p; }
    // Steps add to the same position that SetPosition sets, so the final figure is right whichever
    // way the progress is reported.
    void Step(std::int64_t n) override { position += n; }
    bool Cancelled() override { return false; }
    std::string caption;
    std::int64_t maximum = 0, position = 0;
};

TEST_F(Restore, PackShrinksAPurgedDatabaseAndKeepsEveryRow) {
    const fs::path folder = MakeDatabase("Packed", 2000);
    {
        vmx::storage::SqliteDb db(folder / vmx::storage::kDatabaseFileName, vmx::storage::OpenMode::ReadWrite);
        // SQLite's printf repeats the character as often as the precision says, so each of the
        // 2000 rows gets a remark of 2000 letters, about 4 MB in all.
        db.Exec("UPDATE Factory SET REMARK = printf('%.2000c', 'r')");
        // Ten rows stay. Deleting alone normally leaves the freed pages inside an SQLite file,
        // which gives the packing something to remove.
        db.Exec("DELETE FROM Factory WHERE ID > 10");
    }
    const auto before = fs::file_size(folder / vmx::storage::kDatabaseFileName);
    // A compact fingerprint of the surviving rows: ID, name and the length of the remark in place
    // of its 2000 letters.
    const std::string kept = Query(folder, "SELECT group_concat(ID || NAME || length(REMARK)) FROM Factory");

    vmx::storage::TdmData ctx("Session_T", "VELMRX_T");
    ctx.SetFolder(folder);
    CountingProgress progress;
    ASSERT_TRUE(PackDatabase(ctx, progress));
    EXPECT_EQ(progress.caption, "Freeing deleted records...");
    // The bar is sized at two steps for each current table, and the next check needs the run to
    // end exactly at that maximum.
    EXPECT_EQ(progress.maximum, 2 * static_cast<std::int64_t>(vmx::storage::CurrentTableNames().size()));
    EXPECT_EQ(progress.position, progress.maximum);
    // The context lets go of the database before its size is measured and other connections query
    // it.
    ctx.CloseAll();
    EXPECT_LT(fs::file_size(folder / vmx::storage::kDatabaseFileName), before / 10);
    EXPECT_EQ(Query(folder, "SELECT group_concat(ID || NAME || length(REMARK)) FROM Factory"), kept);
    EXPECT_EQ(Query(folder, "PRAGMA integrity_check"), "ok");
}

}  // namespace
