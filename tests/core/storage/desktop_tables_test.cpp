// Tables of the older desktop format written with the table library itself: the upgrade of a
// whole "1.0" folder, and the check and rebuild of a table with a damaged block.
#include "storage/desktop_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/date_time.h"
#include "base/error.h"
#include "storage/dm_data.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "support/database_folders.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;
using T = DesktopType;

// Tests work inside root_, the folder that the base fixture provides, so the tables, memo files
// and backups they create stay apart from one another.
class DesktopTables : public vmx::test::TempDatabaseTest {};

// The time of day is chosen so that it is no short decimal: 10:20:30 is 37230 of 86400 seconds, a
// fraction of 0.430902777..., so a date that loses its time on the way shows up.
const double kCreated = vmx::base::EncodeDayCount({2004, 3, 15, 10, 20, 30});

// The whole "1.0" set: the tables with memo files get a memo field.
fs::path MakeDesktopFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // The remark field declares size 20, while the first plant below gets a remark of 300
    // characters; that text has to come back through the memo file in full.
    const DesktopField id{"ID", T::Long, 4}, pid{"PID", T::Long, 4}, name{"NAME", T::Alpha, 50},
        remark{"REMARK", T::Memo, 20}, created{"CREATION_DATE", T::Timestamp, 8};
    // The second row leaves REMARK and CREATION_DATE as an empty Value, so that the upgrade also
    // meets nulls. From here on the IDs form one chain, 1, 5, 6, 7, 8, in which each PID is the ID
    // one level up; as they all differ, a mixed-up ID and PID cannot pass unnoticed.
    WriteDesktopTable(folder / "Factory.db", {id, name, remark, created},
                      {{std::int64_t{1}, std::string("Завод"), std::string(300, 'r'), kCreated},
                       {std::int64_t{2}, std::string("Mill"), Value{}, Value{}}});
    WriteDesktopTable(folder / "Workshop.DB", {id, pid, name, remark},
                      {{std::int64_t{5}, std::int64_t{1}, std::string("W"), std::string("short")}});
    WriteDesktopTable(folder / "Routes.DB", {id, pid, name, remark}, {{std::int64_t{6}, std::int64_t{5}, std::string("R"), Value{}}});
    WriteDesktopTable(folder / "Location.DB", {id, pid, name, remark}, {{std::int64_t{7}, std::int64_t{6}, std::string("Pt"), Value{}}});
    const Blob data{1, 2, 3, 0, 255};
    // This table has no name column at all, unlike the four levels above it, so the upgrade has to
    // supply the measurement's name itself.
    WriteDesktopTable(folder / "Measurements.DB",
                      {id, pid, {"TYPE", T::Short, 2}, created, {"DATA", T::Blob, 10}, remark},
                      {{std::int64_t{8}, std::int64_t{7}, std::int64_t{1}, kCreated, data, Value{}}});
    for (const char* t : {"Masks.DB", "Pictures.DB", "PictureLinks.DB"}) WriteDesktopTable(folder / t, {id, name, remark}, {});
    for (const char* t : {"Alarms.DB", "MaskLinks.DB", "InfoLevel.DB"}) WriteDesktopTable(folder / t, {id, pid}, {});
    return folder;
}

TEST_F(DesktopTables, AFolderOfTheOldestVersionUpgradesWithEveryRow) {
    const fs::path folder = MakeDesktopFolder(root_ / "Old");
    // Both conditions are fatal: if the folder were not recognised as a complete "1.0" set, the
    // results further down would say nothing about this upgrade.
    ASSERT_EQ(DetectDatabaseVersion(folder), "1.0");
    ASSERT_TRUE(IsDatabaseComplete(folder, "1.0"));
    // The bytes of every file are kept by file name before the upgrade starts, memo files
    // included, and compared again at the end.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(folder)) before[e.path().filename().string()] = ReadFile(e.path());

    vmx::test::ScriptedPrompter prompter;
    prompter.answers["strUpgradeBackupQuestion"] = vmx::app::Button::No;
    vmx::app::NullProgress progress;
    ASSERT_TRUE(UpgradeDatabase(folder, prompter, progress));
    EXPECT_EQ(DetectDatabaseVersion(folder), "3.6");
    // A null remark must stay null: ifnull turns it into '-', whereas a remark turned into empty
    // text would give "2Mill:0".
    EXPECT_EQ(Query(folder, "SELECT group_concat(ID || NAME || ':' || ifnull(length(REMARK), '-'), ',') FROM Factory"),
              "1Завод:300,2Mill:-");
    // std::to_string prints six decimals, so the expected value has already lost the digits after
    // them. Rounding both sides to six places in SQLite makes them comparable; the unrounded
    // column would differ.
    EXPECT_EQ(Query(folder, "SELECT round(CREATION_DATE, 6) FROM Factory WHERE ID = 1"),
              Query(folder, "SELECT round(" + std::to_string(kCreated) + ", 6)"));
    EXPECT_EQ(Query(folder, "SELECT PID || NAME || REMARK FROM Workshop"), "1Wshort");
    // REMARK is left out here because it is null in these rows, and in SQL joining anything with
    // null gives null for the whole expression.
    EXPECT_EQ(Query(folder, "SELECT PID || NAME FROM Routes") + Query(folder, "SELECT PID || NAME FROM Location"), "5R6Pt");
    EXPECT_EQ(Query(folder, "SELECT PID FROM Measurements"), "7");
    EXPECT_NE(Query(folder, "SELECT Name FROM Measurements"), "<null>");  // the default name is filled
    // The old tables are only read.
    for (const auto& [name, content] : before) EXPECT_EQ(ReadFile(folder / name), content) << name;
}

