// Backup plans on a fixed clock, archive names and periods, snapshots of a database being
// written, on real databases and archives in temporary folders.
#include "maintenance/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/settings_store.h"
#include "base/date_time.h"
#include "maintenance/archive_names.h"
#include "maintenance/backup_plan.h"
#include "support/database_folders.h"
#include "storage/archive.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::maintenance;
using vmx::base::EncodeDayCount;
using vmx::test::TempDatabaseTest;

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return EncodeDayCount({y, mo, d, h, mi, s}); }

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ArchiveNames, WeekNumbersAroundTheFirstMonday) {
    struct Case {
        double day;
        int week;
    } cases[] = {
        {At(2009, 1, 1), 200901},   // Thursday
        {At(2009, 1, 4, 23, 59), 200901},   // Sunday before the first Monday
        {At(2009, 1, 5), 200902},   // first Monday after 1 January
        {At(2009, 1, 11), 200902},
        {At(2009, 1, 12), 200903},
        {At(2007, 1, 1), 200701},   // 1 January a Monday: its week is the first
        {At(2007, 1, 8), 200702},
        {At(2008, 12, 31), 200853},
    };
    for (const Case& c : cases) EXPECT_EQ(WeekNumber(c.day), c.week) << vmx::base::FormatDayCount("yyyy-mm-dd", c.day);
}

TEST(ArchiveNames, NameAndTimeReadBack) {
    const double t = At(2007, 11, 5, 9, 30, 0);
    EXPECT_EQ(ArchiveName("/x/Data/", BackupMethod::EveryDay, t), "Data_d_20071105093000.z");
    EXPECT_EQ(ArchiveName("/x/Other", BackupMethod::Manual, t), "Other_n_20071105093000.z");
    EXPECT_DOUBLE_EQ(ArchiveTime("Data_d_20071105093000.z"), t);
    EXPECT_DOUBLE_EQ(ArchiveTime("Data_d_20071105xx3000.z"), At(2007, 11, 5));  // time part unreadable
    EXPECT_DOUBLE_EQ(ArchiveTime("Data_d_2007qq05093000.z"), At(1899, 12, 30, 9, 30));  // date part unreadable
    EXPECT_TRUE(SamePeriod(BackupMethod::EveryMonth, At(2009, 2, 1), At(2009, 2, 28, 23)));
    EXPECT_FALSE(SamePeriod(BackupMethod::EveryMonth, At(2008, 2, 1), At(2009, 2, 1)));
    EXPECT_FALSE(SamePeriod(BackupMethod::EveryStart, At(2009, 2, 1, 10, 0, 0), At(2009, 2, 1, 10, 0, 1)));
}

class BackupPlans : public TempDatabaseTest {
protected:
    // Archive files of the database "Data" and the method, by their times (content is not read).
    void Plant(const fs::path& folder, BackupMethod method, std::initializer_list<double> times) {
        for (double t : times) WriteFile(folder / ArchiveName("Data", method, t), "old");
    }
    BackupResult Run(const BackupPlan& plan, double now) {
        vmx::app::NullProgress progress;
        return RunBackupPlan({data_, {}, {}}, plan, backups_, now, progress);
    }
    void SetUp() override {
        TempDatabaseTest::SetUp();
        data_ = MakeDatabase("Data", 3);
        backups_ = Dir("Backups");
    }
    fs::path data_, backups_;
};

TEST_F(BackupPlans, RetentionAndOverwriteByPeriod) {
    BackupPlan daily;
    daily.Method = 1;
    daily.Folders = {true, false, false};
    daily.NumberOfFiles = 3;

    // Three older archives, none of today: a fourth is made and the oldest goes.
    Plant(backups_, BackupMethod::EveryDay, {At(2009, 1, 1), At(2009, 1, 2), At(2009, 1, 3)});
    BackupResult r = Run(daily, At(2009, 1, 4, 8));
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(Names(backups_), (std::vector<std::string>{"Data_d_20090102000000.z", "Data_d_20090103000000.z",
                                                         "Data_d_20090104080000.z"}));

    // Today's archive exists and Overwrite is off: nothing made; with five the two oldest go.
    Plant(backups_, BackupMethod::EveryDay, {At(2008, 12, 30), At(2008, 12, 31)});
    r = Run(daily, At(2009, 1, 4, 17));
    EXPECT_TRUE(r.made.empty());
    EXPECT_EQ(r.deleted.size(), 2u);
    EXPECT_EQ(Names(backups_), (std::vector<std::string>{"Data_d_20090102000000.z", "Data_d_20090103000000.z",
                                                         "Data_d_20090104080000.z"}));

    // With Overwrite the archive of today is replaced by a new one.
    daily.Overwrite = true;
    r = Run(daily, At(2009, 1, 4, 18));
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(Names(backups_), (std::vector<std::string>{"Data_d_20090102000000.z", "Data_d_20090103000000.z",
                                                         "Data_d_20090104180000.z"}));
    // Archives of other methods and databases are never counted.
    Plant(backups_, BackupMethod::EveryWeek, {At(2000, 1, 1)});
    WriteFile(backups_ / "Other_d_20000101000000.z", "x");
    Run(daily, At(2009, 1, 5));
    EXPECT_TRUE(fs::exists(backups_ / "Data_w_20000101000000.z"));
    EXPECT_TRUE(fs::exists(backups_ / "Other_d_20000101000000.z"));
}

