// Copying plants between two real databases: namesakes, renaming, deletion marks, masks and the
// all-or-nothing copy.
#include "maintenance/transfer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/error.h"
#include "support/database_folders.h"
#include "storage/dm_data.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::maintenance;
using vmx::storage::TdmData;

// Runs copies between two temporary databases and reads the result back with SQL. A test usually
// fills both sides with Exec, calls Copy with the options under test, then looks at the
// destination through Children or Query. Source and destination rows mostly get different IDs, so
// the results also show whether children, marks and links were moved over to the destination's
// IDs. Later tests go through RunTransfer, CopyTableFrom and ReleaseFolders instead, which work on
// folders or on contexts that are already open.
class Transfer : public vmx::test::TempDatabaseTest {
protected:
    void SetUp() override {
        TempDatabaseTest::SetUp();
        src_ = MakeDatabase("Src");
        dst_ = MakeDatabase("Dst");
    }
    // Statements separated by ";" (the connection runs one at a time).
    static void Exec(const fs::path& folder, const std::string& sql) {
        vmx::storage::SqliteDb db(folder / vmx::storage::kDatabaseFileName, vmx::storage::OpenMode::ReadWrite);
        // The split knows nothing of SQL quoting, so a semicolon inside a text value would cut the
        // statement in two. Test data must not contain one.
        for (std::size_t start = 0; start < sql.size();) {
            std::size_t end = sql.find(';', start);
            // The last statement may come without a semicolon; it then runs to the end of the
            // string, and start moves past the size and ends the loop.
            if (end == std::string::npos) end = sql.size();
            // Empty pieces, as between two adjacent semicolons, are skipped.
            if (end > start) db.Exec(sql.substr(start, end - start));
            start = end + 1;
        }
    }
    TransferStats Copy(const TransferOptions& options, vmx::app::ProgressSink* progress = nullptr) {
        // Both contexts live only for this call. They are destroyed on return, and also when
        // CopyPlant throws, so the tests read the files afterwards without these contexts holding
        // them.
        TdmData s("S", "S"), d("D", "D");
        s.SetFolder(src_);
        d.SetFolder(dst_);
        s.ReopenAll();
        d.ReopenAll();
        vmx::test::ScriptedPrompter prompter;
        vmx::app::NullProgress none;
        // The prompter stays local, so questions asked during the copy are not visible to the
        // tests. Without a progress sink from the caller, the one that ignores everything is used.
        return CopyPlant(s, d, options, prompter, progress != nullptr ? *progress : none);
    }
    // Names below a parent in the destination, "name:remark" in ID order.
    std::string Children(const std::string& table, const std::string& where) {
        // Joining text with NULL gives NULL in SQL, and group_concat skips NULL, so a row without
        // a remark would vanish from the list without ifnull. The condition is pasted in as it is;
        // "1" selects all rows.
        return Query(dst_, "SELECT group_concat(NAME || ':' || ifnull(REMARK, ''), ',') FROM " + table + " WHERE " + where);
    }
    fs::path src_, dst_;
};

// The plant keeps the destination's ID 7 while its name and remark come from the source. Source
// workshop W1 pointed to plant 1 and must arrive under 7, beside W0.
TEST_F(Transfer, ReplaceOverwritesACaseInsensitiveNamesakeAndMergesChildren) {
    Exec(src_, "INSERT INTO Factory (ID, NAME, REMARK) VALUES (1, 'Mill', 'from source');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W1');");
    Exec(dst_, "INSERT INTO Factory (ID, NAME, REMARK) VALUES (7, 'MILL', 'old');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (3, 7, 'W0');");
    const TransferStats stats = Copy({});
    EXPECT_EQ(Children("Factory", "1"), "Mill:from source");
    EXPECT_EQ(Query(dst_, "SELECT ID FROM Factory"), "7");
    EXPECT_EQ(Children("Workshop", "PID = 7"), "W0:,W1:");
    // Index 0 is the plant level; the overwritten plant counts as copied.
    EXPECT_EQ(stats.copied[0], 1);

    // Without replace and rename the namesake is kept untouched and still receives the children.
    Exec(src_, "UPDATE Factory SET REMARK = 'second'; INSERT INTO Workshop (ID, PID, NAME) VALUES (2, 1, 'W2');");
    TransferOptions keep;
    keep.replace = false;
    Copy(keep);
    EXPECT_EQ(Children("Factory", "1"), "Mill:from source");
    EXPECT_EQ(Children("Workshop", "PID = 7"), "W0:,W1:,W2:");
}