// A table of a few blocks, one of which loses its record count.
TEST_F(DesktopTables, ADamagedBlockIsReportedAndTheTableRebuiltFromWhatIsReadable) {
    const fs::path file = root_ / "Routes.DB";
    const std::vector<DesktopField> fields{{"ID", T::Long, 4}, {"NAME", T::Alpha, 60}};
    std::vector<std::vector<Value>> rows;
    // The name is derived from the ID, so each row that survives the rebuild can be checked by
    // itself, whichever rows are lost.
    for (int i = 1; i <= 300; ++i) rows.push_back({std::int64_t{i}, "route " + std::to_string(i)});
    WriteDesktopTable(file, fields, rows);

    const DesktopTableInfo info = ReadDesktopHeader(file);
    EXPECT_EQ(info.records, 300);
    EXPECT_EQ(info.fields.size(), 2u);
    const DesktopCheck sound = CheckDesktopTable(file);
    EXPECT_EQ(sound.status, DesktopStatus::NoErrors);
    // With three blocks or more, damaging the second leaves a readable block on either side of it.
    ASSERT_GE(sound.blocks, 3);

    // The record count of the second block becomes nonsense.
    {
        // Opening for both in and out keeps the existing content; out alone would empty the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Skipping the header and one whole block lands at the start of the second block, and 4
        // more bytes reach its record count. Both bytes become 0x7F, so the count reads 32639 in
        // either byte order.
        f.seekp(info.headerSize + info.blockSize + 4);
        f.put('\x7F').put('\x7F');
    }
    const std::string damaged = ReadFile(file);
    std::vector<std::pair<DesktopPhase, int>> phases;
    const DesktopCheck check = CheckDesktopTable(file, [&](DesktopPhase p, int pct) { phases.emplace_back(p, pct); });
    // Completed means that the check ran to its end and found damage; a sound table gives NoErrors
    // and an unreadable header NotCompleted.
    EXPECT_EQ(check.status, DesktopStatus::Completed);
    EXPECT_EQ(check.damagedBlocks, 1);
    EXPECT_LT(check.readableRecords, 300);
    EXPECT_EQ(phases.back(), std::make_pair(DesktopPhase::Data, 100));

    const DesktopCheck rebuilt = RebuildDesktopTable(file);
    EXPECT_EQ(rebuilt.readableRecords, check.readableRecords);
    EXPECT_EQ(ReadFile(root_ / "Backup.Db"), damaged);
    EXPECT_EQ(CheckDesktopTable(file).status, DesktopStatus::NoErrors);
    int read = 0;
    // std::get throws when a field holds another type or null, so this loop checks the kinds of
    // the values as well as their content.
    ReadDesktopRows(file, [&](std::vector<Value>& row) {
        ++read;
        const auto id = std::get<std::int64_t>(row[0]);
        EXPECT_EQ(std::get<std::string>(row[1]), "route " + std::to_string(id));
    });
    EXPECT_EQ(read, check.readableRecords);
}

TEST_F(DesktopTables, AnUnreadableHeaderIsNotACompletedCheck) {
    const fs::path file = root_ / "Junk.DB";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the check opens the file.
    std::ofstream(file, std::ios::binary) << std::string(100, 'j');
    EXPECT_EQ(CheckDesktopTable(file).status, DesktopStatus::NotCompleted);
    // The refusal has to come before anything is moved: no Backup.Db may be left behind.
    EXPECT_THROW(RebuildDesktopTable(file), vmx::Error);
    EXPECT_FALSE(fs::exists(root_ / "Backup.Db"));
}

}  // namespace
