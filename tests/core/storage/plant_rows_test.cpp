/*
 * Exercises the rows of the plant tree, its marks, remarks, attributes, markers and report data
 * against a real SQLite file. The fixture creates the schema through a connection of its own, then
 * opens the session ctx_ on that file; the tests change the tree through the storage functions and
 * look at the result through raw SQL on the same session. Nodes are addressed by level and ID,
 * from 0 for a plant to 4 for a measurement, and an ID is unique only within its level. The remark
 * encoding and collision tests at the end of their groups need no database.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "base/date_time.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/placing_rows.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "support/scripted_prompter.h"
#include "support/raw_sql.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;

// Google Test builds a new fixture object for each test, so every test starts with an empty
// database in a folder of its own, and the first row in each table gets the same ID.
class PlantRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vmx_rows_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        vmx::app::SetLogFile(root_ / "Velmorix.log");
        fs::create_directories(root_ / "Data");
        {
            // The inner scope ends this connection before the session opens the same file.
            SqliteDb db(root_ / "Data" / kDatabaseFileName, OpenMode::Create);
            CreateSchema(db);
        }
        ctx_.SetFolder(root_ / "Data");
        vmx::app::DefaultPrompter never(false);
        ctx_.OpenAllTables(never);
    }
    // The session is closed before its folder goes. The error_code form of remove_all does not
    // throw, so a failed cleanup cannot end the test run.
    void TearDown() override {
        ctx_.CloseAll();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Returns the first column of the first row, so it also serves to read a single value such as
    // ALARM. The result of Step is not looked at, so the query has to yield a row.
    std::int64_t Count(const std::string& sql) {
        Statement st(RawSql(ctx_), sql);
        st.Step();
        return st.GetInt(0);
    }
    // plant / workshop / route / point / n measurements
    std::array<std::int64_t, 4> Chain(const std::string& prefix = "") {
        // The second argument is the level and the last the parent's ID; a plant has no parent and
        // gets 0. Each node has to exist before its child, which needs its ID.
        const auto p = CreateNode(ctx_, 0, prefix + "Plant", 0);
        const auto w = CreateNode(ctx_, 1, "W", p);
        const auto r = CreateNode(ctx_, 2, "R", w);
        const auto pt = CreateNode(ctx_, 3, "P", r);
        return {p, w, r, pt};
    }
    std::int64_t Measurement(std::int64_t point, const std::string& name, int kind = 4) {
        MeasurementRow m;
        m.pointId = point;
        m.name = name;
        m.kind = kind;
        m.creationDate = 38790.5;
        m.header.assign(74, 0);
        m.data = {1, 2, 3};
        return StoreMeasurement(ctx_, m);
    }

    // A bearing measurement whose levels give condition 3, stored with ALARM 1.
    std::int64_t Bearing(std::int64_t point) {
        // The stored alarm differs from the condition on purpose: a display routine that wrote the
        // condition back would turn the 1 into 3, and the tests below look for exactly that.
        MeasurementRow b;
        b.pointId = point;
        b.name = "bearing";
        b.kind = 2;
        b.alarm = 1;
        b.creationDate = 40000;
        b.header.assign(74, 0);
        b.header[4] = 10;  // dBi
        b.header[6] = 55;  // dBm: 45 above dBi -> alarm
        return StoreMeasurement(ctx_, b);
    }

    fs::path root_;
    TdmData ctx_{"Session_1", "VELMRX_DATA"};
};

TEST_F(PlantRowsTest, NamesAreStoredAndFoundLiterally) {
    // Quotes, LIKE wildcards, a backslash, SQL text and multi-byte characters would each go wrong
    // if a name were pasted into a statement or used as a pattern without escaping.
    const std::vector<std::string> names = {"O'Brien \"quoted\"", "100% load", "_x_", "'; DROP TABLE Factory; --",
                                            "SELECT * FROM Routes", "Цех №1", "Pump 🚀 east", "a\\b"};
    std::vector<std::int64_t> ids;
    for (const auto& n : names) ids.push_back(CreateNode(ctx_, 0, n, 0));
    // Wildcard-looking names must not match anything but themselves.
    CreateNode(ctx_, 0, "100x load", 0);
    CreateNode(ctx_, 0, "axb", 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(FindNodeByName(ctx_, 0, names[i], false), ids[i]);
        EXPECT_EQ(ReadNodeRow(ctx_, 0, ids[i])->name, names[i]);
    }
    // The last argument true asks for names that begin with the text. "_" must find "_x_", the
    // third name; as a wildcard it would stand for any one character and fit the very first name
    // too.
    EXPECT_EQ(FindNodeByName(ctx_, 0, "100%", true), ids[1]);
    EXPECT_EQ(FindNodeByName(ctx_, 0, "_", true), ids[2]);
    EXPECT_EQ(FindNodeByName(ctx_, 0, "Цех", true), ids[5]);
    // No stored name begins with a percent sign, so nothing may be found; read as a wildcard it
    // would match every row.
    EXPECT_FALSE(FindNodeByName(ctx_, 0, "%", true));
    EXPECT_FALSE(FindNodeByName(ctx_, 0, "цех №1", false));  // exact case
    // Eight names and the two lookalikes make 10 rows, which also shows that the DROP TABLE text
    // was stored and not executed.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Factory"), static_cast<std::int64_t>(names.size()) + 2);
}

// Two workshops with one name share a plant, and a third with that name sits under another plant.
// The lookup gives the one created first unless the skip list rules it out.
TEST_F(PlantRowsTest, ChildLookupsRespectParentAndSkipList) {
    const auto p = CreateNode(ctx_, 0, "P", 0);
    const auto w1 = CreateNode(ctx_, 1, "Same", p);
    const auto w2 = CreateNode(ctx_, 1, "Same", p);
    const auto other = CreateNode(ctx_, 0, "Q", 0);
    CreateNode(ctx_, 1, "Same", other);
    EXPECT_EQ(FindChildByName(ctx_, 1, p, "Same", false), w1);
    EXPECT_EQ(FindChildByName(ctx_, 1, p, "Sa", true), w1);
    EXPECT_FALSE(FindChildByName(ctx_, 1, p, "same", false));
    const std::vector<std::int64_t> skip{w1};
    EXPECT_EQ(FindChildByNameExcept(ctx_, 1, p, "Same", skip), w2);
    // With both of the plant's own workshops skipped, the result must be empty; the third "Same"
    // belongs to another parent and may not step in.
    const std::vector<std::int64_t> both{w1, w2};
    EXPECT_FALSE(FindChildByNameExcept(ctx_, 1, p, "Same", both));
}

// A name that is too long is not refused: of 60 characters the first 50 are stored.
TEST_F(PlantRowsTest, CreateNodeCutsNameToField) {
    const std::string longName(60, 'x');
    const auto id = CreateNode(ctx_, 0, longName, 0);
    EXPECT_EQ(ReadNodeRow(ctx_, 0, id)->name, std::string(50, 'x'));
}

TEST_F(PlantRowsTest, AutoNameTakesSmallestFreeCounter) {
    EXPECT_EQ(AutoName(ctx_, 3), "Untitled point1");
    const auto [p, w, r, pt] = Chain();
    (void)pt;
    // 1 and 2 are taken and 4 leaves a gap, so 3 is the answer. "Untitled point03" does not occupy
    // 3, since the counter is written without leading zeros, and the X name has no counter at all.
    for (auto n : {"Untitled point1", "Untitled point2", "Untitled point4", "Untitled point03", "Untitled pointX"})
        CreateNode(ctx_, 3, n, r);
    EXPECT_EQ(AutoName(ctx_, 3), "Untitled point3");
    // Each level has its own wording and its own count, so the points above do not influence
    // these. The plant in the chain is called "Plant", which leaves counter 1 free.
    EXPECT_EQ(AutoName(ctx_, 0), "Untitled plant1");
    EXPECT_EQ(AutoName(ctx_, 4), "Untitled measurement1");
    (void)p, (void)w;
}

TEST_F(PlantRowsTest, MarkingSkipsMarkedChildrenAndDeletesOnlyWhenMarked) {
    const auto [p, w, r, pt] = Chain();
    const auto pt2 = CreateNode(ctx_, 3, "P2", r);
    const auto m1 = Measurement(pt, "m1");
    const auto m2 = Measurement(pt2, "m2");
    // Marking the point marks its measurement along with it; the next line takes the mark off the
    // measurement alone, a state that marking by itself does not produce.
    MarkDeleted(ctx_, pt2, 3);
    UnmarkDeleted(ctx_, m2, 4);  // a marked point over an unmarked measurement
    // The first call on an unmarked node only records marks and returns false. It goes down
    // through the route, pt and m1 but stops at pt2, which is already marked, so m2 below it stays
    // as it was.
    EXPECT_FALSE(MarkDeleted(ctx_, r, 2));
    for (auto [id, level] : std::vector<std::pair<std::int64_t, int>>{{r, 2}, {pt, 3}, {m1, 4}, {pt2, 3}})
        EXPECT_TRUE(IsMarkedDeleted(ctx_, id, level)) << level << ":" << id;
    EXPECT_FALSE(IsMarkedDeleted(ctx_, m2, 4));  // under an already marked child: skipped
    EXPECT_FALSE(IsMarkedDeleted(ctx_, w, 1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Routes"), 1);

    // A second call on a marked node deletes it and returns true. The unmarked m2 goes too,
    // because its ancestors do, and no mark may be left pointing at a deleted row.
    EXPECT_TRUE(MarkDeleted(ctx_, r, 2));  // marked: goes for good with its subtree
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Routes"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Location"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DeletedNodes"), 0);
    (void)p;
}

TEST_F(PlantRowsTest, PurgeRemovesMarkedNodesOnly) {
    const auto [p, w, r, pt] = Chain();
    const auto keep = Measurement(pt, "keep");
    const auto gone = Measurement(pt, "gone");
    const auto gone2 = Measurement(pt, "gone2");
    const auto w2 = CreateNode(ctx_, 1, "W2", p);
    MarkDeleted(ctx_, gone, 4);
    MarkDeleted(ctx_, gone2, 4);
    MarkDeleted(ctx_, w2, 1);
    // The return value tells whether the named node itself went. The route is not marked, so it is
    // false even though two of its three measurements are removed.
    EXPECT_FALSE(PurgeDeleted(ctx_, r, 2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 1);
    EXPECT_TRUE(ReadNodeRow(ctx_, 4, keep));
    EXPECT_TRUE(ReadNodeRow(ctx_, 1, w2));  // outside the purged subtree
    // The result counts plants, not nodes: the marked workshop W2 is removed by this call and the
    // count is still 0. Once the plant itself is marked, the next purge returns 1.
    EXPECT_EQ(PurgeAllDeleted(ctx_), 0);    // the plant itself is not marked
    EXPECT_FALSE(ReadNodeRow(ctx_, 1, w2));
    MarkDeleted(ctx_, p, 0);
    EXPECT_EQ(PurgeAllDeleted(ctx_), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Factory"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DeletedNodes"), 0);
    (void)w;
}

TEST_F(PlantRowsTest, PurgeFailureLeavesDatabaseUnchanged) {
    const auto [p, w, r, pt] = Chain();
    for (int i = 0; i < 5; ++i) Measurement(pt, "m" + std::to_string(i));
    const auto boom = Measurement(pt, "boom");
    MarkDeleted(ctx_, r, 2);
    // RAISE(ABORT) undoes only the statement that fails, not the ones before it in the
    // transaction. The measurements deleted before "boom" therefore come back only if the purge
    // rolls everything back.
    RawSql(ctx_).Exec(
        "CREATE TRIGGER forced BEFORE DELETE ON Measurements WHEN OLD.Name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    EXPECT_THROW(PurgeAllDeleted(ctx_), DbError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 6);
    // Marking the route recorded the route, the point and six measurements, 8 marks, and all of
    // them must survive the failed purge.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DeletedNodes"), 8);
    EXPECT_TRUE(ReadNodeRow(ctx_, 4, boom));
    (void)p, (void)w;
}

TEST_F(PlantRowsTest, AlarmAndInfo) {
    const auto pt = Chain()[3];
    const auto m = Measurement(pt, "m");
    // A recognisable old date, so that any write that stamps the row as modified shows up below.
    RawSql(ctx_).Exec("UPDATE Measurements SET MODIFICATION_DATE = 100");
    // True means that a row really changed: storing the same 3 again gives false, and so does an
    // ID that does not exist.
    EXPECT_TRUE(StoreMeasurementAlarm(ctx_, m, 3));
    EXPECT_FALSE(StoreMeasurementAlarm(ctx_, m, 3));
    EXPECT_FALSE(StoreMeasurementAlarm(ctx_, 999, 3));
    EXPECT_EQ(Count("SELECT ALARM FROM Measurements"), 3);
    // A derived alarm is no edit of the measurement.
    EXPECT_EQ(Count("SELECT MODIFICATION_DATE FROM Measurements"), 100);
    const auto info = GetMeasurementInfo(ctx_, m);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isTemplate);
    EXPECT_EQ(info->kind, 4);
    EXPECT_DOUBLE_EQ(*info->creationDate, 38790.5);
    EXPECT_FALSE(GetMeasurementInfo(ctx_, 999));
}

TEST_F(PlantRowsTest, CopyKeepsFieldsAndTemplateDate) {
    const auto pt = Chain()[3];
    // The template gets no creation date. The copy has to keep that as NULL instead of filling in
    // a date.
    MeasurementRow t;
    t.pointId = pt;
    t.name = "tpl";
    t.kind = 4;
    t.alarm = 0;
    t.isTemplate = true;
    t.header.assign(74, 7);
    const auto tid = StoreMeasurement(ctx_, t);
    const auto copy = CopyNodeRow(ctx_, ctx_, 4, tid, pt, "tpl1", std::nullopt);
    ASSERT_TRUE(copy);
    // All the conditions sit in one query on the copy's ID, so the count is 1 only if each of them
    // holds.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements WHERE ID = " + std::to_string(*copy) +
                    " AND CREATION_DATE IS NULL AND IS_TEMPLATE = 1 AND length(HEADER) = 74 AND Name = 'tpl1'"),
              1);
    EXPECT_FALSE(CopyNodeRow(ctx_, ctx_, 4, 999, pt, "x", std::nullopt));
}

// ---- Node data ----

TEST(Remarks, EncodingAndDecoding) {
    const double day = vmx::base::EncodeDayCount({2006, 3, 14});
    const std::string two = EncodeRemarks({{day, "A"}, {day, "B"}});
    // Each remark is an eight-digit date, a zero byte, the text and a zero byte: 11 bytes here, 22
    // for two. The length is passed because a plain literal would end at the first zero, and the
    // literal is split because \0 followed by the digits 20 would be read as one octal escape.
    EXPECT_EQ(two, std::string("20060314\0A\0" "20060314\0B\0", 22));
    // An empty text is written as one space, since the decoder skips empty pieces and would
    // otherwise take the next date for the text.
    EXPECT_EQ(EncodeRemarks({{day, ""}}), std::string("20060314\0 \0", 11));
    // A zero byte inside the text would end it early, so it is dropped: "x\0y" becomes "xy", and
    // the length is 8 + 1 + 2 + 1 = 12.
    EXPECT_EQ(EncodeRemarks({{day, std::string("x\0y", 3)}}), std::string("20060314\0xy\0", 12));

    struct Case {
        std::string memo;
        std::vector<Remark> expected;
    };
    // Decoding is lenient. The lone space becomes empty text again, a date that is no number
    // leaves the remark without a date but keeps its text, surplus zero bytes are passed over, and
    // a memo that ends after the date gives a remark with empty text.
    const std::vector<Case> cases = {
        {two, {{day, "A"}, {day, "B"}}},
        {std::string("20060314\0 \0", 11), {{day, ""}}},
        {std::string("2006AB14\0text\0", 14), {{std::nullopt, "text"}}},
        {std::string("\0\0" "20060314\0\0A\0", 14), {{day, "A"}}},
        {"", {}},
        {std::string("20060314\0", 9), {{day, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeRemarks(c.memo), c.expected);
}

TEST_F(PlantRowsTest, RemarksAttributesMarkersAndReportData) {
    const auto [p, w, r, pt] = Chain();
    const auto m = Measurement(pt, "m");
    const double day = vmx::base::EncodeDayCount({2020, 1, 2});
    ASSERT_TRUE(WriteRemarks(ctx_, 3, pt, {{day, "Ремонт 'насоса'"}, {std::nullopt, ""}}));
    const auto back = ReadRemarks(ctx_, 3, pt);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].text, "Ремонт 'насоса'");
    EXPECT_FALSE(back[1].date);
    // There is no point 999, and the result says so instead of adding a row.
    EXPECT_FALSE(WriteRemarks(ctx_, 3, 999, {}));

    // Nearest ancestor with a list wins; the point has none, the route and the plant have one.
    EXPECT_FALSE(FindAttributeOwner(ctx_, m));
    WriteAttributes(ctx_, p, 0, {{1, "Plant co"}});
    WriteAttributes(ctx_, r, 2, {{2, "Route machine"}});
    EXPECT_EQ(FindAttributeOwner(ctx_, m), (NodeKey{2, r}));
    EXPECT_EQ(ShownAttributes(ctx_, 4, m).at(0).Value, "Route machine");
    // Writing an empty list removes the route's list altogether. The search then climbs on to the
    // plant, where an empty list left in place would have stopped it, and only the plant's row
    // remains.
    WriteAttributes(ctx_, r, 2, {});
    EXPECT_EQ(FindAttributeOwner(ctx_, m), (NodeKey{0, p}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attributes"), 1);

    // A node has one marker, so the second call replaces the first. The negative x is stored as 0
    // while y takes the new 9.
    SetMarker(ctx_, pt, 3, -5, 7, "hint");
    SetMarker(ctx_, pt, 3, -5, 9, "hint2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Alarms"), 1);
    EXPECT_EQ(GetMarker(ctx_, pt, 3)->x, 0);
    EXPECT_EQ(GetMarker(ctx_, pt, 3)->y, 9);
    SetPictureLink(ctx_, pt, 3, {5, 1, 2, 3, 4, true});
    SetPictureLink(ctx_, pt, 3, {6, 1, 2, 3, 4, false});
    EXPECT_EQ(GetPictureLink(ctx_, pt, 3)->pictureId, 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PictureLinks"), 1);

    // The buffer is larger than the data and filled with 9 to show what is touched: the two stored
    // bytes go to the front and the rest keeps its value.
    std::array<std::uint8_t, 4> buffer{9, 9, 9, 9};
    EXPECT_FALSE(ReadReportData(ctx_, "FRQ", 3, pt, buffer));
    CopyReportData(ctx_, {"FRQ", 3, pt, {1, 2}});
    // The same report name, level and node replace the earlier bytes, so one row remains and holds
    // {3, 4}.
    CopyReportData(ctx_, {"FRQ", 3, pt, {3, 4}});
    EXPECT_TRUE(ReadReportData(ctx_, "FRQ", 3, pt, buffer));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{3, 4, 9, 9}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ReportsData"), 1);
    (void)w;
}

// Replacing a measurement in place drops what hung on the old one (marker, picture link, report
// data, deletion mark) and nothing of the node with the same ID one level up.
TEST_F(PlantRowsTest, ReplacingAMeasurementDropsWhatHungOnTheOldOne) {
    const auto [p, w, r, pt] = Chain();
    const auto m = Measurement(pt, "old");
    ASSERT_EQ(m, pt);  // the same ID at two levels: only the level tells their rows apart
    for (int level : {3, 4}) {
        SetMarker(ctx_, m, level, 1, 2, "hint");
        SetPictureLink(ctx_, m, level, {5, 1, 2, 3, 4, true});
        CopyReportData(ctx_, {"FRQ", level, m, {1, 2}});
    }
    // The order matters. Marking the point first would mark the measurement with it, and marking
    // that again would delete it for good.
    MarkDeleted(ctx_, m, 4);
    MarkDeleted(ctx_, pt, 3);
    MeasurementRow fresh;
    fresh.pointId = pt;
    fresh.name = "new";
    fresh.kind = 6;
    fresh.creationDate = 40000.25;
    fresh.header.assign(74, 7);
    fresh.data = {9, 8};
    PlacingRows rows(ctx_);
    rows.ReplaceMeasurement(m, fresh);

    // Each entry ends with the table's own level column, so that " = 4" or " = 3" completes the
    // condition. Before the replacement every one of these counts was 1.
    for (const char* table : {"Alarms WHERE PTYPE", "PictureLinks WHERE PTYPE", "ReportsData WHERE NODE_TYPE",
                              "DeletedNodes WHERE TYPE"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " = 4"), 0);
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " = 3"), 1);
    }
    const auto row = ReadMeasurementRow(ctx_, m);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "new");
    EXPECT_EQ(row->kind, 6);
    EXPECT_EQ(row->data, (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 1);
    // The point's names follow the new one.
    EXPECT_EQ(rows.FindChild(4, pt, "new"), m);
    EXPECT_FALSE(rows.FindChild(4, pt, "old"));
    (void)p, (void)w, (void)r;
}

TEST_F(PlantRowsTest, LoadingForDisplay) {
    const auto [p, w, r, pt] = Chain();
    const auto id = Bearing(pt);
    SetMarker(ctx_, id, 4, 3, 4, "here");
    vmx::records::TNodeData rec;
    ASSERT_TRUE(LoadNodeForDisplay(ctx_, 4, id, rec));
    EXPECT_EQ(rec.Path, "Plant/W/R/P (bearing)");
    EXPECT_EQ(rec.ParentPath, "Plant/W/R/P");
    EXPECT_EQ(rec.HasPicPos, 1);
    EXPECT_EQ(rec.PicRemark, "here");
    EXPECT_EQ(rec.DataKind, 2);
    // Showing only reads; the condition the levels give is handed to whoever keeps the state.
    EXPECT_EQ(Count("SELECT ALARM FROM Measurements WHERE ID = " + std::to_string(id)), 1);
    EXPECT_EQ(BearingConditionAlarm(rec), 3);
    // The record is the one just filled from the measurement, so this also shows that the marker
    // flag and the parent path are reset and not carried over.
    ASSERT_TRUE(LoadNodeForDisplay(ctx_, 0, p, rec));
    EXPECT_EQ(rec.Path, "Plant");
    EXPECT_EQ(rec.ParentPath, "");
    EXPECT_EQ(rec.HasPicPos, 0);
    EXPECT_FALSE(BearingConditionAlarm(rec));

    // Every level shows its own creation date.
    const std::int64_t levelIds[] = {p, w, r, pt};
    for (int level = 0; level < 4; ++level) {
        // The dates run from 40000.25 to 40003.25, one for each level, so a date taken from the
        // wrong table cannot pass.
        const double date = 40000.25 + level;
        // A table name cannot be a bound parameter in SQL, so it is put into the text; the date
        // and the ID are bound.
        Statement st(RawSql(ctx_), "UPDATE " + std::string(LevelTableName(level)) + " SET CREATION_DATE = ? WHERE ID = ?");
        st.BindDouble(1, date).BindInt(2, levelIds[level]).Run();
        ASSERT_TRUE(LoadNodeForDisplay(ctx_, level, levelIds[level], rec));
        EXPECT_DOUBLE_EQ(rec.CreationDate, date) << "level " << level;
    }

    RenameNode(ctx_, 0, p, std::string(50, 'p'));
    RenameNode(ctx_, 1, w, std::string(50, 'w'));
    RenameNode(ctx_, 2, r, std::string(50, 'r'));
    RenameNode(ctx_, 3, pt, std::string(50, 't'));
    RenameNode(ctx_, 4, id, std::string(100, 'm'));
    ASSERT_TRUE(LoadNodeForDisplay(ctx_, 4, id, rec));
    // In full, the four names with three slashes take 203 characters, and a space, two parentheses
    // and a measurement name of 100 take 103 more. These 306 have to be cut to 255.
    EXPECT_EQ(rec.Path.size(), 255u);
    EXPECT_FALSE(LoadNodeForDisplay(ctx_, 4, 999, rec));
}

// A database the program may not write (its file is read-only) shows every node without trying
// to write: a bearing measurement whose stored alarm differs from its condition included.
TEST_F(PlantRowsTest, ShowingFromAReadOnlyDatabaseWritesNothing) {
    const auto pt = Chain()[3];
    const auto id = Bearing(pt);
    RawSql(ctx_).Exec("UPDATE Measurements SET MODIFICATION_DATE = 100");
    const fs::path file = ctx_.DatabaseFile();
    // The writable session has to let go of the file before its permissions change, so that only
    // the second session is tested against the read-only file.
    ctx_.CloseAll();
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    TdmData readOnly{"Session_2", "VELMRX_DATA"};
    readOnly.SetFolder(root_ / "Data");
    vmx::app::DefaultPrompter never(false);
    readOnly.OpenAllTables(never);
    // Fatal, because with a writable session the checks below would prove nothing about a
    // read-only file.
    ASSERT_TRUE(readOnly.ReadOnly());
    vmx::records::TNodeData rec;
    // The stored alarm is 1 and the levels give 3, the very case in which a display routine might
    // want to update the row.
    ASSERT_NO_THROW(ASSERT_TRUE(LoadNodeForDisplay(readOnly, 4, id, rec)));
    EXPECT_EQ(BearingConditionAlarm(rec), 3);
    ASSERT_NO_THROW(ASSERT_TRUE(LoadNodeForDisplay(readOnly, 3, pt, rec)));
    readOnly.CloseAll();
    // Write permission returns before ctx_ is used again; the alarm and the date must then be as
    // they were before the display.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Count("SELECT ALARM FROM Measurements"), 1);
    EXPECT_EQ(Count("SELECT MODIFICATION_DATE FROM Measurements"), 100);
}

TEST(Collision, AllRuleAppliesToLaterCollisions) {
    using C = vmx::app::CollisionChoice;
    // The scripted answers, the decision expected for each of three collisions, and how often the
    // prompter should have been asked.
    struct Case {
        std::vector<C> answers;
        std::vector<C> decided;
        int asked;
    };
    // An "All" answer settles the current collision and the later ones without asking: Skip, then
    // CreateAll gives Skip, Create, Create after two questions. Cancel is not remembered, so that
    // run asks three times.
    const std::vector<Case> cases = {
        {{C::Replace, C::Create, C::Skip}, {C::Replace, C::Create, C::Skip}, 3},
        {{C::ReplaceAll}, {C::Replace, C::Replace, C::Replace}, 1},
        {{C::Skip, C::CreateAll}, {C::Skip, C::Create, C::Create}, 2},
        {{C::SkipAll}, {C::Skip, C::Skip, C::Skip}, 1},
        {{C::Cancel, C::Replace, C::Replace}, {C::Cancel, C::Replace, C::Replace}, 3},
    };
    for (const auto& c : cases) {
        vmx::test::ScriptedPrompter p;
        p.choices.assign(c.answers.begin(), c.answers.end());
        vmx::app::CollisionRun run(p);
        std::vector<C> decided;
        for (int i = 0; i < 3; ++i) decided.push_back(run.Decide("m"));
        EXPECT_EQ(decided, c.decided);
        EXPECT_EQ(p.collisions.size(), static_cast<std::size_t>(c.asked));
    }
    vmx::app::DefaultPrompter yes(true), no(false);
    // Without a user, neither setting overwrites anything: one skips all collisions, the other
    // cancels.
    EXPECT_EQ(yes.ChooseAction("x"), C::SkipAll);
    EXPECT_EQ(no.ChooseAction("x"), C::Cancel);
}

}  // namespace