TEST_F(Transfer, RenameFindsAFreeNameCutToTheField) {
    // 50 letters fill the name field exactly, so a suffix only fits if letters are cut off.
    const std::string longName(50, 'A');
    Exec(src_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W');"
               "INSERT INTO Routes (ID, PID, NAME) VALUES (1, 1, 'R1'), (2, 1, '" + longName + "');");
    Exec(dst_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W');"
               "INSERT INTO Routes (ID, PID, NAME) VALUES (1, 1, 'r1'), (2, 1, 'R1_1'), (3, 1, '" + longName + "');");
    TransferOptions rename;
    rename.replace = false;
    rename.rename = true;
    // The plant P is taken and becomes P_1. Everything below it lands under a new parent, so the
    // routes meet no namesakes there and keep their names.
    Copy(rename);
    // Plant and workshop were renamed too: the whole source arrives beside the old tree.
    EXPECT_EQ(Children("Factory", "1"), "P:,P_1:");
    EXPECT_EQ(Children("Routes", "PID = (SELECT ID FROM Workshop WHERE PID = (SELECT ID FROM Factory WHERE NAME = 'P_1'))"),
              "R1:," + longName + ":");

    // Within one parent: R1 and R1_1 are taken, so R1 arrives as R1_2; the long name is cut.
    TransferOptions routesOnly = rename;
    // The first two entries stand for plant and workshop. With both off, the existing P and W
    // serve as parents, and the routes now meet the ones already there.
    routesOnly.levels = {false, false, true, true, true};
    Copy(routesOnly);
    // R1 clashes with r1 because case is ignored. The long name plus "_1" would be 52 characters,
    // so it is cut to 48 letters and the suffix, 50 again.
    EXPECT_EQ(Children("Routes", "PID = 1"), "r1:,R1_1:," + longName + ":,R1_2:," + std::string(48, 'A') + "_1:");
}

// The destination row has ID 5 and the source row ID 1, so the joined ID, name and remark show
// both which row survived and whose content it holds: "5Mold" is untouched, "5Mnew" is overwritten
// in place.
TEST_F(Transfer, MeasurementsAreKeptOrOverwrittenNeverRenamed) {
    const std::string tree = "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');"
                             "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W');"
                             "INSERT INTO Routes (ID, PID, NAME) VALUES (1, 1, 'R');"
                             "INSERT INTO Location (ID, PID, NAME) VALUES (1, 1, 'Pt');";
    Exec(src_, tree + "INSERT INTO Measurements (ID, PID, TYPE, Name, REMARK) VALUES (1, 1, 1, 'M', 'new');");
    Exec(dst_, tree + "INSERT INTO Measurements (ID, PID, TYPE, Name, REMARK) VALUES (5, 1, 1, 'M', 'old');");
    TransferOptions rename;
    rename.replace = false;
    rename.rename = true;
    rename.levels = {false, false, false, false, true};
    Copy(rename);
    EXPECT_EQ(Query(dst_, "SELECT group_concat(ID || Name || REMARK) FROM Measurements"), "5Mold");
    TransferOptions replace = rename;
    // Rename is still set here, so this also shows that replace decides when both are on.
    replace.replace = true;
    Copy(replace);
    EXPECT_EQ(Query(dst_, "SELECT group_concat(ID || Name || REMARK) FROM Measurements"), "5Mnew");
}

TEST_F(Transfer, OnlyMeasurementsCreateMissingParentsAndOverwriteExistingOnes) {
    Exec(src_, "INSERT INTO Factory (ID, NAME, REMARK) VALUES (1, 'P', 'src');"
               "INSERT INTO Workshop (ID, PID, NAME, REMARK) VALUES (1, 1, 'W', 'src');"
               "INSERT INTO Routes (ID, PID, NAME) VALUES (1, 1, 'R');"
               "INSERT INTO Location (ID, PID, NAME) VALUES (1, 1, 'Pt');"
               "INSERT INTO Measurements (ID, PID, TYPE, Name) VALUES (1, 1, 1, 'M');");
    Exec(dst_, "INSERT INTO Factory (ID, NAME, REMARK) VALUES (4, 'P', 'dst');");
    TransferOptions only;
    // Only the measurement level is on. The levels above are still needed as parents, so they are
    // created where missing.
    only.levels = {false, false, false, false, true};
    only.replace = false;
    Copy(only);
    // The existing plant takes the source's remark even though replace is off, and it keeps ID 4,
    // under which the new workshop is placed.
    EXPECT_EQ(Children("Factory", "1"), "P:src");
    EXPECT_EQ(Children("Workshop", "PID = 4"), "W:src");
    EXPECT_EQ(Query(dst_, "SELECT COUNT(*) FROM Measurements"), "1");
}

