// The full check and the in-use mark: which sessions count as having closed the database, and a
// check in the background that never keeps the program's writers or its closing waiting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/log.h"
#include "storage/dm_data.h"
#include "storage/integrity.h"
#include "storage/row_access.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/raw_db.h"
#include "support/raw_sql.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;
using vmx::test::RawDb;
using vmx::test::ScriptedPrompter;
using Clock = std::chrono::steady_clock;

class IntegrityTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vmx_check_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        vmx::app::SetLogFile(root_ / "Velmorix.log");
        folder_ = root_ / "Data";
        fs::create_directories(folder_);
        SqliteDb db(File(), OpenMode::Create);
        CreateSchema(db);
        db.Exec("INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 4)");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path File() const { return folder_ / kDatabaseFileName; }
    std::int64_t Mark() { return RawDb(File()).Int("PRAGMA user_version"); }
    // Opens a session on the database as the window or a command does.
    void Open(TdmData& session) {
        session.SetFolder(folder_);
        ScriptedPrompter never(vmx::app::Button::No);
        session.OpenAllTables(never);
        ASSERT_TRUE(session.AllTablesOpen());
    }

    fs::path root_, folder_;
};

// The mark means "a session did not close": commands that come and go while the window has the
// database open neither clear it nor read the whole file; a session that ends without closing
// makes the next open check in full even while others are open.
TEST_F(IntegrityTest, TheInUseMarkCountsSessions) {
    TdmData window("Session_1", "VELMRX_DATA");
    Open(window);
    EXPECT_FALSE(window.LastOpenCheckedFully());
    EXPECT_EQ(Mark(), 1);
    for (int i = 0; i < 2; ++i) {
        TdmData command("Session_cli", "VELMRX_CLI");
        Open(command);
        EXPECT_FALSE(command.LastOpenCheckedFully()) << "the mark is the window's";
        command.CloseAll();
        EXPECT_EQ(Mark(), 1) << "the window still has it open";
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TdmData crashing("Session_3", "VELMRX_ANOTHER");
        crashing.SetFolder(folder_);
        ScriptedPrompter never(vmx::app::Button::No);
        crashing.OpenAllTables(never);
        ::_exit(crashing.AllTablesOpen() ? 0 : 1);  // ends without closing
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        TdmData next("Session_cli", "VELMRX_CLI");
        Open(next);
        EXPECT_TRUE(next.LastOpenCheckedFully()) << "a session ended without closing";
    }
    window.CloseAll();
    EXPECT_EQ(Mark(), 0) << "the last session closed";
    TdmData later("Session_cli", "VELMRX_CLI");
    Open(later);
    EXPECT_FALSE(later.LastOpenCheckedFully());
}

// The background check of a large file holds a read lock for as long as it reads. Writes of
// this program interrupt it at once instead of waiting it out, and destroying it (closing the
// window) does not wait for it either.
TEST_F(IntegrityTest, TheBackgroundCheckGivesWayToWritersAndToClosing) {
    {
        SqliteDb db(File(), OpenMode::ReadWrite);
        db.Exec("INSERT INTO Factory (NAME) VALUES ('F')");
        db.Exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300000) "
                "INSERT INTO Location (PID, NAME, REMARK) SELECT x % 97, 'P' || x, hex(randomblob(20)) FROM n");
    }
    // How long the check reads without giving way.
    Clock::duration whole{};
    {
        SqliteDb db(File(), OpenMode::ReadOnly);
        const auto names = db.ListTables();
        const std::vector<std::string_view> views(names.begin(), names.end());
        const auto start = Clock::now();
        ASSERT_TRUE(CheckTables(db, views).value().empty());
        whole = Clock::now() - start;
    }

    TdmData window("Session_1", "VELMRX_DATA");
    Open(window);
    std::promise<std::vector<TableDamage>> found;
    auto reported = found.get_future();
    Clock::duration slowestWrite{};
    {
        BackgroundCheck check(File(), [&](std::vector<TableDamage> d) { found.set_value(std::move(d)); });
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(whole / 10);
            const auto start = Clock::now();
            InsertRow(window, "Factory", {{"NAME", "written " + std::to_string(i)}});
            slowestWrite = std::max(slowestWrite, Clock::now() - start);
        }
        // Given way, and then done once the writers are quiet.
        ASSERT_EQ(reported.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_TRUE(reported.get().empty());
    }
    EXPECT_LT(slowestWrite, whole / 2) << "a write waited for the check";

    const auto start = Clock::now();
    {
        BackgroundCheck check(File(), {});
        std::this_thread::sleep_for(whole / 5);
    }
    EXPECT_LT(Clock::now() - start - whole / 5, whole / 2) << "closing waited for the check";
}

}  // namespace
