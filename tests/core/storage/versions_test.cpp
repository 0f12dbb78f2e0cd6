// Database versions, empty databases from the build's archives, upgrades and the start-up of the
// database session, on real SQLite files in temporary folders.
#include "storage/versions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"
#include "app/texts.h"
#include "base/error.h"
#include "records/measurement_name.h"
#include "storage/dm_data.h"
#include "storage/row_access.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/sqlite_db.h"
#include "storage/upgrade.h"
#include "support/killed_child.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;
using vmx::app::Button;

using vmx::test::ScriptedPrompter;

// A user who says `otherwise` to every question and accepts every folder proposed.
ScriptedPrompter Agreeing(Button otherwise = Button::Yes) {
    ScriptedPrompter p(otherwise);
    // The prompter calls this function whenever a folder has to be chosen, so echoing the start
    // path accepts whatever the code under test proposes. Tests that need another choice replace
    // `folder`, and an empty optional there stands for a cancelled choice.
    p.folder = [](const std::string&, const fs::path& start) { return std::optional<fs::path>(start); };
    return p;
}

// Steps normally until the given step, then fails like a crash in the middle of the work.
class FailingProgress final : public vmx::app::ProgressSink {
public:
    // The counter starts at 0 and is raised before the comparison, so 1 fails on the first Step
    // call and 5 on the fifth. With -1 it never matches, and the object merely records captions.
    explicit FailingProgress(int failAt) : failAt_(failAt) {}
    void SetCaption(const std::string& c) override { captions.push_back(c); }
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t) override {
        // Calls are counted, not the amount passed in, and SetPosition does not count. A plain
        // std::runtime_error is thrown, so the upgrade has to clean up after an exception that did
        // not come from its own code.
        if (++steps_ == failAt_) throw std::runtime_error("interrupted");
    }
    bool Cancelled() override { return false; }
    std::vector<std::string> captions;

private:
    int failAt_;
    int steps_ = 0;
};

// Binary mode keeps every byte, which the byte-for-byte comparisons need. A file that cannot be
// opened reads as an empty string, so comparing with non-empty content also proves that the file
// exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent folders are created and an existing file is truncated. The stream is a temporary,
// destroyed at the end of its statement, so the content is written out and the file closed before
// the function returns.
void Touch(const fs::path& p, const std::string& content = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::string Tr(std::string_view key) { return vmx::app::Tr(key); }

// Gives each test a private folder tree with its own program home and temporary folder, plus
// helpers that build, change and query databases in it. The helpers open a fresh connection for
// each call and close it again, so none is held open while the code under test works on the file.
class VersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The system temporary folder as it was before any test pointed TMPDIR elsewhere.
        static const fs::path base = fs::temp_directory_path();
        // The process ID keeps test programs running side by side apart, and the test name does
        // the same for tests within one process.
        root_ = base / ("vmx_versions_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that died earlier may have had the same ID and left its tree behind, so the
        // folder is emptied before use.
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "tmp");
        // The home folder has to exist before it is handed over. Settings, log and default
        // database of the session tests end up below it, away from the real home of whoever runs
        // the tests.
        vmx::app::Home::Init(root_ / "home");
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        // Many expectations compare whole English messages, so the language is set again for each
        // test whatever ran before.
        vmx::app::TextTable::Instance().SetLanguage(vmx::app::Language::English);
    }
    // Uses the error_code overloads throughout, so a failed clean-up does not throw out of the
    // fixture and hide the result of the test itself.
    void TearDown() override {
        std::error_code ec;
        // Owner rights are restored first because a test may have taken them away, and a folder
        // without them could not be emptied. An error from fs::permissions is overwritten by the
        // following increment, so one stubborn entry does not end the walk; a failed increment
        // does.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }

    fs::path Dir(const std::string& name) {
        fs::path p = root_ / name;
        fs::create_directories(p);
        return p;
    }

    // A database holding `tables` as the current schema defines them, with a Config row when
    // `version` is given and Config is among the tables.
    fs::path MakeDatabase(const std::string& name, const std::vector<std::string>& tables,
                          const std::string& version = {}, int state = 0) {
        const fs::path folder = Dir(name);
        {
            // The inner block closes this connection before WriteConfig opens the same file.
            SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
            // The views point into `tables`, which outlives the call to CreateTables, so no
            // strings are copied.
            std::vector<std::string_view> names(tables.begin(), tables.end());
            CreateTables(db, names);
        }
        // With an empty version a Config table in the set stays without its row, which is a case
        // of its own for the detection. If the set has no Config table, WriteConfig leaves the
        // database as it is.
        if (!version.empty()) WriteConfig(folder, version, 0, 1, state);
        return folder;
    }

    static void Exec(const fs::path& folder, const std::string& sql) {
        SqliteDb db(folder / kDatabaseFileName, OpenMode::ReadWrite);
        db.Exec(sql);
    }
    // Returns the first column of the first row as text. No row and a NULL value both come back as
    // "<null>", so a query where the two differ has to count rows instead.
    static std::string Query(const fs::path& folder, const std::string& sql) {
        SqliteDb db(folder / kDatabaseFileName, OpenMode::ReadOnly);
        Statement st(db, sql);
        if (!st.Step() || st.IsNull(0)) return "<null>";
        return st.GetText(0);
    }

    fs::path root_;
};