TEST_F(BackupPlans, WeeklyPlanMakesANewArchiveOnTheFirstMonday) {
    BackupPlan weekly;
    weekly.Method = 2;
    weekly.Folders = {true, false, false};
    EXPECT_EQ(Run(weekly, At(2009, 1, 4, 10)).made.size(), 1u);  // Sunday
    EXPECT_EQ(Run(weekly, At(2009, 1, 4, 11)).made.size(), 0u);  // same week
    EXPECT_EQ(Run(weekly, At(2009, 1, 5, 9)).made.size(), 1u);   // Monday: the second week
}

TEST_F(BackupPlans, ManualBackupNeverDeletesAndArchivesTheWholeFolder) {
    const fs::path chosen = Dir("Chosen");
    for (int i = 1; i <= 6; ++i) WriteFile(chosen / ArchiveName("Data", BackupMethod::Manual, At(2000, 1, i)), "old");
    WriteFile(data_ / "filters", "tree filter");
    vmx::app::NullProgress progress;
    const BackupResult r = RunManualBackup({data_, {}, {}}, chosen, At(2009, 3, 1, 12), progress);
    EXPECT_TRUE(r.deleted.empty());
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(Names(chosen).size(), 7u);

    vmx::storage::Archive zip;
    zip.OpenArchive(r.made.front());
    std::vector<std::string> entries;
    for (const auto& e : zip.Entries()) {
        entries.push_back(e.name);
        EXPECT_TRUE(e.path.empty());
        EXPECT_TRUE(e.stored || e.level == 3);
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Velmorix.db", "filters"}));
}

TEST_F(BackupPlans, PlansReadAndWriteTheBackupSection) {
    const fs::path ini = root_ / "home" / "Velmorix.ini";
    WriteFile(ini, "[Backup]\nPlanCount=2\nMethod1=3\nFolders1_2=1\nNumberOfFiles1=9\nMethod2=1\n");
    vmx::app::SettingsStore store(ini);
    std::vector<BackupPlan> plans = LoadBackupPlans(store);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].MethodKind(), BackupMethod::EveryMonth);
    EXPECT_EQ(plans[0].Folders, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(plans[0].NumberOfFiles, 9);
    EXPECT_EQ(plans[1].NumberOfFiles, 5);  // default
    EXPECT_EQ(PlanSummary(plans[0]), "every month: additional database (keep 9)");

    plans[1].AtDifferentFolder = true;
    plans[1].DifferentFolder = "/srv/copies";
    plans[1].Overwrite = true;
    plans.push_back(plans[0]);
    StoreBackupPlans(store, plans);
    ASSERT_TRUE(store.Save());
    vmx::app::SettingsStore again(ini);
    EXPECT_EQ(LoadBackupPlans(again), plans);
}

TEST_F(BackupPlans, AFailingPlanIsReportedAndTheNextOneRuns) {
    // Slot 0 holds a database file that is no database; slot 2 a sound one.
    const fs::path bad = Dir("Bad");
    WriteFile(bad / vmx::storage::kDatabaseFileName, std::string(4096, 'x'));
    BackupPlan failing;
    failing.Folders = {true, false, false};
    BackupPlan next;
    next.Folders = {false, false, true};
    vmx::test::ScriptedPrompter prompter;
    vmx::app::NullProgress progress;
    const BackupResult r = RunBackupPlans({bad, {}, data_}, {failing, next}, backups_, At(2009, 1, 1), progress, prompter);
    EXPECT_EQ(prompter.asked.size(), 1u);
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(Names(backups_), std::vector<std::string>{r.made.front().filename().string()});  // no half archive
}

// A backup taken while another connection is in the middle of a large write holds the last
// committed state of the database, never a file caught between two states.
TEST_F(BackupPlans, SnapshotOfADatabaseBeingWritten) {
    const fs::path file = data_ / vmx::storage::kDatabaseFileName;
    vmx::storage::SqliteDb writer(file, vmx::storage::OpenMode::ReadWrite);
    writer.Exec("PRAGMA cache_size = 2");  // pages spill into the file before the commit
    writer.Exec("BEGIN IMMEDIATE");
    {
        vmx::storage::Statement ins(writer, "INSERT INTO Factory (NAME, REMARK) VALUES ('W', ?)");
        for (int i = 0; i < 400; ++i) {
            ins.BindText(1, std::string(2000, static_cast<char>('a' + i % 26)));
            ins.Run();
            ins.Reset();
        }
    }
    std::thread commit([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.Exec("COMMIT");
    });
    const fs::path archive = backups_ / "snap.z";
    try {
        MakeBackupArchive(data_, archive);
    } catch (...) {
        commit.join();
        throw;
    }
    commit.join();

    vmx::storage::Archive zip;
    zip.OpenArchive(archive);
    const fs::path out = Dir("Out");
    zip.ExtractAll(out);
    EXPECT_EQ(Query(out, "PRAGMA integrity_check"), "ok");
    const std::string rows = Query(out, "SELECT COUNT(*) FROM Factory");
    EXPECT_TRUE(rows == "3" || rows == "403") << rows;
}

}  // namespace