TEST_F(Transfer, DeletedMarksChooseAndTravelWithTheNodes) {
    // A mark names its node by type and ID: type 1 with ID 2 is the workshop "Gone". Plant Q has
    // nothing deleted below it.
    Exec(src_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P'), (2, 'Q');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'Kept'), (2, 1, 'Gone');"
               "INSERT INTO DeletedNodes (ID, TYPE) VALUES (2, 1);");
    TransferOptions deletedOnly;
    deletedOnly.notDeleted = false;
    Copy(deletedOnly);
    // P is not deleted itself but comes along as the parent of a deleted workshop; Q has no such
    // child and stays out.
    EXPECT_EQ(Children("Factory", "1"), "P:");
    EXPECT_EQ(Children("Workshop", "1"), "Gone:");
    // The mark follows the node to its new ID. "Gone" was workshop 2 in the source and is workshop
    // 1 here, so the mark reads type 1, ID 1.
    EXPECT_EQ(Query(dst_, "SELECT group_concat(TYPE || ':' || ID) FROM DeletedNodes"), "1:1");
    EXPECT_EQ(Query(dst_, "SELECT COUNT(*) FROM DeletedNodes WHERE TYPE = 0"), "0");

    // The other way: without deleted nodes, the deleted workshop stays out and its mark in the
    // destination is not copied.
    const fs::path fresh = MakeDatabase("Fresh");
    // Copy and Children both go by dst_, so pointing it at an empty database keeps the rows of the
    // first copy out of the second check.
    dst_ = fresh;
    TransferOptions notDeleted;
    notDeleted.deleted = false;
    Copy(notDeleted);
    EXPECT_EQ(Children("Factory", "1"), "P:,Q:");
    EXPECT_EQ(Children("Workshop", "1"), "Kept:");
}

TEST_F(Transfer, AMaskSharedByTwoPointsIsCopiedOnceAndLinkedToBoth) {
    Exec(src_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W');"
               "INSERT INTO Routes (ID, PID, NAME) VALUES (1, 1, 'R');"
               "INSERT INTO Location (ID, PID, NAME) VALUES (1, 1, 'A'), (2, 1, 'B');"
               "INSERT INTO Masks (ID, Name, LinesCount, Type) VALUES (10, 'Shared', 400, 1), (11, 'Spare', 400, 1),"
               " (12, 'Other', 400, 1);"
               "INSERT INTO MaskLinks (PID, MID) VALUES (1, 10), (2, 10);");
    Exec(dst_, "INSERT INTO Masks (ID, Name, LinesCount, Type) VALUES (3, 'other', 800, 1), (4, 'Untouched', 1, 1);");
    const TransferStats stats = Copy({});
    // Source mask "Other" overwrites "other" in place, so it stays first and its 800 lines become
    // 400. "Untouched" has no namesake and remains. "Spare" is copied although no point links to
    // it.
    EXPECT_EQ(Query(dst_, "SELECT group_concat(Name || ':' || LinesCount) FROM Masks"),
              "Other:400,Untouched:1,Shared:400,Spare:400");
    // Two masks were added and one overwritten; all three count.
    EXPECT_EQ(stats.masks, 3);
    // Two different points and one mask: the links still share a single copy.
    EXPECT_EQ(Query(dst_, "SELECT COUNT(DISTINCT PID) || '/' || COUNT(DISTINCT MID) FROM MaskLinks"), "2/1");
}

// Steps until the given one, then fails like a broken disk in the middle of the copy.
class FailingProgress final : public vmx::app::ProgressSink {
public:
    explicit FailingProgress(int failAt) : failAt_(failAt) {}
    void SetCaption(const std::string&) override {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t) override {
        // The counter goes up before the comparison, so a value of 2 fails on the second step.
        // Throwing from the progress sink interrupts the copy without needing a real disk error.
        if (++steps_ == failAt_) throw std::runtime_error("disk gone");
    }
    bool Cancelled() override { return false; }

private:
    int failAt_;
    int steps_ = 0;
};

// The default options would overwrite the plant's remark "before", so there is a real change to
// undo. Comparing the bytes of the file is stricter than comparing rows.
TEST_F(Transfer, AFailureMidCopyLeavesTheDestinationByteIdentical) {
    Exec(src_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');"
               "INSERT INTO Workshop (ID, PID, NAME) VALUES (1, 1, 'W1'), (2, 1, 'W2'), (3, 1, 'W3');");
    Exec(dst_, "INSERT INTO Factory (ID, NAME, REMARK) VALUES (1, 'P', 'before');");
    const std::string before = ReadFile(dst_ / vmx::storage::kDatabaseFileName);
    FailingProgress failing(2);
    EXPECT_THROW(Copy({}, &failing), std::runtime_error);
    EXPECT_EQ(ReadFile(dst_ / vmx::storage::kDatabaseFileName), before);
}

