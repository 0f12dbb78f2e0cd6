/*
 * Exercises the storage layer against real SQLite files in a temporary folder, checking results
 * both through that layer and through separate raw connections. The fixture builds an empty
 * database, opens it and offers helpers that insert nodes of a five-level tree with their
 * dependent rows. The tests cover schema, filled-in values, refusals, transactions, cascading
 * deletes, masks, filters, damage and repair. A raw connection sees committed data only, so a test
 * commits its write transaction before it counts rows that way. Tests that alter bytes close the
 * database or work on a copy, and scripted prompters stand in for the user and record each
 * question.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "app/settings.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/diagnostics_rows.h"
#include "storage/integrity.h"
#include "storage/plant_rows.h"
#include "storage/row_access.h"
#include "storage/write_transaction.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/scripted_prompter.h"
#include "support/raw_db.h"
#include "support/raw_sql.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;

using vmx::test::RawDb;
using vmx::test::ScriptedPrompter;

// Each test gets its own folder, database and log, so a test may damage, lock or drop things
// without touching its neighbours. ctx_ is already open when a test body starts. A test that needs
// the file unheld calls CloseAll itself and opens it again when it wants to go on.
class DatabaseTest : public ::testing::Test {
protected:
    // The log is pointed at the temporary folder first, so messages from creating and opening the
    // database land there and tests can read them back. The prompter answers No, so no repair
    // could be accepted unnoticed during setup.
    void SetUp() override {
        char pattern[] = "/tmp/vmx_db_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        vmx::app::SetLogFile(root_ / "Velmorix.log");
        folder_ = root_ / "Data";
        MakeDatabase(folder_);
        ctx_.SetFolder(folder_);
        ScriptedPrompter never(vmx::app::Button::No);
        ctx_.OpenAllTables(never);
    }
    // The connection goes before the files. Some tests leave the database read-only, so its
    // permissions are restored before removal. The error_code overloads report failure instead of
    // throwing, which lets cleanup run to its end whatever state a test left behind.
    void TearDown() override {
        ctx_.CloseAll();
        std::error_code ec;
        fs::permissions(folder_ / kDatabaseFileName, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    // The creating connection lives only inside this function, so the file is closed again before
    // ctx_ or a raw connection opens it.
    static void MakeDatabase(const fs::path& folder) {
        fs::create_directories(folder);
        SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
        CreateSchema(db);
    }
    fs::path File() const { return folder_ / kDatabaseFileName; }

    // Inserts one node and returns its ID. Levels run from 0, the plant, to 4, the measurement. At
    // level 0 the pid argument is ignored, because Factory has no PID column.
    std::int64_t Node(int level, std::int64_t pid, const std::string& name) {
        Row row{{"NAME", name}};
        if (level > 0) row.push_back({"PID", pid});
        // Measurements differ from the upper levels: TYPE is required and the column is spelled
        // Name, so the row built so far is replaced rather than extended.
        if (level == 4) row = {{"PID", pid}, {"TYPE", std::int64_t{1}}, {"Name", name}};
        return InsertRow(ctx_, LevelTableName(level), row);
    }

    // Rows of every table keyed by node, for a node of the given level.
    void Dependents(int level, std::int64_t id) {
        // Dependents are keyed by ID together with level, since each level's table numbers its own
        // rows and the same ID turns up at several levels. Call this once per node: DeletedNodes
        // and Attributes have unique indexes on that pair, and a second call would collide with
        // them.
        const std::int64_t lv = level;
        InsertRow(ctx_, "PictureLinks", {{"SX", std::int64_t{0}},
                                        {"SY", std::int64_t{0}},
                                        {"EX", std::int64_t{9}},
                                        {"EY", std::int64_t{9}},
                                        {"PID", id},
                                        {"PTYPE", lv},
                                        {"ID", std::int64_t{77}}});
        InsertRow(ctx_, "Alarms",
                       {{"PID", id}, {"PTYPE", lv}, {"X", std::int64_t{1}}, {"Y", std::int64_t{2}}});
        InsertRow(ctx_, "ReportsData", {{"REP_ID", std::string("FRQ")}, {"NODE_TYPE", lv}, {"NODE_ID", id}});
        InsertRow(ctx_, "DeletedNodes", {{"ID", id}, {"TYPE", lv}});
        InsertRow(ctx_, "Attributes", {{"ID", id}, {"RECTYPE", lv}, {"DATA", Blob{1, 2, 3}}});
        if (level == 2 || level == 3)
            InsertRow(ctx_, "InfoLevel", {{"ID", std::int64_t{1}}, {"PID", id}, {"TYPE", lv}});
        // The mask ID 5 need not exist in Masks. The cascade tests only need a link row to count.
        if (level == 3) InsertRow(ctx_, "MaskLinks", {{"PID", id}, {"MID", std::int64_t{5}}});
    }

    // Opens a new connection on every call, so it shows what has reached the file. Rows inside a
    // transaction still running on ctx_ are not counted.
    std::map<std::string, std::int64_t> Counts() {
        RawDb raw(File());
        std::map<std::string, std::int64_t> out;
        for (auto t : CurrentTableNames())
            out[std::string(t)] = raw.Int("SELECT COUNT(*) FROM " + std::string(t));
        return out;
    }

    fs::path root_, folder_;
    TdmData ctx_{"Session_1", "VELMRX_DATA"};
};

TEST_F(DatabaseTest, SchemaAsPlainSqliteSeesIt) {
    // Columns are listed in table order, and a star marks a NOT NULL column. In Alarms, for
    // example, PID and PTYPE must be given while ID, X, Y and REMARK may be null.
    const std::map<std::string, std::string> expected = {
        {"Alarms", "PID*,PTYPE*,ID,X,Y,REMARK"},
        {"Attributes", "ID*,RECTYPE*,VERID,DATA"},
        {"Config", "device_id,db_ver,db_crc,db_type,db_state"},
        {"DeletedNodes", "ID*,TYPE*"},
        {"ElVozWorkOut", "ID,DATE,WorkOut"},
        {"Factory", "ID,NAME*,CREATION_DATE,MODIFICATION_DATE,REMARK,UPPERPATH,ISFOLDER"},
        {"InfoLevel", "ID,PID,TYPE,Name,DBM1,DBM2,DBM3,DBC1,DBC2,DBC3,POINTS_TO_ROUND,DATE"},
        {"InfoLevelTypes",
         "ID,LTYPE,Name,DBM1,DBM2,DBM3,DBC1,DBC2,DBC3,DBMRECOMMEND1,DBMRECOMMEND2,DBMRECOMMEND3,"
         "DBMRECOMMEND4,"
         "DBCRECOMMEND1,DBCRECOMMEND2,DBCRECOMMEND3,DBCRECOMMEND4,DData"},
        {"Location", "ID,PID*,ALARM,NAME*,CREATION_DATE,MODIFICATION_DATE,REMARK,TACHO,ISFOLDER"},
        {"MaskLinks", "PID*,MID*"},
        {"Masks", "Date,Name*,MinFrq,MaxFrq,LinesCount*,ID,Type*,DataType,DataSubType,Data"},
        {"Measurements",
         "ID,PID*,TYPE*,ALARM,CREATION_DATE,MODIFICATION_DATE,COMPESSED,REMARK,DATA_REMARK,DATA,Name,IS_"
         "TEMPLATE,"
         "HEADER"},
        {"PictureLinks", "SX*,SY*,EX*,EY*,ZOOMED,REMARK,PID*,PTYPE*,ID*"},
        {"Pictures", "ID,NAME*,REMARK,DATA*"},
        {"ReportsData", "REP_ID*,NODE_TYPE*,NODE_ID*,NODE_DATA"},
        {"Routes", "ID,PID*,NAME*,CREATION_DATE,MODIFICATION_DATE,REMARK,ISFOLDER"},
        {"WMBSetup", "NAME*,ID,N11,BEAR11,N12,BEAR12,N21,BEAR21,N22,BEAR22,N31,BEAR31,N32,BEAR32"},
        {"Workshop", "ID,PID*,NAME*,CREATION_DATE,MODIFICATION_DATE,REMARK,ISFOLDER"},
    };
    RawDb raw(File());
    std::map<std::string, std::string> actual;
    // AUTOINCREMENT makes SQLite keep an internal table of its own, sqlite_sequence. The name
    // filter leaves such tables out of the comparison.
    for (const auto& r :
         raw.Query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")) {
        std::string cols;
        for (const auto& c :
             raw.Query("SELECT name, \"notnull\", type FROM pragma_table_info('" + r[0] + "')")) {
            // Builds the same notation as the expected map: the first column has no comma before
            // it, and a notnull value of 1 adds the star. NAME followed by a nullable REMARK gives
            // "NAME*,REMARK".
            cols += (cols.empty() ? "" : ",") + c[0] + (c[1] == "1" ? "*" : "");
        }
        actual[r[0]] = cols;
    }
    EXPECT_EQ(actual, expected);

    // Types as the schema says: day counts REAL, IDs auto-increment, texts TEXT, bodies BLOB.
    EXPECT_EQ(raw.One("SELECT type FROM pragma_table_info('Measurements') WHERE name='CREATION_DATE'"),
              "REAL");
    EXPECT_EQ(raw.One("SELECT type FROM pragma_table_info('Measurements') WHERE name='HEADER'"), "BLOB");
    EXPECT_EQ(raw.One("SELECT type FROM pragma_table_info('Factory') WHERE name='NAME'"), "TEXT");
    EXPECT_NE(raw.One("SELECT sql FROM sqlite_master WHERE name='Masks'")
                  .find("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
              std::string::npos);

    // Indexes: name, columns, uniqueness.
    const std::map<std::string, std::string> indexes = {
        {"Alarms_PID_PTYPE_ID", "Alarms(PID,PTYPE,ID)"},
        {"Attributes_PRIMARY", "Attributes(ID,RECTYPE) unique"},
        {"Config_PRIMARY", "Config(device_id) unique"},
        {"DeletedNodes_PRIMARY", "DeletedNodes(ID,TYPE) unique"},
        {"InfoLevel_TYPE_ID", "InfoLevel(TYPE,ID)"},
        {"Location_PID_ID", "Location(PID,ID)"},
        {"MaskLinks_PID_MID", "MaskLinks(PID,MID)"},
        {"Masks_ID_Type", "Masks(ID,Type)"},
        {"Measurements_PID_ID_DATE", "Measurements(PID,ID,CREATION_DATE)"},
        {"Measurements_PID_TYPE_DATE", "Measurements(PID,TYPE,CREATION_DATE)"},
        {"Measurements_Tree", "Measurements(ID,PID,Name,ALARM,IS_TEMPLATE)"},
        {"PictureLinks_PID_PTYPE_ID", "PictureLinks(PID,PTYPE,ID)"},
        {"ReportsData_REP_NODE", "ReportsData(REP_ID,NODE_TYPE,NODE_ID)"},
        {"Routes_PID_ID", "Routes(PID,ID)"},
        {"Workshop_PID_ID", "Workshop(PID,ID)"},
    };
    std::map<std::string, std::string> actualIndexes;
    // Nothing filters out internal names here. An index that SQLite made by itself for a UNIQUE or
    // PRIMARY KEY constraint would therefore appear as an extra entry and fail the comparison.
    for (const auto& r : raw.Query("SELECT name, tbl_name FROM sqlite_master WHERE type='index'")) {
        std::string cols;
        // Column order matters in an index, so the columns are read by seqno: (PID,ID) serves a
        // search by PID alone, while (ID,PID) would not.
        for (const auto& c : raw.Query("SELECT name FROM pragma_index_info('" + r[0] + "') ORDER BY seqno")) {
            cols += (cols.empty() ? "" : ",") + c[0];
        }
        const bool unique = raw.One("SELECT \"unique\" FROM pragma_index_list('" + r[1] + "') WHERE name='" +
                                    r[0] + "'") == "1";
        actualIndexes[r[0]] = r[1] + "(" + cols + ")" + (unique ? " unique" : "");
    }
    EXPECT_EQ(actualIndexes, indexes);
    EXPECT_NE(raw.One("SELECT sql FROM sqlite_master WHERE name='ReportsData_REP_NODE'")
                  .find("REP_ID COLLATE NOCASE"),
              std::string::npos);
    // With a rollback journal, committed pages are in the main file itself. Tests that copy the
    // database while ctx_ is still open depend on that; in WAL mode recent commits could still sit
    // in a separate file.
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "delete");

    // The program's own names of the working orders.
    EXPECT_EQ(GetTable("Routes").indexes.at(0).logical, "PID_ID");
    EXPECT_EQ(GetTable("Measurements").indexes.at(0).logical, "PID_ID_DATE");
    EXPECT_FALSE(GetTable("MaskLinks").HasBlobFields());
    EXPECT_TRUE(GetTable("ReportsData").HasBlobFields());
}

// A database written before an index joined the schema gets it when it is next opened for
// writing; opened read-only it is left as it is and still opens.
TEST_F(DatabaseTest, MissingIndexesAreCreatedOnOpen) {
    ctx_.CloseAll();
    // The temporary RawDb is destroyed at the end of the statement, so its connection is gone
    // before the permissions change and the next open.
    RawDb(folder_ / kDatabaseFileName).Exec("DROP INDEX Measurements_Tree");
    const std::string count = "SELECT count(*) FROM sqlite_master WHERE name = 'Measurements_Tree'";
    // Takes away write permission, so this open can only be read-only. It has to succeed without
    // the index, since it has no means of creating one.
    fs::permissions(folder_ / kDatabaseFileName, fs::perms::owner_read);
    {
        TdmData readOnly("Session_9", "VELMRX_RO");
        readOnly.SetFolder(folder_);
        ScriptedPrompter never(vmx::app::Button::No);
        readOnly.OpenAllTables(never);
        EXPECT_TRUE(readOnly.AllTablesOpen());
        readOnly.CloseAll();
    }
    fs::permissions(folder_ / kDatabaseFileName, fs::perms::owner_read | fs::perms::owner_write);
    // Still 0 shows that the read-only open added nothing. The 1 further down can then come only
    // from the writable open in between.
    EXPECT_EQ(RawDb(folder_ / kDatabaseFileName).One(count), "0");
    ScriptedPrompter never(vmx::app::Button::No);
    ctx_.OpenAllTables(never);
    EXPECT_EQ(RawDb(folder_ / kDatabaseFileName).One(count), "1");
}

TEST_F(DatabaseTest, IdsAreNeverReused) {
    const auto first = Node(0, 0, "A");
    // Leaves the table empty, which is the telling case. A plain integer key would start again at
    // 1 and repeat the deleted ID, while AUTOINCREMENT remembers the highest one given and goes on
    // with 2.
    DeleteWhere(ctx_, "Factory", {{"ID", first}});
    EXPECT_GT(Node(0, 0, "B"), first);
}

TEST_F(DatabaseTest, DamageIsReportedAsDamageNotAsTheEngineSeesIt) {
    // A flipped byte in the page of a table: the user is told the database is damaged and what to
    // do, the engine's own words stay for the log.
    Node(0, 0, "A");
    // The root page number has to be read while the file is still intact. SQLite numbers pages
    // from 1.
    const std::int64_t page = RawDb(File()).Int("SELECT rootpage FROM sqlite_master WHERE name = 'Factory'");
    const std::int64_t pageSize = RawDb(File()).Int("PRAGMA page_size");
    ctx_.CloseAll();
    {
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        // Page n starts at (n - 1) * pageSize, so page 5 of 4096-byte pages starts at byte 16384.
        // The first byte of a table's root page holds its type, and the legal values are 2, 5, 10
        // and 13.
        f.seekp((page - 1) * pageSize);
        f.put('\x7F');  // not a page type
    }
    SqliteDb db(File(), OpenMode::ReadWrite);
    try {
        // The statement is prepared inside the try block, so the error is caught whether it comes
        // from preparing or from stepping.
        Statement st(db, "SELECT NAME FROM Factory");
        while (st.Step()) {
        }
        FAIL() << "the damage went unnoticed";
    } catch (const DbError& e) {
        const std::string text = e.what();
        // rfind with start position 0 matches only at the very beginning, which makes it a "starts
        // with" test. The engine's message must still appear further on in the same text.
        EXPECT_EQ(text.rfind("The database " + File().string() + " is damaged: run the database check", 0), 0u)
            << text;
        EXPECT_NE(text.find(e.EngineMessage()), std::string::npos) << text;
    }
}

TEST_F(DatabaseTest, ValuesFilledInOnInsertAndPost) {
    // Taken before the first insert, so each date filled in later must be at or after it. Dates
    // are counted in days, which makes small tolerances look odd: 1e-6 of a day is about 0.09
    // seconds.
    const double before = vmx::base::NowDayCount();
    const auto f = Node(0, 0, "Plant");
    auto row = SelectWhere(ctx_, "Factory", {{"ID", f}}).at(0);
    const double created = std::get<double>(*FindValue(row, "CREATION_DATE"));
    // One day has 86400 seconds, so the tolerance is five seconds.
    EXPECT_NEAR(created, before, 1.0 / 86400 * 5);
    // Exact equality is intended: both dates of a new row must come from one reading of the clock,
    // not from two taken shortly after each other.
    EXPECT_EQ(std::get<double>(*FindValue(row, "MODIFICATION_DATE")), created);

    // A template keeps its null creation date; an update moves the modification date.
    const auto w = Node(1, f, "Shop");
    const auto r = Node(2, w, "Route");
    const auto p = Node(3, r, "Point");
    // An explicit null CREATION_DATE is not the same as leaving the field out. Here the null is
    // passed on purpose and must survive both the insert and the later update.
    const auto t = InsertRow(ctx_, "Measurements", {{"PID", p},
                                                   {"TYPE", std::int64_t{1}},
                                                   {"CREATION_DATE", Value{}},
                                                   {"IS_TEMPLATE", std::int64_t{1}}});
    // Skipping the hooks lets the test plant an old modification date of 1.0. The ordinary update
    // after it must replace that value. Without this step, the date from the insert would already
    // pass the check.
    UpdateWhere(ctx_, "Measurements", {{"MODIFICATION_DATE", 1.0}}, {{"ID", t}}, RowHooks::Skip);
    UpdateWhere(ctx_, "Measurements", {{"Name", std::string("Task")}}, {{"ID", t}});
    row = SelectWhere(ctx_, "Measurements", {{"ID", t}}).at(0);
    EXPECT_TRUE(IsNull(*FindValue(row, "CREATION_DATE")));
    EXPECT_GT(std::get<double>(*FindValue(row, "MODIFICATION_DATE")), before - 1e-6);
    EXPECT_EQ(TemplateCount(ctx_), 1);

    // Masks: a mask without a date is dated now (Date only when null); a new one gets the
    // defaults of the fields its type leaves out; saving again keeps date and name.
    const Blob linear(static_cast<std::size_t>(MaskDataSize(2, 3)), 0);
    // No name or date is given, so both must be filled in. The body is all zeros because only its
    // length matters here: it has to fit the type and line count.
    const auto m = SaveMask(ctx_, linear, {.pointId = p, .type = 2, .lines = 3});
    row = SelectWhere(ctx_, "Masks", {{"ID", m}}).at(0);
    EXPECT_EQ(std::get<std::string>(*FindValue(row, "Name")), "(Noname)");
    for (auto field : {"DataType", "DataSubType", "MinFrq", "MaxFrq"})
        EXPECT_EQ(std::get<std::int64_t>(*FindValue(row, field)), 0) << field;
    EXPECT_GT(std::get<double>(*FindValue(row, "Date")), before - 1e-6);
    const auto dated = SaveMask(ctx_, linear, {.pointId = p, .type = 2, .lines = 3, .date = 100.0, .name = "Dated"});
    // Passing maskId updates that mask and returns the same ID. No date or name is given this
    // time, and the stored ones must not be overwritten by the defaults a new mask would get.
    EXPECT_EQ(SaveMask(ctx_, linear, {.pointId = p, .maskId = dated, .type = 2, .lines = 3}), dated);
    EXPECT_TRUE(RenameMask(ctx_, dated, "Kept date"));
    row = SelectWhere(ctx_, "Masks", {{"ID", dated}}).at(0);
    // The value 100.0 has now been through a save without a date and a rename, so this one check
    // covers both paths.
    EXPECT_EQ(std::get<double>(*FindValue(row, "Date")), 100.0);
    EXPECT_EQ(std::get<std::string>(*FindValue(row, "Name")), "Kept date");
    const auto unlinked = CreateUnlinkedMask(ctx_, 2, "Free", 3, linear);
    EXPECT_GT(std::get<double>(*FindValue(SelectWhere(ctx_, "Masks", {{"ID", unlinked}}).at(0), "Date")), before - 1e-6);
    // A mask row written without a date by an older version gets one when next written.
    UpdateWhere(ctx_, "Masks", {{"Date", Value{}}}, {{"ID", unlinked}}, RowHooks::Skip);
    EXPECT_TRUE(RenameMask(ctx_, unlinked, "Dated now"));
    EXPECT_GT(std::get<double>(*FindValue(SelectWhere(ctx_, "Masks", {{"ID", unlinked}}).at(0), "Date")), before - 1e-6);

    // Pictures.
    const auto pic = InsertRow(ctx_, "Pictures", {{"DATA", Blob{0x42}}});
    EXPECT_EQ(std::get<std::string>(*FindValue(SelectWhere(ctx_, "Pictures", {{"ID", pic}}).at(0), "NAME")),
              "[Unnamed picture]");

    // A point's level row: defaults from the bearing settings, a smoothing width of 0 meaning 1;
    // made once.
    vmx::app::BearingSettings bearing;
    bearing.dBm1 = 11;
    bearing.dBc2 = 22;
    bearing.PointsToRound = 0;
    ctx_.SetBearingSettings(bearing);
    // The first call creates the row and returns true; the second finds it and returns false. The
    // count below confirms that no second row was added.
    EXPECT_TRUE(EnsurePointLevels(ctx_, p));
    EXPECT_FALSE(EnsurePointLevels(ctx_, p));
    ASSERT_EQ(CountWhere(ctx_, "InfoLevel", {{"PID", p}}), 1);
    row = SelectWhere(ctx_, "InfoLevel", {{"PID", p}}).at(0);
    EXPECT_EQ(std::get<std::int64_t>(*FindValue(row, "ID")), 1);
    // TYPE holds the level of the node that owns the row, and points are level 3.
    EXPECT_EQ(std::get<std::int64_t>(*FindValue(row, "TYPE")), 3);
    EXPECT_EQ(std::get<double>(*FindValue(row, "DBM1")), 11);
    // DBM2 and DBC3 were not set above, so 30 and null are what untouched settings give. An unset
    // limit can thus be stored as null rather than as zero.
    EXPECT_EQ(std::get<double>(*FindValue(row, "DBM2")), 30);
    EXPECT_EQ(std::get<double>(*FindValue(row, "DBC2")), 22);
    EXPECT_TRUE(IsNull(*FindValue(row, "DBC3")));
    EXPECT_EQ(std::get<std::int64_t>(*FindValue(row, "POINTS_TO_ROUND")), 1);
    EXPECT_GT(std::get<double>(*FindValue(row, "DATE")), before - 1e-6);
}

TEST_F(DatabaseTest, RequiredFieldsRefusedAndStringsCut) {
    // Each of these rows misses a required field in its own way: NAME left out, DATA left out, and
    // PID given as an explicit null. All three must be refused before anything is stored.
    EXPECT_THROW(InsertRow(ctx_, "Factory", {{"REMARK", std::string("no name")}}), vmx::Error);
    EXPECT_THROW(InsertRow(ctx_, "Pictures", {{"NAME", std::string("no data")}}), vmx::Error);
    EXPECT_THROW(InsertRow(ctx_, "Workshop", {{"NAME", std::string("orphan")}, {"PID", Value{}}}), vmx::Error);
    EXPECT_EQ(Counts()["Factory"] + Counts()["Pictures"] + Counts()["Workshop"], 0);

    const auto f = Node(0, 0, "Plant");
    // An update that would empty a required field is refused as well, and the old name stays in
    // place.
    EXPECT_THROW(UpdateWhere(ctx_, "Factory", {{"NAME", Value{}}}, {{"ID", f}}), vmx::Error);
    EXPECT_EQ(std::get<std::string>(*FindValue(SelectWhere(ctx_, "Factory", {{"ID", f}}).at(0), "NAME")),
              "Plant");

    // Names are cut to their length in characters, never inside a character.
    std::string longName;
    // This letter takes two bytes in UTF-8, so the name has 60 characters in 120 bytes. Cut to 50
    // characters it keeps 100 bytes; a cut at 50 bytes would leave only 25 characters.
    for (int i = 0; i < 60; ++i) longName += "Ж";
    UpdateWhere(ctx_, "Factory", {{"NAME", longName}}, {{"ID", f}});
    const auto name =
        std::get<std::string>(*FindValue(SelectWhere(ctx_, "Factory", {{"ID", f}}).at(0), "NAME"));
    EXPECT_EQ(vmx::base::Utf8Length(name), 50u);
    EXPECT_EQ(name, vmx::base::Utf8Left(longName, 50));
    // The limit belongs to the field: NAME holds 250 characters in Pictures but 50 in Factory. The
    // text is plain ASCII, so size() in bytes equals the number of characters.
    const auto shortName = InsertRow(ctx_, "Pictures", {{"NAME", std::string(300, 'x')}, {"DATA", Blob{1}}});
    EXPECT_EQ(
        std::get<std::string>(*FindValue(SelectWhere(ctx_, "Pictures", {{"ID", shortName}}).at(0), "NAME"))
            .size(),
        250u);

    // Field names come from the schema only.
    EXPECT_THROW(
        InsertRow(ctx_, "Factory", {{"NAME", std::string("x")}, {"NAME) VALUES ('y'); --", std::string("z")}}),
        vmx::Error);
    // Table and column names cannot be bound as SQL parameters and have to become part of the
    // statement text. Anything that is not a name from the schema must therefore be refused before
    // a statement is built, in conditions as well as in inserted rows.
    EXPECT_THROW(DeleteWhere(ctx_, "Factory", {{"1=1 OR ID", std::int64_t{0}}}), vmx::Error);
    EXPECT_THROW(DeleteWhere(ctx_, "Factory; DROP TABLE Masks", {}), vmx::Error);
    // SQLite would accept a number in a TEXT column and convert it, so the refusal of a value of
    // the wrong kind has to come from the storage layer.
    EXPECT_THROW(InsertRow(ctx_, "Factory", {{"NAME", std::int64_t{5}}}), vmx::Error);
    EXPECT_THROW(
        InsertRow(ctx_, "Factory", {{"NAME", std::string("x")}, {"CREATION_DATE", std::string("today")}}),
        vmx::Error);
    // Only "Plant" is left: none of the refused calls added a row or removed one.
    EXPECT_EQ(Counts()["Factory"], 1);
}

// The write lock is free unless another connection holds it, whatever kind of lock that is; a
// reader does not hold it. Taking it for a moment leaves no transaction behind.
TEST_F(DatabaseTest, WriteLockFreeUnlessAnotherConnectionHoldsIt) {
    // Each case runs on a new connection that lasts for one turn of the loop. BEGIN followed by a
    // SELECT holds a shared lock, which does not keep others from reserving the write lock.
    // IMMEDIATE reserves it, and EXCLUSIVE shuts out readers too.
    const struct {
        const char* other;  // what the other connection runs first ("" nothing)
        bool free;
    } cases[] = {{"", true},
                 {"BEGIN; SELECT COUNT(*) FROM Config;", true},
                 {"BEGIN IMMEDIATE;", false},
                 {"BEGIN EXCLUSIVE;", false}};
    for (const auto& c : cases) {
        RawDb other(File());
        other.Exec(c.other);
        EXPECT_EQ(ctx_.WriteLockFree(), c.free) << c.other;
        EXPECT_FALSE(RawSql(ctx_).InTransaction()) << c.other;
        // The first case opened no transaction, and a ROLLBACK without one is an error in SQLite,
        // so nothing is run for it.
        other.Exec(std::string(c.other).empty() ? "" : "ROLLBACK");
    }
    EXPECT_TRUE(ctx_.WriteLockFree());
}

// A write transaction opened inside another joins it: a failure inside undoes only its own part,
// and nothing reaches the file until the outer one commits.
TEST_F(DatabaseTest, NestedWriteTransactionJoinsTheRunningOne) {
    // A type of its own, so the handler below catches just the exception thrown here. A real
    // database error would still fail the test.
    struct InnerFailure {};
    {
        WriteTransaction outer(ctx_);
        EXPECT_FALSE(outer.Nested());
        const auto kept = Node(0, 0, "Kept");
        try {
            WriteTransaction inner(ctx_);
            EXPECT_TRUE(inner.Nested());
            Node(0, 0, "Undone");
            // The exception leaves the block before inner is committed. Its destructor then undoes
            // the insert of "Undone" while the outer transaction stays open.
            throw InnerFailure();
        } catch (const InnerFailure&) {
        }
        // A second connection finds no rows, not even "Kept", because the outer transaction has
        // not been committed yet.
        EXPECT_EQ(RawDb(File()).Int("SELECT COUNT(*) FROM Factory"), 0);
        outer.Commit();
        EXPECT_GT(kept, 0);
    }
    // group_concat joins all the names with commas, so the single word proves both that "Kept" was
    // written and that no other row was.
    EXPECT_EQ(RawDb(File()).One("SELECT group_concat(NAME) FROM Factory"), "Kept");
}

TEST_F(DatabaseTest, DeletingAFactoryCascadesThroughItsSubtree) {
    std::map<int, std::vector<std::int64_t>> subtree;  // level -> IDs
    // One transaction spans the whole setup, so the many inserts share a single commit. It has to
    // be committed before Counts, which reads through another connection.
    WriteTransaction setup(ctx_);
    const auto f = Node(0, 0, "Plant");
    subtree[0].push_back(f);
    // Two equal branches give 9 nodes in all: one plant and two each of shops, routes, points and
    // measurements. With a single branch, a cascade that followed only the first child would go
    // unnoticed.
    for (int w = 0; w < 2; ++w) {
        const auto ws = Node(1, f, "Shop");
        const auto r = Node(2, ws, "Route");
        const auto p = Node(3, r, "Point");
        const auto m = Node(4, p, "Meas");
        subtree[1].push_back(ws);
        subtree[2].push_back(r);
        subtree[3].push_back(p);
        subtree[4].push_back(m);
    }
    for (const auto& [level, ids] : subtree) {
        for (auto id : ids) Dependents(level, id);
    }
    // A second plant whose rows must stay.
    const auto other = Node(0, 0, "Other");
    const auto otherPoint = Node(3, Node(2, Node(1, other, "S"), "R"), "P");
    // Gives the second plant dependents at its top and at its point only. That accounts for the
    // totals checked at the end, such as two rows in Alarms.
    Dependents(0, other);
    Dependents(3, otherPoint);
    setup.Commit();
    const auto before = Counts();

    // The result counts rows of the named table alone. Nine nodes go with their dependents, yet
    // the call returns 1.
    EXPECT_EQ(DeleteWhere(ctx_, "Factory", {{"ID", f}}), 1);

    RawDb raw(File());
    for (const auto& [level, ids] : subtree) {
        for (auto id : ids) {
            // The level goes into each query along with the ID. The first plant and the first shop
            // can both have ID 1, so a search by ID alone would count the rows of the wrong node.
            const std::string lv = std::to_string(level), n = std::to_string(id);
            EXPECT_EQ(
                raw.Int("SELECT COUNT(*) FROM " + std::string(LevelTableName(level)) + " WHERE ID=" + n), 0);
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM PictureLinks WHERE PID=" + n + " AND PTYPE=" + lv), 0);
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM Alarms WHERE PID=" + n + " AND PTYPE=" + lv), 0);
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ReportsData WHERE NODE_ID=" + n + " AND NODE_TYPE=" + lv),
                      0);
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM DeletedNodes WHERE ID=" + n + " AND TYPE=" + lv), 0);
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM InfoLevel WHERE PID=" + n + " AND TYPE=" + lv), 0);
            // Attributes are the exception: the cascade leaves them in place although their node
            // is gone.
            EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM Attributes WHERE ID=" + n + " AND RECTYPE=" + lv), 1);
        }
    }
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM MaskLinks"), 3);  // both points' links and the other plant's
    const auto after = Counts();
    EXPECT_EQ(after.at("Factory"), 1);
    EXPECT_EQ(after.at("Location"), 1);
    EXPECT_EQ(after.at("Alarms"), 2);
    // InfoLevel rows were made for routes and points only, so the second plant's single row is the
    // one of its point.
    EXPECT_EQ(after.at("InfoLevel"), 1);
    EXPECT_EQ(after.at("Attributes"), before.at("Attributes"));

    // Nothing selected is not an error.
    EXPECT_EQ(DeleteWhere(ctx_, "Factory", {{"ID", f}}), 0);
    EXPECT_EQ(DeleteWhere(ctx_, "PictureLinks", {{"PID", std::int64_t{12345}}, {"PTYPE", std::int64_t{0}}}),
              0);
}

TEST_F(DatabaseTest, SetWiseCascadeDeletesWhatTheRowByRowOneDoes) {
    // A mixed tree: empty and full branches, two plants; IDs repeat across levels, so a
    // dependent row keyed by the wrong level would show up.
    std::int64_t plant = 0, shop = 0, route = 0;
    {
        WriteTransaction setup(ctx_);
        for (const char* name : {"Kept", "Gone"}) {
            // Reassigned on every turn, so after the loops plant is "Gone", shop its second shop
            // and route that shop's second route. The cases below delete around these last nodes
            // while "Kept" has to stay.
            plant = Node(0, 0, name);
            Dependents(0, plant);
            for (int w = 0; w < 2; ++w) {
                shop = Node(1, plant, "S");
                Dependents(1, shop);
                // The bounds make uneven branches. The first shop has one route without points.
                // The second has two: one with a single point that has no measurements, and one
                // with two points, of which the second has two measurements. Each plant thus has 2
                // shops, 3 routes, 3 points and 2 measurements.
                for (int r = 0; r < 1 + w; ++r) {
                    route = Node(2, shop, "R");
                    Dependents(2, route);
                    for (int p = 0; p < r + w; ++p) {
                        const auto point = Node(3, route, "P");
                        Dependents(3, point);
                        for (int m = 0; m < 2 * p; ++m) Dependents(4, Node(4, point, "M"));
                    }
                }
            }
        }
        setup.Commit();
    }
    // Closed before copying, so base.db is a complete database that no connection is still
    // changing.
    ctx_.CloseAll();
    const fs::path base = root_ / "base.db";
    fs::copy_file(File(), base);

    auto dump = [](const fs::path& file) {
        RawDb raw(file);
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        for (auto t : CurrentTableNames()) {
            auto rows = raw.Query("SELECT * FROM " + std::string(t));
            // The two kinds of cascade need not leave rows in the same physical order, so rows are
            // sorted before they are compared. Only the contents count.
            std::sort(rows.begin(), rows.end());
            out[std::string(t)] = rows;
        }
        return out;
    };
    const auto before = dump(base);
    // The deletes start at each level of the tree in turn. The Measurements case selects by TYPE
    // and so reaches into both plants, and the last case matches nothing.
    const struct {
        const char* table;
        Row where;
    } cases[] = {
        {"Factory", {{"ID", plant}}},
        {"Workshop", {{"PID", plant}}},
        {"Routes", {{"PID", shop}}},
        {"Location", {{"PID", route}}},
        {"Measurements", {{"TYPE", std::int64_t{1}}}},
        {"Routes", {{"ID", std::int64_t{987654}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::map<std::string, std::vector<std::vector<std::string>>> results[2];
        int deleted[2] = {-1, -1};
        // Both modes start from a fresh copy of the same base file, so the second one never sees
        // what the first one deleted.
        for (int mode = 0; mode < 2; ++mode) {
            const fs::path folder = root_ / ("case" + std::to_string(mode));
            fs::remove_all(folder);
            fs::create_directories(folder);
            fs::copy_file(base, folder / kDatabaseFileName);
            TdmData ctx("Session_9", "CASE");
            ctx.SetFolder(folder);
            const auto cascade = mode == 0 ? TdmData::Cascade::SetWise : TdmData::Cascade::RowByRow;
            deleted[mode] = DeleteWhere(ctx, c.table, c.where, cascade);
            EXPECT_FALSE(RawSql(ctx).InTransaction());
            ctx.CloseAll();
            results[mode] = dump(folder / kDatabaseFileName);
        }
        EXPECT_EQ(deleted[0], deleted[1]);
        EXPECT_EQ(results[0], results[1]);
        // Without this check, two cascades that both did nothing would count as equal. The case
        // that matches no row is left out, since there the contents should stay as they were.
        if (c.where[0].value != Value{std::int64_t{987654}}) {
            EXPECT_NE(results[0], before);
        }
    }
}

TEST_F(DatabaseTest, MasksAndPicturesCascadeToTheirLinks) {
    const auto p = Node(3, Node(2, Node(1, Node(0, 0, "F"), "W"), "R"), "P");
    // SaveMask both stores the mask and links it to the point, so MaskLinks holds a row to lose.
    // Type 1 takes 8 bytes a line, hence 16 for two lines.
    const auto mask = SaveMask(ctx_, Blob(16, 1), {.pointId = p, .type = 1, .lines = 2});
    const auto pic = InsertRow(ctx_, "Pictures", {{"DATA", Blob{1}}});
    InsertRow(ctx_, "PictureLinks", {{"SX", std::int64_t{0}},
                                    {"SY", std::int64_t{0}},
                                    {"EX", std::int64_t{1}},
                                    {"EY", std::int64_t{1}},
                                    {"PID", p},
                                    {"PTYPE", std::int64_t{3}},
                                    {"ID", pic}});
    EXPECT_EQ(DeleteWhere(ctx_, "Masks", {{"ID", mask}}), 1);
    EXPECT_EQ(DeleteWhere(ctx_, "Pictures", {{"ID", pic}}), 1);
    EXPECT_EQ(Counts()["MaskLinks"], 0);
    EXPECT_EQ(Counts()["PictureLinks"], 0);
}

TEST_F(DatabaseTest, FailureInTheMiddleOfACascadeChangesNothing) {
    WriteTransaction setup(ctx_);
    const auto f = Node(0, 0, "Plant");
    const auto ws = Node(1, f, "Shop");
    const auto p = Node(3, Node(2, ws, "Route"), "Point");
    const auto m = Node(4, p, "Meas");
    Dependents(0, f);
    Dependents(1, ws);
    Dependents(3, p);
    Dependents(4, m);
    setup.Commit();
    const auto before = Counts();
    {
        // The measurement's marker cannot be deleted: the cascade fails deep down.
        RawDb raw(File());
        // The trigger is stored in the database, so it also fires for deletes made through ctx_.
        // It stops only the marker of the measurement, level 4. The markers of the plant, shop and
        // point can still be deleted, which leaves real work to be undone.
        raw.Exec(
            "CREATE TRIGGER stuck BEFORE DELETE ON Alarms WHEN old.PTYPE = 4 BEGIN SELECT RAISE(ABORT, "
            "'stuck'); END");
    }
    EXPECT_THROW(DeleteWhere(ctx_, "Factory", {{"ID", f}}), DbError);
    EXPECT_EQ(Counts(), before);
    // The failed cascade must also end its transaction. Left open, it would keep the write lock
    // and make later writes part of an abandoned change.
    EXPECT_FALSE(RawSql(ctx_).InTransaction());
    // The failure went to the log with the engine's codes.
    std::ifstream log(root_ / "Velmorix.log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("stuck"), std::string::npos);
}

TEST_F(DatabaseTest, MaskBodiesHaveTheSizeOfTheirTypeAndLines) {
    const auto p = Node(3, Node(2, Node(1, Node(0, 0, "F"), "W"), "R"), "P");
    struct Case {
        int type;
        std::int64_t lines;
        std::int64_t bytes;
    };
    // Type 1 needs 8 bytes a line, so 400 lines make 3200. The sizes used here for type 2 are 84,
    // 144 and 204 bytes for one, two and three lines, that is 24 bytes plus 60 a line.
    for (const Case c : {Case{2, 3, 204}, Case{1, 400, 3200}}) {
        const Blob data(static_cast<std::size_t>(c.bytes) + 10, 7);  // longer input is cut to the body
        const auto id = SaveMask(ctx_, data, {.pointId = p, .type = c.type, .lines = c.lines, .date = 45000});
        ASSERT_NE(id, 0);
        RawDb raw(File());
        EXPECT_EQ(raw.Int("SELECT length(Data) FROM Masks WHERE ID=" + std::to_string(id)), c.bytes);
        EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM MaskLinks WHERE PID=" + std::to_string(p) +
                          " AND MID=" + std::to_string(id)),
                  1);
        const auto body = LoadMask(ctx_, id);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(body->lines, c.lines);
        EXPECT_EQ(static_cast<std::int64_t>(body->data.size()), c.bytes);
    }
    // Input that is too long is cut, but input that is too short is an error: 400 lines of type 1
    // need 3200 bytes and only 100 are given.
    EXPECT_THROW(SaveMask(ctx_, Blob(100, 1), {.pointId = p, .type = 1, .lines = 400}), vmx::Error);
    // A missing point or an unknown mask ID is not treated as an exception. The call returns 0,
    // which callers have to check for.
    EXPECT_EQ(SaveMask(ctx_, Blob(8, 1), {.pointId = 0, .type = 1, .lines = 1}), 0);
    EXPECT_EQ(SaveMask(ctx_, Blob(8, 1), {.pointId = p, .maskId = 9999, .type = 1, .lines = 1}), 0);
    EXPECT_FALSE(LoadMask(ctx_, 9999).has_value());

    // Rewriting the body of an existing mask.
    const auto id = SaveMask(ctx_, Blob(84, 1), {.pointId = p, .type = 2, .lines = 1});
    // The body grows from 84 to 144 bytes as the mask goes from one line to two. Reading it back
    // shows that the new bytes replaced the old ones instead of being cut to the former length.
    EXPECT_TRUE(SaveMaskData(ctx_, id, Blob(144, 2), 2, 2));
    EXPECT_EQ(LoadMask(ctx_, id)->data, Blob(144, 2));
    EXPECT_FALSE(SaveMaskData(ctx_, 9999, Blob(144, 2), 2, 2));
    EXPECT_FALSE(SaveMaskData(ctx_, id, Blob(144, 2), 2, 0));
}

TEST_F(DatabaseTest, MaskLookup) {
    const auto r = Node(2, Node(1, Node(0, 0, "F"), "W"), "R");
    const auto p = Node(3, r, "P");
    const auto other = Node(3, r, "Q");
    // Inserts into Masks directly, so no link to a point is made and each test step controls the
    // links itself. The 8-byte body does not match the line count; the lookup works on the other
    // columns.
    auto mask = [&](int type, std::int64_t lines, int dataType, int sub, std::int64_t minF,
                    std::int64_t maxF) {
        return InsertRow(ctx_, "Masks", {{"Type", std::int64_t{type}},
                                        {"LinesCount", lines},
                                        {"DataType", std::int64_t{dataType}},
                                        {"DataSubType", std::int64_t{sub}},
                                        {"MinFrq", minF},
                                        {"MaxFrq", maxF},
                                        {"Data", Blob(8, 0)}});
    };
    // Masks a and elsewhere have the same properties and differ only in the point they are linked
    // to. Returning elsewhere for point p would mean that the links were ignored.
    const auto a = mask(1, 400, 5, 2, 0, 1000);
    const auto b = mask(1, 400, 5, 3, 0, 1000);
    const auto linear = mask(2, 10, 0, 0, 0, 0);
    const auto elsewhere = mask(1, 400, 5, 2, 0, 1000);
    // Linked in reverse: the link order is (PID, MID), not the order of linking.
    LinkMask(ctx_, p, 0, b);
    LinkMask(ctx_, p, 0, a);
    LinkMask(ctx_, p, 0, linear);
    LinkMask(ctx_, other, 0, elsewhere);

    MaskQuery q{.pointId = p,
                .maskType = 1,
                .subKind = MaskQuery::kAnySubKind,
                .minLines = 100,
                .maxLines = 800,
                .dataType = 5,
                .minFrq = 0,
                .maxFrq = 1000};
    // Both a and b fit the query. The lower mask ID wins, so a is found although b was linked
    // first.
    EXPECT_EQ(FindMask(ctx_, q), a);
    q.subKind = 3;
    EXPECT_EQ(FindMask(ctx_, q), b);
    q.subKind = 9;
    EXPECT_EQ(FindMask(ctx_, q), 0);
    q.subKind = MaskQuery::kAnySubKind;
    q.maxFrq = 2000;
    EXPECT_EQ(FindMask(ctx_, q), 0);
    q.maxFrq = 1000;
    // The masks have 400 lines, so an upper limit of 399 just excludes them. The linear query
    // further down uses 10 for both limits and still finds its mask, which shows that the limits
    // themselves are included.
    q.maxLines = 399;
    EXPECT_EQ(FindMask(ctx_, q), 0);
    // A linear mask ignores kind and frequencies.
    EXPECT_EQ(FindMask(ctx_, 
                  {.pointId = p, .maskType = 2, .minLines = 10, .maxLines = 10, .dataType = 77, .maxFrq = 5}),
              linear);
    EXPECT_EQ(FindMask(ctx_, {.pointId = 424242, .maskType = 2, .minLines = 10, .maxLines = 10}), 0);

    // Relinking: rewrite, unlink, append.
    LinkMask(ctx_, p, a, elsewhere);
    q.subKind = MaskQuery::kAnySubKind;
    q.maxLines = 800;
    // Point p is now linked to b, linear and elsewhere. Both b and elsewhere fit, and b has the
    // lower ID. Once b is unlinked, elsewhere is the only one left that fits.
    EXPECT_EQ(FindMask(ctx_, q), b);
    LinkMask(ctx_, p, b, 0);
    EXPECT_EQ(FindMask(ctx_, q), elsewhere);
    EXPECT_EQ(CountWhere(ctx_, "MaskLinks", {{"PID", p}}), 2);
}

TEST_F(DatabaseTest, FiltersTachoAndOpenState) {
    const auto f = Node(0, 0, "F");
    const auto w1 = Node(1, f, "W1");
    const auto w2 = Node(1, f, "W2");
    const auto w3 = Node(1, f, "W3");
    std::array<std::vector<std::int64_t>, kLevelCount> lists;
    // Unsorted and with a duplicate on purpose: the filter has to work as a set, so each shop
    // comes back once.
    lists[1] = {w3, w1, w3};
    ctx_.SetLevelFilters(lists);
    // A level without a list is not filtered at all, so even an ID that does not exist passes.
    EXPECT_FALSE(ctx_.HasLevelFilter(0));
    EXPECT_TRUE(ctx_.PassesLevelFilter(0, 12345));
    EXPECT_TRUE(ctx_.PassesLevelFilter(1, w1));
    EXPECT_FALSE(ctx_.PassesLevelFilter(1, w2));
    // The filter is also available as an SQL condition with its values apart. SQLite numbers
    // parameters from 1, hence the i + 1 when they are bound.
    const auto clause = RowAccess::LevelFilterClause(ctx_, 1, "ID");
    Statement st(RawSql(ctx_), "SELECT ID FROM Workshop WHERE " + clause.sql + " ORDER BY ID");
    for (std::size_t i = 0; i < clause.params.size(); ++i)
        st.BindInt(static_cast<int>(i + 1), clause.params[i]);
    std::vector<std::int64_t> seen;
    while (st.Step()) seen.push_back(st.GetInt(0));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{w1, w3}));
    ctx_.SetLevelFilters({});
    EXPECT_TRUE(ctx_.PassesLevelFilter(1, w2));

    const auto p = Node(3, Node(2, w1, "R"), "P");
    EXPECT_TRUE(SetPointTacho(ctx_, p, 1480.5));
    EXPECT_EQ(GetPointTacho(ctx_, p), 1480.5);
    // An unknown point gives false on writing and an empty optional on reading, so it can be told
    // apart from a stored speed.
    EXPECT_FALSE(SetPointTacho(ctx_, 99999, 1.0));
    EXPECT_FALSE(GetPointTacho(ctx_, 99999).has_value());

    EXPECT_TRUE(ctx_.AllTablesOpen());
    ctx_.CloseAll();
    EXPECT_FALSE(ctx_.AllTablesOpen());
    ctx_.ReopenAll();
    EXPECT_TRUE(ctx_.AllTablesOpen());
    // Drops the table behind the storage layer's back. ReopenAll does not throw for it;
    // AllTablesOpen is what reveals the gap.
    RawSql(ctx_).Exec("DROP TABLE ReportsData");
    ctx_.ReopenAll();
    EXPECT_FALSE(ctx_.AllTablesOpen());
    // OpenTableChecked returns 0 for a table that opened and 1 for one that could not be opened.
    // The damage test below also meets 2, for a damaged table.
    EXPECT_EQ(ctx_.OpenTableChecked("ReportsData", true, false, false), 1);
    EXPECT_EQ(ctx_.OpenTableChecked("Masks", true, false, false), 0);

    // The folder does not exist. SetFolder itself does not fail, but nothing is connected
    // afterwards: raw access throws, while OpenTableChecked still answers with its code 1.
    ctx_.SetFolder(root_ / "Nowhere");
    EXPECT_FALSE(ctx_.Connected());
    EXPECT_THROW(RawSql(ctx_), vmx::Error);
    EXPECT_EQ(ctx_.OpenTableChecked("Masks", true, false, false), 1);
}

TEST_F(DatabaseTest, ReadOnlyFileIsFlagged) {
    EXPECT_FALSE(ctx_.ReadOnly());
    // Whether the file can be written is found out when it is opened, so it has to be closed and
    // opened again for the flag to change.
    ctx_.CloseAll();
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedPrompter never(vmx::app::Button::No);
    ctx_.OpenAllTables(never);
    EXPECT_TRUE(ctx_.AllTablesOpen());
    EXPECT_TRUE(ctx_.ReadOnly());
    // The row is complete, so the field checks have nothing to object to and the refusal comes
    // from the database itself.
    EXPECT_THROW(InsertRow(ctx_, "Factory", {{"NAME", std::string("x")}}), DbError);
}

// Overwrites one leaf page in the middle of a table with noise.
void DamageTable(const fs::path& file, const std::string& table) {
    std::int64_t root = 0;
    {
        RawDb raw(file);
        root = raw.Int("SELECT rootpage FROM sqlite_master WHERE name='" + table + "'");
    }
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // SQLite stores numbers high byte first, and the page size is in bytes 16 and 17 of the file:
    // 0x10 and 0x00 give 4096.
    const std::size_t pageSize = (bytes[16] << 8) | bytes[17];
    const std::size_t rootOffset = static_cast<std::size_t>(root - 1) * pageSize;
    // Only a table that has outgrown one page has an interior root. A table with too few rows
    // would have its rows on the root itself, and there would be no middle leaf to damage.
    ASSERT_EQ(bytes[rootOffset], 0x05) << "root should be an interior page";
    const std::size_t cells = (bytes[rootOffset + 3] << 8) | bytes[rootOffset + 4];
    ASSERT_GE(cells, 4u);
    // The header of an interior page is 12 bytes long and is followed by two-byte cell offsets in
    // key order. With 8 cells, cells / 2 picks the fifth, so readable rows remain on both sides of
    // the damage.
    const std::size_t ptr = rootOffset + 12 + 2 * (cells / 2);
    const std::size_t cell = rootOffset + ((bytes[ptr] << 8) | bytes[ptr + 1]);
    // A cell of an interior table page starts with the number of its child page in four bytes.
    const std::size_t child =
        (std::size_t{bytes[cell]} << 24) | (bytes[cell + 1] << 16) | (bytes[cell + 2] << 8) | bytes[cell + 3];
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (std::size_t i = 0; i < pageSize; ++i)
        bytes[(child - 1) * pageSize + i] = static_cast<unsigned char>(gen());
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a database file and the file offsets of the cells of the leaf page that is the
// root of table or index `name` (0x0D: a page of rows, 0x0A: of index entries).
struct LeafPage {
    std::vector<unsigned char> bytes;
    // Offsets from the start of the file, in the order of the page's cell pointers, which is key
    // order. The last one therefore belongs to the highest key.
    std::vector<std::size_t> cells;
};
// Leaves the list of cells empty when the page is not of the expected kind. The function returns a
// value, so it cannot use ASSERT and reports with EXPECT before returning early.
LeafPage ReadLeafPage(const fs::path& file, const std::string& name, unsigned char kind) {
    const auto root = static_cast<std::size_t>(RawDb(file).Int("SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'"));
    std::ifstream f(file, std::ios::binary);
    LeafPage page{{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()}, {}};
    const auto& b = page.bytes;
    const std::size_t pageSize = (b[16] << 8) | b[17];
    const std::size_t base = (root - 1) * pageSize;
    EXPECT_EQ(b[base], kind) << name << " should fit in one leaf page";
    if (b[base] != kind) return page;
    const std::size_t cells = (b[base + 3] << 8) | b[base + 4];
    // The header of a leaf page is 8 bytes long, and the cell offsets after it count from the
    // start of the page. On page 3 of 4096-byte pages, an offset of 4080 becomes file position
    // 8192 + 4080 = 12272.
    for (std::size_t i = 0; i < cells; ++i) page.cells.push_back(base + ((b[base + 8 + 2 * i] << 8) | b[base + 9 + 2 * i]));
    return page;
}
void WriteByte(const fs::path& file, std::size_t offset, unsigned char value) {
    // Opening for both reading and writing keeps the contents. Opening for writing alone would
    // empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(value));
}

TEST_F(DatabaseTest, DamagedTableIsReportedAndRepairKeepsReadableRows) {
    const auto r = Node(2, Node(1, Node(0, 0, "F"), "W"), "R");
    std::map<std::int64_t, std::string> original;
    {
        WriteTransaction tx(ctx_);
        for (int i = 0; i < 400; ++i) {
            // Each remark carries its own number, so a rescued row can be checked against the ID
            // it was stored under. The padding adds up to 80,000 bytes over 400 rows, which
            // spreads the table over enough pages for DamageTable.
            const std::string remark = "point " + std::to_string(i) + std::string(200, 'r');
            const auto id = InsertRow(ctx_, 
                "Location", {{"PID", r}, {"NAME", "P" + std::to_string(i)}, {"REMARK", remark}});
            original[id] = remark;
        }
        tx.Commit();
    }
    // Work on a damaged copy; the original stays as it was.
    const fs::path copy = root_ / "Copy";
    fs::create_directories(copy);
    // ctx_ is still open, so the copy also carries the in-use mark, user_version 1. Opening it is
    // therefore treated as following an unclean close, and the whole file is checked.
    fs::copy_file(File(), copy / kDatabaseFileName);
    DamageTable(copy / kDatabaseFileName, "Location");

    TdmData damaged("Session_3", "VELMRX_ANOTHER");
    damaged.SetFolder(copy);
    EXPECT_EQ(damaged.OpenTableChecked("Location", true, false, false), 2);
    EXPECT_FALSE(damaged.LastOpenError().empty());
    // The damage is attributed to the table it is in: Workshop, in the same file, still opens.
    EXPECT_EQ(damaged.OpenTableChecked("Workshop", true, false, false), 0);

    // Refusing the repair cancels silently; accepting it opens every table.
    ScriptedPrompter no(vmx::app::Button::No);
    EXPECT_THROW(damaged.OpenAllTables(no), vmx::SilentCancel);
    ASSERT_EQ(no.keys, std::vector<std::string>{"strDbAskRepair"});
    EXPECT_EQ(no.asked[0].rfind("Error while opening table 'Location'!\r\n", 0), 0u) << no.asked[0];
    EXPECT_NE(no.asked[0].find("Do you want to repair it and to try open again?"), std::string::npos);

    ScriptedPrompter yes(vmx::app::Button::No);
    // Only the repair question gets a Yes. Anything else the program asks falls back to No.
    yes.answers["strDbAskRepair"] = vmx::app::Button::Yes;
    damaged.OpenAllTables(yes);
    // The rebuild says what it kept and lost.
    ASSERT_EQ(yes.keys, (std::vector<std::string>{"strDbAskRepair", "strDbRepairDone"}));
    EXPECT_NE(yes.asked[1].find((copy / "Velmorix.db.damaged").string()), std::string::npos) << yes.asked[1];
    EXPECT_NE(yes.asked[1].find("\r\nLocation: "), std::string::npos) << yes.asked[1];
    EXPECT_TRUE(damaged.AllTablesOpen());
    EXPECT_EQ(damaged.OpenTableChecked("Location", true, false, false), 0);

    const auto rows = SelectWhere(damaged, "Location", {});
    // One leaf page was overwritten, so some rows must be lost, but most have to survive.
    EXPECT_GT(rows.size(), 300u);
    EXPECT_LT(rows.size(), 400u);
    for (const auto& row : rows) {
        const auto id = std::get<std::int64_t>(*FindValue(row, "ID"));
        EXPECT_EQ(std::get<std::string>(*FindValue(row, "REMARK")), original.at(id));
    }
    // The other tables came through whole, and IDs continue after the highest ever given.
    EXPECT_EQ(CountWhere(damaged, "Routes", {}), 1);
    // The highest ID ever given must survive the rebuild even if its row did not. Otherwise a new
    // point could take over an ID that other rows still refer to.
    EXPECT_GT(InsertRow(damaged, "Location", {{"PID", r}, {"NAME", std::string("new")}}),
              original.rbegin()->first);
    RawDb raw(copy / kDatabaseFileName);
    EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(fs::exists(copy / "Velmorix.db.damaged"));
    EXPECT_EQ(damaged.DamagedCopy(), copy / "Velmorix.db.damaged");
    // Counts reads the database in the test's own folder, which shows that the repair of the copy
    // left it alone.
    EXPECT_EQ(Counts()["Location"], 400);

    // Whatever is under the copy's name already (a folder here) is left alone: the copy takes
    // the next number.
    const fs::path blocked = root_ / "Blocked";
    fs::create_directories(blocked / "Velmorix.db.damaged");
    fs::copy_file(File(), blocked / kDatabaseFileName);
    DamageTable(blocked / kDatabaseFileName, "Location");
    TdmData unkept("Session_3", "VELMRX_ANOTHER");
    unkept.SetFolder(blocked);
    ScriptedPrompter again(vmx::app::Button::No);
    again.answers["strDbAskRepair"] = vmx::app::Button::Yes;
    // Whether the rebuild succeeds is not the question in this part, so an error is accepted. What
    // counts is the name chosen for the damaged copy.
    try {
        unkept.OpenAllTables(again);
    } catch (const vmx::Error&) {
    }
    EXPECT_FALSE(again.keys.empty());
    EXPECT_EQ(unkept.DamagedCopy(), blocked / "Velmorix.db.damaged1");
    EXPECT_TRUE(fs::is_directory(blocked / "Velmorix.db.damaged"));
}

// Damage confined to an index (an entry that no longer matches its row) is mended in place:
// nothing is salvaged and no damaged copy is left beside the file.
TEST_F(DatabaseTest, DamagedIndexIsMendedInPlace) {
    const auto r = Node(2, Node(1, Node(0, 0, "F"), "W"), "R");
    for (int i = 0; i < 5; ++i) Node(3, r, "P" + std::to_string(i));
    ctx_.CloseAll();
    RawDb(File()).Exec("PRAGMA user_version = 1");  // as after a session that never closed: the open checks in full
    // The last entry (PID, ID, rowid) gets a higher ID: still in order, but its row's entry is gone.
    const LeafPage page = ReadLeafPage(File(), "Location_PID_ID", 0x0A);
    ASSERT_FALSE(page.cells.empty());
    // An index entry starts with its payload size, followed by a record: the header size, one type
    // code a column, then the values. Type 1 is a one-byte integer, while 8 and 9 stand for the
    // values 0 and 1 and take no bytes.
    const std::size_t header = page.cells.back() + 1;  // after the one-byte payload size
    const int pidType = page.bytes[header + 1];
    ASSERT_TRUE(pidType == 1 || pidType == 8 || pidType == 9) << "a PID of one byte or none";
    ASSERT_EQ(page.bytes[header + 2], 1) << "an ID of one byte";
    // Skips the record header and then the PID, if that takes a byte. With a header of 4 bytes,
    // the ID is at header + 4 for a PID of type 9 and at header + 5 for type 1.
    const std::size_t id = header + page.bytes[header] + (pidType == 1 ? 1 : 0);
    WriteByte(File(), id, static_cast<unsigned char>(page.bytes[id] + 1));
    ASSERT_NE(RawDb(File()).One("PRAGMA integrity_check"), "ok");
    ScriptedPrompter yes(vmx::app::Button::No);
    yes.answers["strDbAskRepair"] = vmx::app::Button::Yes;
    ctx_.OpenAllTables(yes);
    // The repair question is the only one recorded. The strDbRepairDone message, which reports
    // what a rebuild kept and lost, does not appear.
    EXPECT_EQ(yes.keys, std::vector<std::string>{"strDbAskRepair"});
    ASSERT_TRUE(ctx_.AllTablesOpen());
    EXPECT_EQ(RawDb(File()).One("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(CountWhere(ctx_, "Location", {{"PID", r}}), 5);
    EXPECT_FALSE(ctx_.DamagedCopy().has_value());
    EXPECT_FALSE(fs::exists(folder_ / "Velmorix.db.damaged"));
}

// A repair that never succeeds is not asked about forever: ten repairs, and the eleventh Yes
// gives up with the reason.
TEST_F(DatabaseTest, RepairThatKeepsFailingIsGivenUp) {
    RawSql(ctx_).Exec("DROP TABLE ReportsData");
    ctx_.CloseAll();
    // Answers Yes to everything, so only the program's own limit can end the loop. A missing limit
    // would show up as a test that never finishes.
    ScriptedPrompter yes(vmx::app::Button::Yes);
    try {
        ctx_.OpenAllTables(yes);
        ADD_FAILURE() << "a table that cannot be repaired opened";
    } catch (const vmx::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error while opening table 'ReportsData'!", 0), 0u) << e.what();
    }
    EXPECT_EQ(yes.keys, std::vector<std::string>(11, "strDbAskRepair"));
}

TEST_F(DatabaseTest, RepairKeepsARowWhoseKeyRepeatsAnother) {
    // One flipped bit turns the key of the third plant (3) into the second's (2): the table reads
    // out of order, and a copy by key would clash.
    for (const char* name : {"A", "B", "C"}) Node(0, 0, name);
    ctx_.CloseAll();
    RawDb(File()).Exec("PRAGMA user_version = 1");  // as after a session that never closed: the open checks in full
    // Three short rows fit on the root page itself, so their cells can be found without going
    // through child pages.
    const LeafPage page = ReadLeafPage(File(), "Factory", 0x0D);
    bool flipped = false;
    for (std::size_t cell : page.cells) {
        while (page.bytes[cell] & 0x80) ++cell;  // the payload size
        if (page.bytes[cell + 1] != 3) continue;
        WriteByte(File(), cell + 1, 2);
        flipped = true;
        break;
    }
    ASSERT_TRUE(flipped);
    ScriptedPrompter yes(vmx::app::Button::No);
    yes.answers["strDbAskRepair"] = vmx::app::Button::Yes;
    ctx_.OpenAllTables(yes);
    EXPECT_EQ(yes.keys, (std::vector<std::string>{"strDbAskRepair", "strDbRepairDone"}));
    ASSERT_TRUE(ctx_.AllTablesOpen());
    std::set<std::int64_t> ids;
    std::vector<std::string> names;
    for (const auto& row : SelectWhere(ctx_, "Factory", {})) {
        ids.insert(std::get<std::int64_t>(*FindValue(row, "ID")));
        names.push_back(std::get<std::string>(*FindValue(row, "NAME")));
    }
    std::sort(names.begin(), names.end());
    // All three names survive and there are three different IDs, so the row with the clashing key
    // was given another ID instead of being dropped or replacing its neighbour.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(RawDb(File()).One("PRAGMA integrity_check"), "ok");
}

// Opening reads the whole file only after a session that did not close the database: damage
// from outside a cleanly closed one is left to the full check, asked for or in the background.
TEST_F(DatabaseTest, FullCheckOnOpenAfterAnUncleanClose) {
    const auto r = Node(2, Node(1, Node(0, 0, "F"), "W"), "R");
    {
        WriteTransaction tx(ctx_);
        RawSql(ctx_).Exec("INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 4)");
        for (int i = 0; i < 400; ++i)
            InsertRow(ctx_, "Location", {{"PID", r}, {"NAME", "P" + std::to_string(i)}, {"REMARK", std::string(200, 'r')}});
        tx.Commit();
    }
    ctx_.CloseAll();
    // user_version serves as the in-use mark: 1 while a session has the database open, and back to
    // 0 when it closes properly.
    EXPECT_EQ(RawDb(File()).Int("PRAGMA user_version"), 0);
    ScriptedPrompter never(vmx::app::Button::No);
    ctx_.OpenAllTables(never);
    EXPECT_FALSE(ctx_.LastOpenCheckedFully());
    EXPECT_EQ(RawDb(File()).Int("PRAGMA user_version"), 1) << "marked in use while open";
    ctx_.CloseAll();

    // The file was closed properly, so its mark is 0 and the open that follows accepts it without
    // asking anything. Only the explicit check finds the damage.
    DamageTable(File(), "Location");
    ctx_.OpenAllTables(never);
    EXPECT_TRUE(never.keys.empty());
    EXPECT_TRUE(ctx_.AllTablesOpen());
    EXPECT_FALSE(ctx_.LastOpenCheckedFully());
    const auto damage = ctx_.CheckAllTables();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].table, "Location");
    EXPECT_FALSE(damage[0].report.empty());

    // In the background, while this program writes.
    std::promise<std::vector<TableDamage>> found;
    {
        BackgroundCheck check(File(), [&](std::vector<TableDamage> d) { found.set_value(std::move(d)); });
        for (int i = 0; i < 20; ++i) Node(0, 0, "Written while the check runs");
        auto reported = found.get_future();
        // The time limit turns a check that never reports into a failed test instead of one that
        // hangs.
        ASSERT_EQ(reported.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const auto d = reported.get();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].table, "Location");
    }
    // Closed before fork, as an SQLite connection must not be carried over into a child process.
    ctx_.CloseAll();

    // A session that ends without closing the database: the next open checks everything and
    // asks about the damage at once.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TdmData crashing("Session_3", "VELMRX_ANOTHER");
        crashing.SetFolder(folder_);
        ScriptedPrompter yes(vmx::app::Button::Yes);
        // The last close was clean, so the damage is not looked for and the child opens the
        // database without being asked. It thereby sets the in-use mark.
        crashing.OpenAllTables(yes);
        ::_exit(crashing.AllTablesOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RawDb(File()).Int("PRAGMA user_version"), 1);
    EXPECT_THROW(ctx_.OpenAllTables(never), vmx::SilentCancel);
    // The same damage as before is found this time, because the mark left by the child makes the
    // open check everything.
    EXPECT_TRUE(ctx_.LastOpenCheckedFully());
    // This prompter has been used for each open in this test, so a single key also shows that the
    // earlier ones asked nothing.
    EXPECT_EQ(never.keys, std::vector<std::string>{"strDbAskRepair"});
    ASSERT_FALSE(never.asked.empty());
    EXPECT_EQ(never.asked[0].rfind("Error while opening table 'Location'!\r\n", 0), 0u) << never.asked[0];
}

// A table locked by another program while it is checked is not damage: the full check stops
// with the engine's "busy", and the background check waits for the lock to go.
TEST_F(DatabaseTest, ALockOfAnotherProgramIsNotDamage) {
    Node(0, 0, "F");
    ctx_.CloseAll();
    RawDb other(File());
    {
        SqliteDb db(File(), OpenMode::ReadOnly);
        // A short wait of 50 milliseconds makes the busy error come quickly instead of holding up
        // the test.
        sqlite3_busy_timeout(db.Handle(), 50);
        const std::vector<std::string_view> tables{"Factory", "Workshop"};
        bool locked = false;
        // Taken before the first table is read.
        const std::function<bool()> lockFirst = [&] {
            // Guarded so that the lock is taken once even if the callback runs again; a second
            // BEGIN inside a transaction is an error. Returning false lets the check go on.
            if (!locked) other.Exec("BEGIN EXCLUSIVE");
            locked = true;
            return false;
        };
        try {
            const auto damage = CheckTables(db, tables, lockFirst);
            ADD_FAILURE() << "checked under a lock; reported damaged: " << (damage ? damage->size() : 0);
        } catch (const DbError& e) {
            // The check must stop with an error here. An empty result would claim that tables it
            // never read are in order, and a list of damage would lead to a needless repair.
            EXPECT_EQ(e.PrimaryCode(), SQLITE_BUSY);
        }
        ASSERT_TRUE(locked);
    }

    // The lock is held when the background check starts, for longer than a writer of this
    // program waits for one.
    std::promise<std::vector<TableDamage>> found;
    BackgroundCheck check(File(), [&](std::vector<TableDamage> d) { found.set_value(std::move(d)); });
    // The exclusive lock taken above is still held. The check has to outlast these 2.5 seconds
    // without reporting, then finish once the lock is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    other.Exec("COMMIT");
    auto reported = found.get_future();
    ASSERT_EQ(reported.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(reported.get().empty());
}

// Works on the connection, transaction and statement classes directly, without the fixture, and so
// makes its own folder and log.
TEST(SqliteDb, ErrorsCarryTheEngineCodes) {
    char pattern[] = "/tmp/vmx_db_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    vmx::app::SetLogFile(dir / "Velmorix.log");
    {
        SqliteDb db(dir / "x.db", OpenMode::Create);
        CreateTable(db, "DeletedNodes");
        db.Exec("INSERT INTO DeletedNodes (ID, TYPE) VALUES (1, 2)");
        try {
            db.Exec("INSERT INTO DeletedNodes (ID, TYPE) VALUES (1, 2)");
            FAIL() << "duplicate mark accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.PrimaryCode(), SQLITE_CONSTRAINT);
            // The extended code says which kind of constraint failed. Its low byte is the primary
            // code: 2067 for UNIQUE is 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
            EXPECT_EQ(e.ExtendedCode(), SQLITE_CONSTRAINT_UNIQUE);
        }
        // A nested transaction that fails undoes only its own part.
        Transaction outer(db);
        db.Exec("INSERT INTO DeletedNodes (ID, TYPE) VALUES (2, 2)");
        {
            // Leaves its block without a commit, so the row (3, 2) is undone. The outer
            // transaction keeps (2, 2), which together with the first row makes the count of 2.
            Transaction inner(db);
            EXPECT_TRUE(inner.Nested());
            db.Exec("INSERT INTO DeletedNodes (ID, TYPE) VALUES (3, 2)");
        }
        outer.Commit();
        Statement st(db, "SELECT COUNT(*) FROM DeletedNodes");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetInt(0), 2);
    }
    // ReadWrite opens existing files only. A mistyped path must fail rather than produce a new
    // empty database.
    EXPECT_THROW(SqliteDb(dir / "missing.db", OpenMode::ReadWrite), DbError);
    std::ifstream log(dir / "Velmorix.log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // The engine's own wording of the duplicate error has to be in the log, although the exception
    // was caught by the test.
    EXPECT_NE(text.find("UNIQUE constraint failed"), std::string::npos) << text;
    fs::remove_all(dir);
}

}  // namespace