// The list is taken by value, so the caller's set stays whole. The name must match exactly,
// including case and extension; a name that is not in the list changes nothing and the case built
// from it would no longer lack a table.
std::vector<std::string> Without(std::vector<std::string> v, const std::string& name) {
    std::erase(v, name);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Versions

TEST_F(VersionsTest, VersionTableSetsAndOrder) {
    // The sizes pin the number of files for each known version, so a table added to or dropped
    // from an old set by mistake shows up here. Old sets must stay fixed because they decide
    // whether an old database counts as complete.
    const std::map<std::string, std::size_t> sizes = {{"1.0", 19}, {"2.0", 14}, {"3.0", 15}, {"3.1", 15},
                                                      {"3.2", 16}, {"3.3", 16}, {"3.4", 17}, {"3.5", 17},
                                                      {"3.51", 17}, {"3.6", 18}};
    for (const auto& [version, size] : sizes) EXPECT_EQ(VersionFiles(version).size(), size) << version;
    // The current set is exactly the schema.
    std::vector<std::string> current = VersionFiles("3.6");
    std::vector<std::string> schema(CurrentTableNames().begin(), CurrentTableNames().end());
    // Both lists are sorted because only the membership has to agree, not the order in which each
    // source names the tables.
    std::sort(current.begin(), current.end());
    std::sort(schema.begin(), schema.end());
    EXPECT_EQ(current, schema);

    // Version strings must match exactly: "3.6 " with a trailing blank is as unknown as "3.7" or
    // the empty string, and the message quotes the text as it was given.
    for (const std::string bad : {"", "3.7", "2.1", "3.6 "}) {
        try {
            VersionFiles(bad);
            ADD_FAILURE() << bad;
        } catch (const vmx::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown database version (" + bad + ")!");
        }
    }

    // The comparison goes character by character: "3.51" and "3.6" differ at the third character,
    // where '5' is less than '6'. As numbers of minor releases, 51 and 6 would give the opposite
    // answer.
    EXPECT_TRUE(VersionBefore("3.51", "3.6"));
    EXPECT_TRUE(VersionBefore("3.2", "3.3"));
    EXPECT_TRUE(VersionBefore("10.0", "3.6"));  // plain string order, as stored versions always compared
    EXPECT_FALSE(VersionBefore("3.6", "3.6"));
    // "3.6" is a prefix of "3.61", and the longer string is the greater one, so a later patch of
    // the current version does not count as older.
    EXPECT_FALSE(VersionBefore("3.61", "3.6"));
}

TEST_F(VersionsTest, DetectionTable) {
    struct Case {
        std::string name;
        // The folder is built only when the loop reaches the case, so a failure while building it
        // is reported under that case's trace.
        std::function<fs::path()> make;
        std::string version;
        bool complete;
        bool needsUpgrade;
    };
    const std::vector<std::string> set34 = VersionFiles("3.4");
    const std::vector<std::string> set20 = VersionFiles("2.0");
    // The cases spell out the order of detection. A version stored in Config wins; without one,
    // the full set of 1.0 files gives "1.0", and what remains is "2.0", even for an empty folder.
    // The version alone therefore does not prove that a database is there, which is why
    // completeness is checked separately.
    const std::vector<Case> cases = {
        {"3.51 with the complete 3.4 set", [&] { return MakeDatabase("a", set34, "3.51"); }, "3.51", true, true},
        {"3.51 without DeletedNodes", [&] { return MakeDatabase("b", Without(set34, "DeletedNodes"), "3.51"); },
         "3.51", false, false},
        {"no Config, complete 2.0 set", [&] { return MakeDatabase("c", set20); }, "2.0", true, true},
        {"no Config, 2.0 set without Pictures", [&] { return MakeDatabase("d", Without(set20, "Pictures")); }, "2.0",
         false, false},
        {"Config without its row", [&] { return MakeDatabase("e", VersionFiles("3.0")); }, "2.0", true, true},
        {"empty folder", [&] { return Dir("f"); }, "2.0", false, false},
        {"current", [&] { return MakeDatabase("g", VersionFiles("3.6"), "3.6"); }, "3.6", true, false},
        {"future version by string order", [&] { return MakeDatabase("h", VersionFiles("3.6"), "10.0"); }, "10.0",
         false, false},
        {"desktop files, names in any case",
         [&] {
             const fs::path f = Dir("i");
             // One file gets another spelling in both name and extension, so the set is complete
             // only if names are compared without regard to case. On a case-sensitive file system
             // a plain existence check would miss it.
             for (const std::string& file : VersionFiles("1.0")) Touch(f / (file == "Routes.DB" ? "ROUTES.db" : file));
             return f;
         },
         "1.0", true, true},
        {"desktop files, one missing",
         [&] {
             const fs::path f = Dir("j");
             // With 18 of the 19 files the folder is no longer taken for "1.0" but falls through
             // to "2.0", where it counts as incomplete.
             for (const std::string& file : Without(VersionFiles("1.0"), "Masks.MB")) Touch(f / file);
             return f;
         },
         "2.0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.make();
        // A wrong version ends the whole test, since the checks below take their file set from it.
        ASSERT_EQ(DetectDatabaseVersion(folder), c.version);
        // "10.0" sorts before "3.6" as a string, so it would look like an old version, but no file
        // set belongs to it. The presence check has to throw rather than answer, and the remaining
        // checks do not apply.
        if (c.version == "10.0") {
            EXPECT_THROW(IsDatabasePresent(folder, kMainContext), vmx::Error);  // unknown version
            continue;
        }
        EXPECT_EQ(IsDatabaseComplete(folder, c.version), c.complete);
        // For the main and the additional context, presence means the same as completeness. The
        // device memory and template contexts report no database even for a complete folder.
        EXPECT_EQ(IsDatabasePresent(folder, kMainContext), c.complete);
        EXPECT_EQ(IsDatabasePresent(folder, kAdditionalContext), c.complete);
        EXPECT_FALSE(IsDatabasePresent(folder, kDeviceMemoryContext));
        EXPECT_FALSE(IsDatabasePresent(folder, kTemplatesContext));
        // An older version is not enough for an upgrade: 3.51 without DeletedNodes is older than
        // 3.6 but incomplete, so it is not offered.
        EXPECT_EQ(NeedsUpgrade(folder, kMainContext), c.needsUpgrade);
    }
    // The folders built by the loop are still there. "b" has the 17 tables of 3.4 less
    // DeletedNodes, so 16, and "j" the 19 files of 1.0 less Masks.MB, so 18.
    EXPECT_EQ(CountPresentFiles(root_ / "b", "3.4"), 16);
    EXPECT_EQ(CountPresentFiles(root_ / "f", "3.6"), 0);
    EXPECT_EQ(CountPresentFiles(root_ / "j", "1.0"), 18);
    EXPECT_FALSE(fs::exists(root_ / "f" / kDatabaseFileName)) << "detection must not create a database";
}

TEST_F(VersionsTest, UnreadableConfigGivesEmptyVersion) {
    const fs::path broken = MakeDatabase("broken", {"Factory"});
    // A Config table that cannot be read differs from a missing one: the version is empty here,
    // whereas a database without Config is taken for "2.0". Code that receives the empty string
    // must not treat it as an old version.
    Exec(broken, "CREATE TABLE Config (device_id TEXT)");  // no db_ver field
    EXPECT_EQ(DetectDatabaseVersion(broken), "");

    const fs::path garbage = Dir("garbage");
    // The block of 'z' bytes does not begin with the SQLite file header, so the engine rejects it
    // when it first reads the file.
    Touch(garbage / kDatabaseFileName, std::string(4096, 'z'));
    EXPECT_EQ(DetectDatabaseVersion(garbage), "");
    // Detection answers with an empty string, but the upgrade check throws, so a broken file is
    // not mistaken for a database that is already current.
    EXPECT_THROW(NeedsUpgrade(garbage, kMainContext), vmx::Error);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the 4096 bytes twice. It also
    // shows that probing the file did not rewrite it.
    EXPECT_TRUE(ReadFile(garbage / kDatabaseFileName) == std::string(4096, 'z'));
}

TEST_F(VersionsTest, WhatIsWrongWithAFolderInTheUsersWords) {
    struct Case {
        std::string name;
        std::function<fs::path()> make;
        std::string problem;  // with the folder in place of %s; empty: none
    };
    // The cases run from nothing there, over not ours, to damaged and outdated. The wording
    // matters because it tells the user which command to run next: a check for missing tables, an
    // upgrade for a complete older database.
    const std::vector<Case> cases = {
        {"missing folder", [&] { return root_ / "nowhere"; }, "The folder %s does not exist."},
        {"empty folder", [&] { return Dir("empty"); }, "There is no Velmorix database in %s."},
        {"empty file",
         [&] {
             // SQLite opens a file of zero bytes without complaint as an empty database, so this
             // case has to be recognised by its missing tables and not by a failure to open.
             Touch(Dir("zero") / kDatabaseFileName, "");
             return root_ / "zero";
         },
         "%s is not a Velmorix database."},
        {"not a database at all",
         [&] {
             Touch(Dir("text") / kDatabaseFileName, std::string(4096, 'z'));
             return root_ / "text";
         },
         "%s is not a Velmorix database."},
        {"another program's database",
         [&] {
             const fs::path f = Dir("foreign");
             // This is a valid SQLite file that merely lacks the program's tables. The connection
             // closes when the lambda returns, before the folder is examined.
             SqliteDb db(f / kDatabaseFileName, OpenMode::Create);
             db.Exec("CREATE TABLE invoices (id INTEGER, total REAL)");
             return f;
         },
         "%s is not a Velmorix database."},
        {"tables missing", [&] { return MakeDatabase("partial", Without(VersionFiles("3.6"), "Masks"), "3.6"); },
         "The database %s is damaged: run the database check (db check)."},
        {"older version", [&] { return MakeDatabase("old", VersionFiles("3.4"), "3.4"); },
         "The database %s is of version 3.4: upgrade it first (db upgrade)."},
        {"current", [&] { return MakeDatabase("good", VersionFiles("3.6"), "3.6"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.make();
        std::string expected = c.problem;
        // The two characters of "%s" are replaced by the path. The text for a current database is
        // empty, has no placeholder, and matches the empty optional that value_or turns into "".
        if (const auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, folder.string());
        EXPECT_EQ(DatabaseProblem(folder).value_or(""), expected);
    }
}

TEST_F(VersionsTest, WriteConfigInsertsUpdatesAndStaysAwayFromOthers) {
    const fs::path db = MakeDatabase("db", VersionFiles("3.0"));
    // The values differ from those of the next call in version, checksum field and state, so
    // anything left over from the insert would show in the row read back.
    WriteConfig(db, "3.1", 5, 1, 7);  // no row yet: inserted
    WriteConfig(db, "3.6", 0, 1, 1);  // updated in place
    // One row proves that the second call updated the first instead of adding another, which would
    // leave it open which version counts.
    EXPECT_EQ(Query(db, "SELECT count(*) FROM Config"), "1");
    ConfigRow row;
    ASSERT_TRUE(ReadConfig(db, row));
    EXPECT_EQ(row.deviceId, "0");
    EXPECT_EQ(row.version, "3.6");
    EXPECT_EQ(row.crc, 0);
    EXPECT_EQ(row.type, 1);
    EXPECT_EQ(row.state, 1);

    const fs::path noConfig = MakeDatabase("noconfig", VersionFiles("2.0"));
    // The 2.0 set has no Config table, and writing the version must not add one. Otherwise the old
    // database would suddenly claim to be 3.6 while its tables are still those of 2.0.
    WriteConfig(noConfig, "3.6", 0, 1, 1);
    EXPECT_EQ(DetectDatabaseVersion(noConfig), "2.0");

    const fs::path nothing = Dir("nothing");
    // Without a database file the call does nothing; in particular it does not create an empty
    // file that later checks would find.
    WriteConfig(nothing, "3.6", 0, 1, 1);
    EXPECT_TRUE(fs::is_empty(nothing));
}

TEST_F(VersionsTest, OpenedStateMark) {
    struct Case {
        int type, state, expected;
    };
    // For type 1, the states 1 and 3 become 4, while 2 stays. The state is compared as a whole:
    // 0x10001 has the value 1 in its low bits but bit 16 set as well, so it is left alone. Type 2
    // keeps its state whatever it is here.
    for (const Case& c : {Case{1, 1, 4}, Case{1, 3, 4}, Case{2, 1, 1}, Case{1, 0x10001, 0x10001}, Case{1, 2, 2}}) {
        // Type and state go into the name so that each case gets its own folder, for example
        // "db1_65537" for the state 0x10001.
        const fs::path db = MakeDatabase("db" + std::to_string(c.type) + "_" + std::to_string(c.state),
                                         VersionFiles("3.6"));
        WriteConfig(db, "3.6", 0, c.type, c.state);
        // The return value tells whether the row was changed, so it must be false in the three
        // cases where the state stays the same.
        EXPECT_EQ(MarkOpenedState(db), c.expected != c.state);
        ConfigRow row;
        ASSERT_TRUE(ReadConfig(db, row));
        EXPECT_EQ(row.state, c.expected) << c.type << "/" << c.state;
        EXPECT_EQ(row.type, c.type);
        EXPECT_EQ(row.version, "3.6");
    }
}

// ---------------------------------------------------------------------------------------------
// Empty databases

TEST_F(VersionsTest, EmptyDatabaseFromTheBuiltArchives) {
    const char* bin = std::getenv("VMX_TEST_BIN");
    ASSERT_NE(bin, nullptr) << "VMX_TEST_BIN names the build's program folder";
    // Of the languages tried, only 2 has the English archive; 0, 1 and 3 share the other one.
    for (int language : {0, 1, 3}) EXPECT_EQ(EmptyDatabaseArchive(language).filename(), "VelmorixDataRu.z");
    EXPECT_EQ(EmptyDatabaseArchive(2).filename(), "VelmorixDataEn.z");

    std::map<int, std::string> firstNames;
    for (int language : {1, 2}) {
        const fs::path archive = fs::path(bin) / EmptyDatabaseArchive(language).filename();
        ASSERT_TRUE(fs::exists(archive)) << archive;
        const fs::path folder = root_ / ("new" + std::to_string(language)) / "Data";  // parent missing too
        ScriptedPrompter prompter = Agreeing();
        // With `true` as the third argument the folder is used as given and nobody is asked. With
        // `false`, as in the tests further down, the folder choice comes first.
        ASSERT_TRUE(CreateEmptyDatabaseFrom(folder, archive, true, prompter));
        EXPECT_TRUE(prompter.asked.empty());
        EXPECT_EQ(DetectDatabaseVersion(folder), "3.6");
        EXPECT_TRUE(IsDatabaseComplete(folder, "3.6"));
        // Joining the fields checks the whole row in one comparison. In SQL a NULL in any of them
        // makes the joined text NULL, so an unset field fails too.
        EXPECT_EQ(Query(folder, "SELECT device_id || '|' || db_ver || '|' || db_crc || '|' || db_type || '|' || "
                                "db_state FROM Config"),
                  "0|3.6|0|1|1");
        // Both ranges are inclusive: 0 to 11 makes twelve rows, and -11 to -1 makes eleven.
        EXPECT_EQ(Query(folder, "SELECT count(*) FROM InfoLevelTypes WHERE LTYPE BETWEEN 0 AND 11"), "12");
        EXPECT_EQ(Query(folder, "SELECT count(*) FROM InfoLevelTypes WHERE LTYPE BETWEEN -11 AND -1"), "11");
        EXPECT_EQ(Query(folder, "SELECT count(*) FROM Factory"), "0");
        firstNames[language] = Query(folder, "SELECT Name FROM InfoLevelTypes WHERE ID = 1");
        // Nothing of the work is left behind.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{kDatabaseFileName});
    }
    EXPECT_NE(firstNames[1], firstNames[2]) << "each language has its own catalogue texts";

    // Through the program's components: the same archive is found beside the program.
    ScriptedPrompter prompter = Agreeing();
    ASSERT_TRUE(CreateEmptyDatabase(root_ / "viaComponent", 2, true, prompter));
    EXPECT_EQ(Query(root_ / "viaComponent", "SELECT Name FROM InfoLevelTypes WHERE ID = 1"), firstNames[2]);
}

TEST_F(VersionsTest, EmptyDatabaseAsksBeforeReplacingData) {
    const fs::path archive = EmptyDatabaseArchive(2);
    const fs::path folder = MakeDatabase("data", VersionFiles("3.6"), "3.6");
    // The row serves as a marker: it is still there if the database was kept and gone if it was
    // replaced.
    Exec(folder, "INSERT INTO Factory (NAME) VALUES ('Plant')");
    // A file that is not part of the database must survive the replacement, so only the database
    // itself may be deleted, not the folder's whole content.
    Touch(folder / "filters", "keep");

    ScriptedPrompter no = Agreeing(Button::No);
    EXPECT_FALSE(CreateEmptyDatabaseFrom(folder, archive, false, no));
    ASSERT_EQ(no.asked, std::vector<std::string>{"This folder already contains data and it will be deleted. Continue?"});
    // One entry means the folder was asked for once, starting from the folder passed in, before
    // the question about the existing data.
    EXPECT_EQ(no.folderStarts, std::vector<fs::path>{folder});
    EXPECT_EQ(Query(folder, "SELECT NAME FROM Factory"), "Plant");

    ScriptedPrompter yes = Agreeing();
    ASSERT_TRUE(CreateEmptyDatabaseFrom(folder, archive, false, yes));
    EXPECT_EQ(Query(folder, "SELECT count(*) FROM Factory"), "0");
    EXPECT_EQ(ReadFile(folder / "filters"), "keep");

    // Cancelling the folder choice removes the folder made for it.
    ScriptedPrompter cancel = Agreeing();
    // An empty optional is what a user closing the folder choice produces. The target did not
    // exist before, so leaving it behind would litter the disk with an empty folder.
    cancel.folder = [](const std::string&, const fs::path&) { return std::optional<fs::path>(); };
    EXPECT_FALSE(CreateEmptyDatabaseFrom(root_ / "fresh", archive, false, cancel));
    EXPECT_FALSE(fs::exists(root_ / "fresh"));
}

TEST_F(VersionsTest, MissingOrDamagedArchiveIsReportedAndChangesNothing) {
    const fs::path folder = MakeDatabase("data", VersionFiles("3.6"), "3.6");
    Exec(folder, "INSERT INTO Factory (NAME) VALUES ('Plant')");
    // The whole file is kept, not just a row, so even a rewrite that preserves the data would be
    // noticed.
    const std::string before = ReadFile(folder / kDatabaseFileName);

    const fs::path missing = root_ / "nowhere" / "VelmorixDataEn.z";
    const fs::path damaged = root_ / "VelmorixDataRu.z";
    // A hundred equal bytes do not form an archive, so here the file opens and the failure comes
    // from its content. The user sees the same message as for a missing file.
    Touch(damaged, std::string(100, '\x01'));
    for (const fs::path& archive : {missing, damaged}) {
        ScriptedPrompter prompter = Agreeing();
        // The failure is reported through the prompter and the return value, not by an exception.
        // The archive has to prove readable before the old database is touched.
        EXPECT_FALSE(CreateEmptyDatabaseFrom(folder, archive, true, prompter));
        EXPECT_EQ(prompter.asked,
                  std::vector<std::string>{"Error opening required program component: [" + archive.string() + "]"});
        EXPECT_TRUE(ReadFile(folder / kDatabaseFileName) == before);
    }
}

// ---------------------------------------------------------------------------------------------
// Upgrade

class UpgradeTest : public VersionsTest {
protected:
    // The old measurements: (ID, TYPE, CREATION_DATE, Name).
    static constexpr double kDate1 = 45000.5;
    // Both dates have fractions that binary floating point holds exactly, so they pass through a
    // REAL column unchanged. They differ, so a name computed from the wrong row's date would show.
    static constexpr double kDate2 = 45001.25;

    // Builds a small tree in an old version: Factory 7 holds Workshop 3, that holds Routes 4, that
    // holds Location 5, and the measurements 10 and 11 hang below Location 5. Each PID names its
    // parent's ID, so a lost or renumbered ID breaks a link that the tests query.
    fs::path MakeOld(const std::string& name, const std::string& version, bool withNames = true) {
        std::vector<std::string> tables = VersionFiles(version);
        const fs::path folder = Dir(name);
        {
            SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
            // Everything is committed at once at the end, so a failure while building leaves no
            // half-filled database that a test could mistake for its input.
            Transaction tx(db);
            for (const std::string& table : tables) {
                // Leaving out the Name field reproduces a database from before measurements had
                // names, so the upgrade has to cope with a source field that does not exist.
                if (table == "Measurements" && !withNames) {
                    db.Exec("CREATE TABLE Measurements (ID INTEGER PRIMARY KEY AUTOINCREMENT, PID INTEGER NOT NULL, "
                            "TYPE INTEGER NOT NULL, ALARM INTEGER, CREATION_DATE REAL, MODIFICATION_DATE REAL, "
                            "COMPESSED INTEGER, REMARK TEXT, DATA_REMARK TEXT, DATA BLOB, IS_TEMPLATE INTEGER, "
                            "HEADER BLOB)");
                } else if (table == "Factory") {
                    // An old field the current version no longer has.
                    db.Exec("CREATE TABLE Factory (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                            "CREATION_DATE REAL, MODIFICATION_DATE REAL, REMARK TEXT, UPPERPATH TEXT, "
                            "ISFOLDER INTEGER, OLDFIELD TEXT)");
                } else {
                    CreateTable(db, table);
                }
            }
            db.Exec("INSERT INTO Factory (ID, NAME, REMARK, OLDFIELD) VALUES (7, 'Plant', 'remark', 'gone')");
            db.Exec("INSERT INTO Workshop (ID, PID, NAME) VALUES (3, 7, 'Shop')");
            db.Exec("INSERT INTO Routes (ID, PID, NAME) VALUES (4, 3, 'Route')");
            db.Exec("INSERT INTO Location (ID, PID, NAME, TACHO) VALUES (5, 4, 'Point', 1480.5)");
            // Whatever rows the table may hold after its creation are removed, so 'Own type' is
            // its entire content and the test can tell kept rows from catalogue rows of a new
            // database.
            db.Exec("DELETE FROM InfoLevelTypes");
            db.Exec("INSERT INTO InfoLevelTypes (ID, LTYPE, Name) VALUES (1, 0, 'Own type')");
            // Name is the last parameter in the longer statement, so positions 1 to 5 mean the
            // same in both and only the binding of parameter 6 depends on `withNames`.
            Statement m(db, withNames ? "INSERT INTO Measurements (ID, PID, TYPE, CREATION_DATE, HEADER, DATA, Name) "
                                        "VALUES (?, 5, ?, ?, ?, ?, ?)"
                                      : "INSERT INTO Measurements (ID, PID, TYPE, CREATION_DATE, HEADER, DATA) "
                                        "VALUES (?, 5, ?, ?, ?, ?)");
            // Name() passes the same 74 zero bytes when it computes the expected text, so the two
            // sizes have to be changed together.
            const Blob header(74, 0);
            const Blob data = {1, 2, 3, 4, 5};
            m.BindInt(1, 10).BindInt(2, 1).BindDouble(3, kDate1).BindBlob(4, header).BindBlob(5, data);
            if (withNames) m.BindText(6, "Given name");
            m.Run();
            // SQLite refuses new bindings on a statement that has not been reset, and a reset
            // alone keeps the old values. Clearing them as well keeps the first measurement's
            // values from slipping into the second.
            m.Reset();
            m.ClearBindings();
            m.BindInt(1, 11).BindInt(2, 11).BindDouble(3, kDate2).BindBlob(4, header).BindBlob(5, data);
            if (withNames) m.BindText(6, "");
            m.Run();
            // SQLite adds the counter row for an AUTOINCREMENT table with the first insert, so
            // this update must follow the inserts or it would match nothing. The value 40 lies
            // well above the highest ID, 11, and so shows whether the counter itself was carried
            // over.
            db.Exec("UPDATE sqlite_sequence SET seq = 40 WHERE name = 'Measurements'");
            // This is string order again, and "3.51" is not less than "3.4". Earlier sets lack the
            // table, and the insert would fail.
            if (version >= "3.4") db.Exec("INSERT INTO DeletedNodes (ID, TYPE) VALUES (10, 4)");
            tx.Commit();
        }
        // Older sets have no Config table, so their version has to be detected from the tables.
        // Bit 16 in the state is there to show that the upgrade keeps it.
        if (version >= "3.0") WriteConfig(folder, version, 0, 1, 0x10001);
        return folder;
    }

    // Computes the name the upgrade is expected to give a measurement without one, from the same
    // type, header and date that MakeOld stores.
    static std::string Name(double date, int type) { return vmx::records::MeasurementName(type, Blob(74, 0), date); }

    // No temporary work folder of an upgrade is left in the system temporary folder.
    void ExpectNoWorkFolders() {
        for (const auto& e : fs::directory_iterator(root_ / "tmp")) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test. It would also report such folders planted by a test, which is why tests
            // that plant them check the names one by one instead.
            EXPECT_NE(e.path().filename().string().rfind("velmorix.tmp", 0), 0u) << e.path();
        }
    }

    ScriptedPrompter NoBackup() {
        ScriptedPrompter p = Agreeing();
        // An answer given for a text key takes precedence over the general Yes, so the upgrade
        // goes ahead but without a backup and its folder choice.
        p.answers["strUpgradeBackupQuestion"] = Button::No;
        return p;
    }
};

TEST_F(UpgradeTest, From351KeepsRowsAndFillsEmptyNames) {
    const fs::path folder = MakeOld("Data", "3.51");
    Touch(folder / "filters", "tree filter");
    // The cast stores the seven bytes as they are, although they are not valid UTF-8. After the
    // upgrade the same seven letters must be there as UTF-8, two bytes each.
    Exec(folder, "UPDATE Routes SET NAME = CAST(X'CCE0F0F8F0F3F2' AS TEXT) WHERE ID = 4");  // single-byte text
    ASSERT_TRUE(NeedsUpgrade(folder, kMainContext));

    ScriptedPrompter prompter = NoBackup();
    vmx::app::NullProgress progress;
    ASSERT_TRUE(UpgradeDatabase(folder, prompter, progress));
    // Guards the two index accesses below; a shorter list would be read past its end.
    ASSERT_GE(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[0],
              "There is a database in folder " + folder.string() +
                  " of version 3.51 or less!\r\nThe database would not be accessible after upgrade in programs "
                  "\r\nwith a database of version less then 3.6.\r\nAre you sure to upgrade it?");
    EXPECT_EQ(prompter.asked[1], "Do you want to backup the database before it will be uprgrading?");

    EXPECT_EQ(DetectDatabaseVersion(folder), "3.6");
    EXPECT_TRUE(IsDatabaseComplete(folder, "3.6"));
    EXPECT_FALSE(NeedsUpgrade(folder, kMainContext));
    ConfigRow config;
    ASSERT_TRUE(ReadConfig(folder, config));
    EXPECT_EQ(config.type, 1);
    EXPECT_EQ(config.crc, 0);
    EXPECT_EQ(config.state, 0x10002);  // bit 16 of the old state kept, then 2

    // The joined text checks ID, name and remark together. The extra OLDFIELD of the source has no
    // place in the new table and must not stop the row from being copied.
    EXPECT_EQ(Query(folder, "SELECT ID || NAME || REMARK FROM Factory"), "7Plantremark");
    EXPECT_EQ(Query(folder, "SELECT PID || NAME FROM Workshop WHERE ID = 3"), "7Shop");
    EXPECT_EQ(Query(folder, "SELECT NAME FROM Routes WHERE ID = 4"), "Маршрут");  // always UTF-8 now
    EXPECT_EQ(Query(folder, "SELECT TACHO FROM Location WHERE ID = 5"), "1480.5");
    EXPECT_EQ(Query(folder, "SELECT Name FROM Measurements WHERE ID = 10"), "Given name");
    EXPECT_EQ(Query(folder, "SELECT Name FROM Measurements WHERE ID = 11"), Name(kDate2, 11));
    EXPECT_EQ(Query(folder, "SELECT hex(DATA) FROM Measurements WHERE ID = 11"), "0102030405");
    EXPECT_EQ(Query(folder, "SELECT count(*) FROM DeletedNodes WHERE ID = 10 AND TYPE = 4"), "1");
    // A new database comes with its own catalogue of types. A single entry shows that the rows of
    // the old database replace that catalogue instead of being mixed into it.
    EXPECT_EQ(Query(folder, "SELECT group_concat(Name) FROM InfoLevelTypes"), "Own type");
    // IDs are never reused: the counter continues past the old one.
    EXPECT_EQ(Query(folder, "SELECT seq FROM sqlite_sequence WHERE name = 'Measurements'"), "40");
    EXPECT_EQ(ReadFile(folder / "filters"), "tree filter");
    EXPECT_FALSE(fs::exists(root_ / "Data.old"));
    ExpectNoWorkFolders();
}

TEST_F(UpgradeTest, NameFillDependsOnTheOldVersion) {
    struct Case {
        std::string version;
        bool withNames;
        std::string expectedGivenName;  // the name of the measurement that had one
    };
    // Measurement 10 decides the case, because its name was given. Measurement 11 has an empty
    // name or none at all, so it gets a computed one in all three versions.
    const std::vector<Case> cases = {
        {"2.0", false, Name(kDate1, 1)},      // no names at all: every measurement gets one
        {"3.2", true, Name(kDate1, 1)},       // before 3.3 every name is computed again
        {"3.3", true, "Given name"},          // from 3.3 on only empty names are filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const fs::path folder = MakeOld("Data" + c.version, c.version, c.withNames);
        ScriptedPrompter prompter = NoBackup();
        vmx::app::NullProgress progress;
        ASSERT_TRUE(UpgradeDatabase(folder, prompter, progress));
        EXPECT_EQ(Query(folder, "SELECT Name FROM Measurements WHERE ID = 10"), c.expectedGivenName);
        EXPECT_EQ(Query(folder, "SELECT Name FROM Measurements WHERE ID = 11"), Name(kDate2, 11));
        EXPECT_EQ(Query(folder, "SELECT count(*) FROM Measurements"), "2");
        ConfigRow config;
        ASSERT_TRUE(ReadConfig(folder, config));
        // A 2.0 database has no stored state, so nothing is carried over and the result is plain
        // 2. The others start from 0x10001, where bit 16 is kept and the rest becomes 2.
        EXPECT_EQ(config.state, c.version == "2.0" ? 2 : 0x10002);
    }
}

TEST_F(UpgradeTest, WorkFoldersAreNumberedAndBackupsNeverOverwritten) {
    const fs::path folder = MakeOld("Data", "3.51");
    // Both plain names are taken before the upgrade starts, so it has to number its folders. The
    // markers show afterwards that the occupied folders were not used or cleared.
    Touch(root_ / "Data.old" / "marker", "older backup");
    Touch(root_ / "tmp" / "velmorix.tmp" / "marker", "someone else's");

    EXPECT_EQ(UpgradeBackupFolder(folder), root_ / "Data.old1");
    // Appending an empty path adds a trailing separator. The backup must still be placed beside
    // the data folder and not inside it.
    EXPECT_EQ(UpgradeBackupFolder(folder / ""), root_ / "Data.old1");
    EXPECT_EQ(UpgradeTempFolder(), root_ / "tmp" / "velmorix.tmp1");
    Touch(root_ / "tmp" / "velmorix.tmp1" / "marker");
    EXPECT_EQ(UpgradeTempFolder(), root_ / "tmp" / "velmorix.tmp2");
    // Frees number 1 again, so the upgrade below works in velmorix.tmp1 and its removal can be
    // checked by name.
    fs::remove_all(root_ / "tmp" / "velmorix.tmp1");

    ScriptedPrompter prompter = Agreeing();  // Yes to everything, the proposed backup folder accepted
    vmx::app::NullProgress progress;
    ASSERT_TRUE(UpgradeDatabase(folder, prompter, progress));
    EXPECT_EQ(prompter.folderStarts, std::vector<fs::path>{root_ / "Data.old1"});
    EXPECT_EQ(DetectDatabaseVersion(root_ / "Data.old1"), "3.51");
    // The backup still has the empty second name, which leaves the separator at the end of the
    // text. It was therefore taken from the old data, before any names were filled in.
    EXPECT_EQ(Query(root_ / "Data.old1", "SELECT group_concat(Name, '|') FROM Measurements"), "Given name|");
    EXPECT_EQ(ReadFile(root_ / "Data.old" / "marker"), "older backup");
    EXPECT_FALSE(fs::exists(root_ / "Data.old" / kDatabaseFileName));
    EXPECT_EQ(ReadFile(root_ / "tmp" / "velmorix.tmp" / "marker"), "someone else's");
    EXPECT_FALSE(fs::exists(root_ / "tmp" / "velmorix.tmp1"));
    EXPECT_EQ(DetectDatabaseVersion(folder), "3.6");
}

// Runs `work` in a child process that is killed (SIGKILL) at the given step of its progress.
template <class Work>
void KilledAt(int step, Work work) {
    // Counts SetPosition and Step together, unlike FailingProgress, so the step number refers to
    // either kind of report, whichever the work makes.
    class KillAt final : public vmx::app::ProgressSink {
    public:
        explicit KillAt(int step) : step_(step) {}
        void SetCaption(const std::string&) override {}
        void SetMaximum(std::int64_t) override {}
        void SetPosition(std::int64_t) override { Tick(); }
        void Step(std::int64_t) override { Tick(); }
        bool Cancelled() override { return false; }

    private:
        void Tick() {
            // SIGKILL cannot be caught, and no destructor or handler runs after it. The files stay
            // exactly as they were at that moment, which an exception could not show.
            if (++seen_ == step_) ::kill(::getpid(), SIGKILL);
        }
        int step_;
        int seen_ = 0;
    };
    // The child shares the parent's folders and environment, so what it leaves behind is found by
    // the parent under the same paths.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillAt progress(step);
        // An exception must not escape into the copy of the test framework in the child. It ends
        // in _exit like a normal finish, which skips the parent's inherited exit handlers, and the
        // parent then reports that no kill took place.
        try {
            work(progress);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended by itself never reached the requested step, so the state it left would
    // prove nothing. If the work comes to report fewer steps, the number passed by the caller has
    // to go down.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before the step";
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // The order of directory entries is unspecified, so they are sorted to allow comparison with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(UpgradeTest, KilledCreateAndUpgradeLeaveWorkThatTheNextRunRemoves) {
    // db create killed while extracting: the folder holds only the staging work, no database.
    const fs::path fresh = Dir("fresh");
    KilledAt(2, [&](vmx::app::ProgressSink& progress) {
        ScriptedPrompter prompter;
        CreateEmptyDatabase(fresh, 2, true, prompter, &progress);
    });
    ASSERT_EQ(Names(fresh).size(), 1u);
    // The unfinished work has a name of its own, so a killed creation leaves nothing that could be
    // taken for a database.
    EXPECT_EQ(Names(fresh).front().rfind(".velmorix-new", 0), 0u);
    ScriptedPrompter prompter;
    // The second run starts in the folder with the abandoned work and has to remove it, not only
    // add the database beside it.
    ASSERT_TRUE(CreateEmptyDatabase(fresh, 2, true, prompter));
    EXPECT_EQ(Names(fresh), std::vector<std::string>{kDatabaseFileName});

    // An upgrade killed while copying rows leaves its work folder; the next upgrade removes it
    // and leaves others' folders alone.
    Touch(root_ / "tmp" / "velmorix.tmp9" / "marker", "someone else's");
    const fs::path first = MakeOld("First", "3.51");
    KilledAt(3, [&](vmx::app::ProgressSink& progress) {
        ScriptedPrompter p = NoBackup();
        UpgradeDatabase(first, p, progress);
    });
    // The dead child's velmorix.tmp is still there beside the planted folder. The source was not
    // yet replaced, so it still reads as 3.51.
    EXPECT_EQ(Names(root_ / "tmp"), (std::vector<std::string>{"velmorix.tmp", "velmorix.tmp9"}));
    EXPECT_EQ(DetectDatabaseVersion(first), "3.51");
    ScriptedPrompter p = NoBackup();
    vmx::app::NullProgress none;
    // A different database is upgraded here, so clearing the leftover does not depend on repeating
    // the upgrade that was killed.
    ASSERT_TRUE(UpgradeDatabase(MakeOld("Second", "3.51"), p, none));
    EXPECT_EQ(Names(root_ / "tmp"), std::vector<std::string>{"velmorix.tmp9"});
}

TEST_F(UpgradeTest, BackupChoiceCancelledOrRefused) {
    const fs::path folder = MakeOld("Data", "3.51");
    const std::string before = ReadFile(folder / kDatabaseFileName);
    vmx::app::NullProgress progress;

    ScriptedPrompter cancel = Agreeing();
    cancel.folder = [](const std::string&, const fs::path&) { return std::optional<fs::path>(); };
    // Cancelling the backup folder ends the whole upgrade by SilentCancel; it must not go on
    // without the backup the user asked for. Declining the first question further down returns
    // false instead.
    EXPECT_THROW(UpgradeDatabase(folder, cancel, progress), vmx::SilentCancel);
    EXPECT_FALSE(fs::exists(root_ / "Data.old")) << "the folder made for the backup goes again";

    ScriptedPrompter refuse = Agreeing();
    // The chosen folder differs from the proposed one and does not exist, so the question about
    // creating it follows. On No, neither the chosen nor the proposed folder may remain.
    refuse.folder = [&](const std::string&, const fs::path&) { return std::optional<fs::path>(root_ / "elsewhere"); };
    refuse.answers["strFolderNotExistsCreate"] = Button::No;
    EXPECT_THROW(UpgradeDatabase(folder, refuse, progress), vmx::SilentCancel);
    EXPECT_EQ(refuse.asked.back(), "The folder does not exists!\r\nDo you want to create it?");
    EXPECT_FALSE(fs::exists(root_ / "Data.old"));
    EXPECT_FALSE(fs::exists(root_ / "elsewhere"));

    ScriptedPrompter decline = Agreeing(Button::No);
    EXPECT_FALSE(UpgradeDatabase(folder, decline, progress));
    // After No to the first question nothing else may be asked, in particular not about a backup.
    EXPECT_EQ(decline.asked.size(), 1u);

    EXPECT_TRUE(ReadFile(folder / kDatabaseFileName) == before);
    ExpectNoWorkFolders();
}

TEST_F(UpgradeTest, ReadOnlySourceAbortsAndLeavesItAsItWas) {
    const fs::path folder = MakeOld("Data", "3.4");
    const fs::path file = folder / kDatabaseFileName;
    const std::string before = ReadFile(file);
    // Without an add or remove option the permissions are replaced, so the file ends up readable
    // for all and writable for nobody.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    ScriptedPrompter prompter = NoBackup();
    FailingProgress progress(-1);
    EXPECT_FALSE(UpgradeDatabase(folder, prompter, progress));
    EXPECT_EQ(prompter.asked.back(),
              "The database " + folder.string() + " is readonly.\r\nThe process would be interrupted.");
    // The last caption shows that the aborted run still went through its clean-up and did not
    // return straight after the message.
    EXPECT_EQ(progress.captions.back(), "Deleting temporary files...");
    EXPECT_TRUE(ReadFile(file) == before);
    EXPECT_EQ(DetectDatabaseVersion(folder), "3.4");
    ExpectNoWorkFolders();
}

TEST_F(UpgradeTest, FailureAnywhereLeavesTheOldDatabaseByteForByte) {
    struct Case {
        std::string name;
        // The number counts Step calls. With a backup the first one falls into writing it, so step
        // 1 is combined with Yes to the backup and step 5 with No.
        int failAtStep;                      // -1: no injected failure
        std::function<void(const fs::path&)> spoil;
    };
    const std::vector<Case> cases = {
        {"interrupted in the middle of the transfer", 5, nullptr},
        {"interrupted while the backup is written", 1, nullptr},
        {"a row the new database refuses", -1,
         [](const fs::path& f) { Exec(f, "INSERT INTO Factory (ID, NAME) VALUES (8, NULL)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the vector is the index of the case, giving Data_0,
        // Data_1 and Data_2 as separate folders.
        const fs::path folder = MakeOld("Data_" + std::to_string(&c - cases.data()), "3.51");
        if (c.spoil) c.spoil(folder);
        const std::string before = ReadFile(folder / kDatabaseFileName);
        ScriptedPrompter prompter = Agreeing();
        if (c.failAtStep != 1) prompter = NoBackup();
        FailingProgress progress(c.failAtStep);
        // The type is left open because the cases differ: the progress sink throws
        // std::runtime_error, while the refused row fails in the database.
        EXPECT_ANY_THROW(UpgradeDatabase(folder, prompter, progress));
        EXPECT_TRUE(ReadFile(folder / kDatabaseFileName) == before);
        // SQLite would apply a leftover rollback journal at the next opening, so equal bytes in
        // the database file alone would not prove that it is unchanged.
        EXPECT_FALSE(fs::exists(folder / "Velmorix.db-journal"));
        EXPECT_EQ(DetectDatabaseVersion(folder), "3.51");
        ExpectNoWorkFolders();
    }
}

TEST_F(UpgradeTest, VersionsThatCannotBeUpgraded) {
    const fs::path desktop = Dir("desktop");
    // Each file contains its own name, so the check after the failed attempt notices both changed
    // and swapped contents.
    for (const std::string& file : VersionFiles("1.0")) Touch(desktop / file, file);
    ScriptedPrompter prompter = Agreeing();
    vmx::app::NullProgress progress;
    try {
        UpgradeDatabase(desktop, prompter, progress);
        ADD_FAILURE() << "files that only carry the names of desktop-format tables cannot be read";
    } catch (const vmx::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Error encountered while opening table (" + (desktop / "Alarms.DB").string() + ")!");
    }
    // The files turn out to be unreadable before the first question, so the user is not asked to
    // confirm an upgrade that cannot happen.
    EXPECT_TRUE(prompter.asked.empty());
    for (const std::string& file : VersionFiles("1.0")) EXPECT_EQ(ReadFile(desktop / file), file);

    // The tables are complete and current, and only the stored version is unknown. That is enough
    // to refuse the upgrade, again without a question.
    const fs::path unknown = MakeDatabase("unknown", VersionFiles("3.6"), "3.7");
    EXPECT_THROW(UpgradeDatabase(unknown, prompter, progress), vmx::Error);
    EXPECT_TRUE(prompter.asked.empty());
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST_F(VersionsTest, CopyVersionFiles) {
    const fs::path source = MakeDatabase("src", VersionFiles("3.6"), "3.6");
    Exec(source, "INSERT INTO Factory (NAME) VALUES ('Plant')");

    // A target below a file cannot be made.
    Touch(root_ / "file");
    try {
        CopyVersionFiles(source, root_ / "file" / "sub", "caption", "3.6");
        ADD_FAILURE();
    } catch (const vmx::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create folder [" + (root_ / "file" / "sub").string() + "]");
    }

    // An existing database in the target is replaced; other files there stay.
    const fs::path target = MakeDatabase("dst", VersionFiles("3.2"), "3.2");
    Touch(target / "filters", "theirs");
    CopyVersionFiles(source, target, "caption", "3.6");
    EXPECT_EQ(DetectDatabaseVersion(target), "3.6");
    EXPECT_EQ(Query(target, "SELECT NAME FROM Factory"), "Plant");
    EXPECT_EQ(ReadFile(target / "filters"), "theirs");

    // Missing source files are skipped; the desktop format is copied file by file, any case.
    const fs::path desktop = Dir("desktop");
    Touch(desktop / "FACTORY.DB", "f");
    Touch(desktop / "Unrelated.txt", "u");
    CopyVersionFiles(desktop, root_ / "desktopCopy", "caption", "1.0");
    EXPECT_EQ(ReadFile(root_ / "desktopCopy" / "FACTORY.DB"), "f");
    EXPECT_FALSE(fs::exists(root_ / "desktopCopy" / "Unrelated.txt"));
    // A source without a database is no error: the target folder is created and stays empty.
    CopyVersionFiles(Dir("emptySource"), root_ / "emptyCopy", "caption", "3.6");
    EXPECT_TRUE(fs::is_empty(root_ / "emptyCopy"));
}

TEST_F(VersionsTest, CopyDatabaseToAnotherFolder) {
    const fs::path source = MakeDatabase("src", VersionFiles("3.6"), "3.6");
    TdmData main("Session_1", "VELMRX_DATA");
    main.SetFolder(source);
    // The row is added through the open session that is copied below, so the copy has to contain
    // data written on a live connection.
    InsertRow(main, "Factory", {{"NAME", std::string("Plant")}});

    ScriptedPrompter prompter = Agreeing();
    // The choice deliberately differs from the start folder, so a copy that went to the proposed
    // folder would be noticed.
    prompter.folder = [&](const std::string&, const fs::path&) { return std::optional<fs::path>(root_ / "copy"); };
    ASSERT_TRUE(CopyDatabaseTo(main, root_ / "start", prompter));
    EXPECT_EQ(Query(root_ / "copy", "SELECT NAME FROM Factory"), "Plant");
    EXPECT_TRUE(prompter.asked.empty());

    // Copying again asks first; copying onto itself is refused.
    ASSERT_TRUE(CopyDatabaseTo(main, root_ / "start", prompter));
    EXPECT_EQ(prompter.asked, std::vector<std::string>{Tr("strFolderContainsData")});
    // Replacing the target deletes what is there, so choosing the source itself has to fail before
    // that. The row count below shows that the source survived.
    prompter.folder = [&](const std::string&, const fs::path&) { return std::optional<fs::path>(source); };
    EXPECT_THROW(CopyDatabaseTo(main, root_ / "start", prompter), vmx::Error);
    EXPECT_EQ(CountWhere(main, "Factory", {}), 1);
}

TEST_F(VersionsTest, KilledBackupLeavesNothingThatLooksLikeABackup) {
    // Big enough that the copy takes many writes.
    const fs::path source = MakeDatabase("src", VersionFiles("3.6"), "3.6");
    Exec(source, "INSERT INTO Factory (NAME) VALUES ('Plant')");
    Exec(source, "CREATE TABLE Filler (B BLOB)");
    // The recursion counts i from 1 to 2048 and adds one blob of 16384 bytes each time, 32 MiB in
    // all. Random bytes are used, so the content is not uniform.
    Exec(source, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2048) "
                 "INSERT INTO Filler SELECT randomblob(16384) FROM n");
    const fs::path backup = root_ / "backup";
    // Becomes true once some file in the backup folder has reached 4 MiB, about an eighth of the
    // whole. The copy is then surely under way and still far from its end.
    const auto writing = [&] {
        std::error_code ec;
        for (fs::directory_iterator it(backup, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sizeEc;
            // On an error file_size returns the largest possible number, which would pass the size
            // test. The error code is therefore checked as well, since a file may vanish or be
            // renamed between listing and measuring.
            if (fs::file_size(it->path(), sizeEc) >= (4u << 20) && !sizeEc) return true;
        }
        return false;
    };
    ASSERT_TRUE(vmx::test::KilledWhen(writing, [&] { CopyVersionFiles(source, backup, "caption", "3.6"); }))
        << "the copy finished before it could be killed";
    const std::vector<std::string> left = Names(backup);
    ASSERT_FALSE(left.empty());
    // Whatever was written still has the ".part" name. The database name must not appear before
    // the copy is complete, or a torn file would pass for a backup.
    for (const auto& name : left) EXPECT_EQ(name.rfind(std::string(kDatabaseFileName) + ".part", 0), 0u) << name;

    // The next backup replaces the work file and completes.
    CopyVersionFiles(source, backup, "caption", "3.6");
    EXPECT_EQ(Names(backup), std::vector<std::string>{kDatabaseFileName});
    EXPECT_EQ(Query(backup, "SELECT NAME FROM Factory"), "Plant");
    EXPECT_EQ(Query(backup, "SELECT count(*) FROM Filler"), "2048");
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

class SessionTest : public VersionsTest {
protected:
    fs::path Home() { return root_ / "home"; }
    // The whole settings file is replaced, so each call has to give all the settings its case
    // relies on.
    void WriteIni(const std::string& text) { Touch(Home() / "Velmorix.ini", text); }
    std::string Ini() { return ReadFile(Home() / "Velmorix.ini"); }
};

TEST_F(SessionTest, FirstStartCreatesTheDatabaseWithoutAsking) {
    ScriptedPrompter prompter = Agreeing();
    {
        DatabaseSession session;
        EXPECT_EQ(session.Main().SessionName(), "Session_1");
        EXPECT_EQ(session.Main().Alias(), "VELMRX_DATA");
        EXPECT_EQ(session.Additional().SessionName(), "Session_3");
        EXPECT_EQ(session.Additional().Alias(), "VELMRX_ANOTHER");
        EXPECT_EQ(session.DeviceMemory().SessionName(), "Session_4");
        EXPECT_EQ(session.DeviceMemory().Alias(), "VELMRX_TMP");
        EXPECT_EQ(session.Context(kTemplatesContext), nullptr);

        const DatabaseSettingsResult result = session.Start(prompter);
        // The streamed text is evaluated only when the check fails, and then the list is not
        // empty, so front() is not called on an empty list.
        EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front();
        EXPECT_TRUE(result.mainLoaded);
        EXPECT_TRUE(result.addMainToRecent);
        EXPECT_FALSE(result.additionalLoaded);
        EXPECT_TRUE(session.Main().AllTablesOpen());
        EXPECT_TRUE(session.DeviceMemory().AllTablesOpen());
        EXPECT_EQ(DetectDatabaseVersion(Home() / "Data"), "3.6");
        // Opened as a new database: its state becomes 4.
        ConfigRow config;
        ASSERT_TRUE(ReadConfig(Home() / "Data", config));
        EXPECT_EQ(config.state, 4);
        EXPECT_TRUE(IsDatabaseComplete(session.DeviceMemory().Folder(), "3.6"));
        EXPECT_EQ(session.DeviceMemory().Folder().parent_path(), Home() / "Temp");
        // This entry makes the next start an ordinary one, in which a missing data folder is
        // reported and no longer created without a word.
        EXPECT_NE(Ini().find("IsFirstStart=0"), std::string::npos);

        // The device memory is empty again at every start.
        InsertRow(session.DeviceMemory(), "Factory", {{"NAME", std::string("From the device")}});
        InsertRow(session.Main(), "Factory", {{"NAME", std::string("Kept")}});
        // Closing here, before the second session starts, means the kept row has to come from the
        // file on disk.
        session.Shutdown(prompter);
        DatabaseSession::LogStopped();
    }
    DatabaseSession again;
    again.Start(prompter);
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(CountWhere(again.DeviceMemory(), "Factory", {}), 0);
    EXPECT_EQ(CountWhere(again.Main(), "Factory", {}), 1);

    const std::string log = ReadFile(Home() / "Velmorix.log");
    const auto started = log.find("Velmorix started.\r\n");
    ASSERT_NE(started, std::string::npos);
    // The search begins at the start message, so a stop message written before it does not count.
    EXPECT_NE(log.find("Velmorix stopped.\r\n", started), std::string::npos);
}

TEST_F(SessionTest, MissingFolderAfterTheFirstStart) {
    const fs::path data = root_ / "gone";
    WriteIni("[Settings]\nIsFirstStart=0\nDataFolder=" + data.string() + "\n");
    // Cancel ends the start with an exception, while Ok goes on without a main database. Neither
    // answer may create the missing folder.
    for (Button answer : {Button::Cancel, Button::Ok}) {
        DatabaseSession session;
        ScriptedPrompter prompter = Agreeing();
        prompter.otherwise = answer;
        if (answer == Button::Cancel) {
            EXPECT_THROW(session.ApplyDatabaseSettings(prompter), vmx::SilentCancel);
        } else {
            const DatabaseSettingsResult result = session.ApplyDatabaseSettings(prompter);
            EXPECT_FALSE(result.mainLoaded);
            EXPECT_FALSE(result.addMainToRecent);
        }
        EXPECT_EQ(prompter.asked, std::vector<std::string>{"Choosen folder does not exists! (" + data.string() + ")"});
        EXPECT_FALSE(fs::exists(data));
    }
}

TEST_F(SessionTest, FolderRules) {
    const fs::path main = MakeDatabase("Main", VersionFiles("3.6"), "3.6");
    const fs::path other = MakeDatabase("Other", VersionFiles("3.6"), "3.6");
    WriteConfig(other, "3.6", 0, 2, 1);  // type 2 is never marked on open

    // The same folder twice, whatever the case, is refused.
    WriteIni("[Settings]\nIsFirstStart=0\nDataFolder=" + main.string() + "\nAnotherFolder=" + (root_ / "MAIN").string() +
             "\n");
    {
        DatabaseSession session;
        ScriptedPrompter prompter = Agreeing();
        try {
            session.ApplyDatabaseSettings(prompter);
            ADD_FAILURE();
        } catch (const vmx::Error& e) {
            EXPECT_STREQ(e.what(), "Additional data and data folders must differ!");
        }
    }

    // Both open; the additional database is never created when its folder holds none.
    WriteIni("[Settings]\nIsFirstStart=0\nDataFolder=" + main.string() + "/\nAnotherFolder=" + other.string() + "\n");
    {
        // The main folder is given with a trailing separator this time, which must not keep it
        // from being opened.
        DatabaseSession session;
        ScriptedPrompter prompter = Agreeing();
        const DatabaseSettingsResult result = session.ApplyDatabaseSettings(prompter);
        EXPECT_TRUE(result.mainLoaded);
        EXPECT_TRUE(result.additionalLoaded);
        EXPECT_TRUE(result.addAdditionalToRecent);
        ConfigRow config;
        ASSERT_TRUE(ReadConfig(other, config));
        EXPECT_EQ(config.state, 1);
    }
    const fs::path emptyOther = Dir("EmptyOther");
    WriteIni("[Settings]\nIsFirstStart=1\nDataFolder=" + main.string() + "\nAnotherFolder=" + emptyOther.string() +
             "\n");
    {
        // Even with the first-start flag set, the empty additional folder stays empty; the flag
        // lets only the main database be created.
        DatabaseSession session;
        ScriptedPrompter prompter = Agreeing();
        const DatabaseSettingsResult result = session.ApplyDatabaseSettings(prompter);
        EXPECT_TRUE(result.mainLoaded);
        EXPECT_FALSE(result.additionalLoaded);
        EXPECT_TRUE(fs::is_empty(emptyOther));
    }
}

// A blank main folder setting opens the database of the program home, which is not remembered
// among the recent folders under a name the user never gave.
TEST_F(SessionTest, BlankMainFolderIsNotARecentFolder) {
    // The name "home" leads to the same folder that SetUp made the program home, so the database
    // lies directly in it and not in the Data folder below.
    MakeDatabase("home", VersionFiles("3.6"), "3.6");
    WriteIni("[Settings]\nIsFirstStart=0\nDataFolder=  \n");
    DatabaseSession session;
    ScriptedPrompter prompter = Agreeing();
    const DatabaseSettingsResult result = session.ApplyDatabaseSettings(prompter);
    EXPECT_TRUE(result.mainLoaded);
    EXPECT_EQ(session.Main().Folder(), Home());
    EXPECT_FALSE(result.addMainToRecent);
}

TEST_F(SessionTest, ShutdownWarnsWhenSettingsCannotBeWritten) {
    DatabaseSession session;
    ScriptedPrompter prompter = Agreeing();
    session.Start(prompter);
    // The file has to go first, because a folder cannot be created under a name that is in use.
    fs::remove(Home() / "Velmorix.ini");
    fs::create_directories(Home() / "Velmorix.ini");  // a settings "file" nobody can write
    session.Shutdown(prompter);
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"Some settings was not saved!\r\nProbably, there is no access to "
                                                       "setting files.\r\nTry to reside it is accessible folders."});
    // The failure to save is only a warning, so the shutdown still has to close the database.
    EXPECT_FALSE(session.Main().AllTablesOpen());
}


// An older main database is left closed at start (no table-by-table failures, nothing asked),
// then offered for the upgrade; a "1.0" folder is named as such, never as a missing database.
class SessionUpgradeTest : public UpgradeTest {};

TEST_F(SessionUpgradeTest, OlderDatabasesAreOfferedForUpgradeAtStart) {
    const fs::path data = MakeOld("Data", "3.51");
    const fs::path other = Dir("desktop");
    for (const std::string& file : VersionFiles("1.0")) Touch(other / file, file);
    Touch(root_ / "home" / "Velmorix.ini",
          "[Settings]\nIsFirstStart=0\nDataFolder=" + data.string() + "\nAnotherFolder=" + other.string() + "\n");

    DatabaseSession session;
    ScriptedPrompter prompter = NoBackup();
    const DatabaseSettingsResult started = session.Start(prompter);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front();
    EXPECT_FALSE(started.mainLoaded);
    EXPECT_TRUE(started.mainNeedsUpgrade);
    EXPECT_FALSE(started.additionalLoaded);
    // The 1.0 folder holds files that carry only the right names. At start that is enough to be
    // offered for an upgrade, since the contents are first read by the upgrade itself.
    EXPECT_TRUE(started.additionalNeedsUpgrade);
    EXPECT_FALSE(session.Main().AllTablesOpen());
    EXPECT_EQ(DetectDatabaseVersion(data), "3.51");

    vmx::app::NullProgress progress;
    // The result of the start tells which databases to offer, so both calls belong together and in
    // this order.
    const DatabaseSettingsResult after = session.UpgradeOlderDatabases(started, prompter, progress);
    // The first two questions belong to the main database. The additional one fails while its
    // first table is opened, before any question, and is then reported as not accessible; the
    // success of the main upgrade does not depend on it.
    const std::vector<std::string> keys = {"strUpgradeQuestion", "strUpgradeBackupQuestion", "failure",
                                           "strDbNotAccessible"};
    EXPECT_EQ(prompter.keys, keys);
    ASSERT_EQ(prompter.asked.size(), 4u);
    EXPECT_EQ(prompter.asked[2], "Error encountered while opening table (" + (other / "Alarms.DB").string() + ")!");
    EXPECT_EQ(prompter.asked[3], "The database (" + other.string() + ") is not accessible!");
    EXPECT_TRUE(after.mainLoaded);
    EXPECT_FALSE(after.mainNeedsUpgrade);
    EXPECT_TRUE(session.Main().AllTablesOpen());
    EXPECT_EQ(DetectDatabaseVersion(data), "3.6");
    EXPECT_EQ(Query(data, "SELECT NAME FROM Factory WHERE ID = 7"), "Plant");
    EXPECT_FALSE(after.additionalLoaded);

    // Declined: reported, and the database stays as it was, closed.
    const fs::path declined = MakeOld("Declined", "3.4");
    Touch(root_ / "home" / "Velmorix.ini", "[Settings]\nIsFirstStart=0\nDataFolder=" + declined.string() + "\n");
    DatabaseSession second;
    ScriptedPrompter no(Button::No);
    const DatabaseSettingsResult refused = second.UpgradeOlderDatabases(second.Start(no), no, progress);
    // After No to the upgrade the backup question is left out, and the user learns that the
    // database stays inaccessible.
    EXPECT_EQ(no.keys, (std::vector<std::string>{"strUpgradeQuestion", "strDbNotAccessible"}));
    EXPECT_FALSE(refused.mainLoaded);
    EXPECT_FALSE(second.Main().AllTablesOpen());
    EXPECT_EQ(DetectDatabaseVersion(declined), "3.4");
}

}  // namespace