TEST_F(Transfer, FolderChecksAndAnEmptyDestinationCreatedFirst) {
    Exec(src_, "INSERT INTO Factory (ID, NAME) VALUES (1, 'P');");
    const fs::path empty = Dir("Empty");
    EXPECT_EQ(InspectFolder(empty).state, FolderState::Empty);
    // A path of blanks alone counts as no path.
    EXPECT_EQ(InspectFolder("  ").state, FolderState::NoPath);
    vmx::test::ScriptedPrompter prompter;
    vmx::app::NullProgress progress;
    // The prompter's default answer agrees to creating the database, after which the copy runs and
    // ends with the second message.
    ASSERT_TRUE(RunTransfer(src_, empty, {}, prompter, progress));
    EXPECT_EQ(prompter.keys, (std::vector<std::string>{"strTransferCreateTarget", "strTransferDone"}));
    EXPECT_EQ(Query(empty, "SELECT group_concat(NAME) FROM Factory"), "P");
    EXPECT_EQ(InspectFolder(empty).state, FolderState::Healthy);

    // A corrupted destination or an unhealthy source stop before anything is written.
    vmx::test::ScriptedPrompter refused;
    const fs::path broken = Dir("Broken");
    WriteFile(broken / vmx::storage::kDatabaseFileName, "not a database");
    EXPECT_FALSE(RunTransfer(src_, broken, {}, refused, progress));
    // A folder without a database can be created as a destination but is refused as a source.
    EXPECT_FALSE(RunTransfer(Dir("Nothing"), dst_, {}, refused, progress));
    EXPECT_EQ(refused.keys, (std::vector<std::string>{"strTransferTargetBad", "strTransferSourceBad"}));
    // The same prompter goes on collecting keys, so only the last one is checked for this run.
    EXPECT_TRUE(RunTransfer(src_, dst_, {}, refused, progress));
    EXPECT_EQ(refused.keys.back(), "strTransferDone");
    EXPECT_EQ(Children("Factory", "1"), "P:");
}

TEST_F(Transfer, AddMasksReplacesTheWholeCatalogue) {
    Exec(src_, "INSERT INTO Masks (ID, Name, LinesCount, Type) VALUES (5, 'A', 400, 1), (9, 'B', 800, 2)");
    Exec(dst_, "INSERT INTO Masks (ID, Name, LinesCount, Type) VALUES (1, 'Old', 100, 1)");
    // Unlike the merge by name in a plant copy, this empties the table first: "Old" is gone and
    // the source's IDs 5 and 9 are kept.
    CopyTableFrom(src_, dst_, "Masks");
    EXPECT_EQ(Query(dst_, "SELECT group_concat(ID || Name || LinesCount) FROM Masks"), "5A400,9B800");
}

TEST_F(Transfer, OpenDatabasesOnEitherFolderAreClosedOnlyWhenTheUserAgrees) {
    TdmData main("Session_1", "VELMRX_DATA"), additional("Session_3", "VELMRX_ANOTHER");
    main.SetFolder(src_);
    main.ReopenAll();
    additional.SetFolder(MakeDatabase("Elsewhere"));
    additional.ReopenAll();
    ASSERT_TRUE(main.AllTablesOpen());
    // The trailing slash makes the text differ from the folder main was opened on, so a plain
    // comparison of strings would miss the match.
    const fs::path spelled = src_.string() + "/";  // the same folder written otherwise

    vmx::test::ScriptedPrompter no(vmx::app::Button::No);
    // Refusing returns false and closes nothing.
    EXPECT_FALSE(ReleaseFolders(main, additional, spelled, dst_, no));
    EXPECT_EQ(no.keys, std::vector<std::string>{"strReleaseFolders"});
    EXPECT_TRUE(main.AllTablesOpen());

    vmx::test::ScriptedPrompter yes;
    // The folders are swapped against the first call, so main's folder is now found as the second
    // argument.
    EXPECT_TRUE(ReleaseFolders(main, additional, dst_, spelled, yes));
    EXPECT_FALSE(main.AllTablesOpen());
    EXPECT_TRUE(additional.AllTablesOpen());  // on neither folder: left open

    vmx::test::ScriptedPrompter unasked;
    // Main is closed by now and the other context is elsewhere, so there is nothing to ask and the
    // answer is yes at once.
    EXPECT_TRUE(ReleaseFolders(main, additional, src_, dst_, unasked));
    EXPECT_TRUE(unasked.keys.empty());
}

}  // namespace
