// The repair of a damaged database: damage of every kind found by the check, the damaged file
// kept byte for byte, every row that could be read kept, and no write of another connection lost,
// whether it races the repair, the disk fills up or the repair is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "storage/dm_data.h"
#include "storage/integrity.h"
#include "storage/repair.h"
#include "storage/row_access.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/write_transaction.h"
#include "support/killed_child.h"
#include "support/raw_db.h"
#include "support/raw_sql.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;
using vmx::test::RawDb;
using vmx::test::ScriptedPrompter;

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
std::size_t Get16(const Bytes& b, std::size_t at) { return (std::size_t{b[at]} << 8) | b[at + 1]; }

// The b-tree pages of a file, as the file format lays them out.
struct Pages {
    Bytes& b;
    std::size_t Size() const { return Get16(b, 16); }
    std::size_t Start(std::uint32_t page) const { return (page - 1) * Size(); }
    // The b-tree header of a page (page 1 has the file header before it).
    std::size_t Header(std::uint32_t page) const { return Start(page) + (page == 1 ? 100 : 0); }
    std::size_t Cell(std::uint32_t page, std::size_t i) const {
        const std::size_t h = Header(page);
        const bool interior = b[h] == 0x02 || b[h] == 0x05;
        return Start(page) + Get16(b, h + (interior ? 12 : 8) + 2 * i);
    }
    // The leftmost leaf under `root`.
    std::uint32_t FirstLeaf(std::uint32_t root) const {
        std::uint32_t page = root;
        while (b[Header(page)] == 0x02 || b[Header(page)] == 0x05) page = Get32(b, Cell(page, 0));
        return page;
    }
};

std::uint32_t RootOf(const fs::path& file, const std::string& name) {
    return static_cast<std::uint32_t>(RawDb(file).Int("SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'"));
}

std::uint64_t Varint(const Bytes& b, std::size_t& at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned char c = b[at++];
        if (i == 8) return (v << 8) | c;
        v = (v << 7) | (c & 0x7F);
        if ((c & 0x80) == 0) break;
    }
    return v;
}

// Every row of every table as text, by table and rowid.
using Contents = std::map<std::string, std::map<std::int64_t, std::string>>;

std::string RowText(sqlite3_stmt* st) {
    std::string text;
    for (int c = 1; c < sqlite3_column_count(st); ++c) {
        const auto* v = static_cast<const char*>(sqlite3_column_blob(st, c));
        text += std::to_string(sqlite3_column_type(st, c)) + ":" +
                (v != nullptr ? std::string(v, static_cast<std::size_t>(sqlite3_column_bytes(st, c))) : "") + "|";
    }
    return text;
}

// The rows of `tables` that still read, each fetched by its rowid from `known`.
Contents ReadableRows(const fs::path& file, const Contents& known) {
    Contents out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const auto& [table, rows] : known) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT rowid, * FROM \"" + table + "\" WHERE rowid = ?").c_str(), -1, &st,
                               nullptr) != SQLITE_OK)
            continue;
        for (const auto& [id, text] : rows) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW && RowText(st) == text) out[table][id] = text;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

Contents AllRows(const fs::path& file) {
    Contents out;
    RawDb raw(file);
    // The engine's own counters are compared by what they give, not by their rows.
    for (const auto& row : raw.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT rowid, * FROM \"" + row[0] + "\"").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) out[row[0]][sqlite3_column_int64(st, 0)] = RowText(st);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return out;
}

std::vector<fs::path> DamagedCopies(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Velmorix.db.", 0) == 0) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vmx_repair_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        vmx::app::SetLogFile(root_ / "Velmorix.log");
        folder_ = root_ / "Data";
        fs::create_directories(folder_);
        ctx_.SetFolder(folder_);
        {
            SqliteDb db(File(), OpenMode::Create);
            CreateSchema(db);
        }
        ScriptedPrompter never(vmx::app::Button::No);
        ctx_.OpenAllTables(never);
        ASSERT_TRUE(ctx_.AllTablesOpen());
        Fill();
        ctx_.CloseAll();
    }
    void TearDown() override {
        ctx_.CloseAll();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path File() const { return folder_ / kDatabaseFileName; }

    // Several pages of points, measurements whose data runs over into overflow pages, a route
    // for each level's counter.
    void Fill(int points = 300) {
        WriteTransaction tx(ctx_);
        // A database of ours has its Config row: without it every open reads the whole file.
        RawSql(ctx_).Exec("INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 4)");
        const auto f = InsertRow(ctx_, "Factory", {{"NAME", std::string("F")}});
        const auto w = InsertRow(ctx_, "Workshop", {{"PID", f}, {"NAME", std::string("W")}});
        route_ = InsertRow(ctx_, "Routes", {{"PID", w}, {"NAME", std::string("R")}});
        std::int64_t point = 0;
        for (int i = 0; i < points; ++i) {
            point = InsertRow(ctx_, "Location",
                              {{"PID", route_}, {"NAME", "P" + std::to_string(i)}, {"REMARK", std::string(150, 'a' + i % 26)}});
        }
        for (int i = 0; i < 3; ++i) {
            Blob data(9000);
            for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint8_t>(k * (i + 3));
            InsertRow(ctx_, "Measurements", {{"PID", point}, {"TYPE", std::int64_t{1}}, {"Name", "M" + std::to_string(i)}, {"DATA", data}});
        }
        tx.Commit();
    }

    // The first page of points claims more cells than it holds; returns the damaged file.
    Bytes DamageAPageOfPoints() {
        Bytes b = ReadBytes(File());
        Pages p{b};
        b[p.Header(p.FirstLeaf(RootOf(File(), "Location"))) + 3] = 0xFF;
        WriteBytes(File(), b);
        return b;
    }

    fs::path root_, folder_;
    std::int64_t route_ = 0;
    TdmData ctx_{"Session_1", "VELMRX_DATA"};
};

struct DamageKind {
    const char* name;
    std::function<void(const fs::path&, Bytes&)> damage;
    bool rowsLost;  // whether some rows can no longer be read
};

// Damage done to a file closed cleanly, from outside: each kind is found by the check, the
// repair keeps the damaged file byte for byte and every row that still read, and says what it
// counted before and after.
TEST_F(RepairTest, EveryKindOfDamageIsFoundAndRepairedKeepingWhatStillReads) {
    const DamageKind kinds[] = {
        {"free list pointing at the pages of a table",
         [](const fs::path& file, Bytes& b) {
             Put32(b, 32, RootOf(file, "Routes"));
             Put32(b, 36, 1);
         },
         false},
        {"auto-increment counters",
         [](const fs::path& file, Bytes& b) {
             Pages p{b};
             b[p.Header(RootOf(file, "sqlite_sequence"))] = 0x07;
         },
         false},
        {"page header",
         [](const fs::path& file, Bytes& b) {
             Pages p{b};
             const std::size_t h = p.Header(p.FirstLeaf(RootOf(file, "Location")));
             b[h + 3] = 0xFF;  // more cells than the page can hold
             b[h + 4] = 0xFF;
         },
         true},
        {"cell pointer",
         [](const fs::path& file, Bytes& b) {
             Pages p{b};
             const std::size_t h = p.Header(p.FirstLeaf(RootOf(file, "Location")));
             b[h + 8] = 0x00;  // the first cell inside the page header
             b[h + 9] = 0x02;
         },
         true},
        {"overflow pointer",
         [](const fs::path& file, Bytes& b) {
             Pages p{b};
             const std::uint32_t leaf = p.FirstLeaf(RootOf(file, "Measurements"));
             std::size_t at = p.Cell(leaf, 0);
             const std::uint64_t payload = Varint(b, at);
             Varint(b, at);  // rowid
             // The part of the payload kept on the leaf, as the file format computes it.
             const std::uint64_t usable = p.Size(), x = usable - 35, m = ((usable - 12) * 32 / 255) - 23;
             const std::uint64_t k = m + ((payload - m) % (usable - 4));
             ASSERT_GT(payload, x) << "the measurement should run over into overflow pages";
             Put32(b, at + (k <= x ? k : m), 0x00FFFFFF);
         },
         true},
        {"index leaf",
         [](const fs::path& file, Bytes& b) {
             Pages p{b};
             const std::size_t start = p.Start(p.FirstLeaf(RootOf(file, "Location_PID_ID")));
             std::fill(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(start + p.Size()), 0xFF);
         },
         false},
    };
    const Contents original = AllRows(File());
    const Bytes sound = ReadBytes(File());
    for (const DamageKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        WriteBytes(File(), sound);
        for (const fs::path& copy : DamagedCopies(folder_)) fs::remove(copy);
        Bytes damaged = sound;
        kind.damage(File(), damaged);
        WriteBytes(File(), damaged);
        const Contents readable = ReadableRows(File(), original);

        TdmData data("Session_3", "VELMRX_ANOTHER");
        data.SetFolder(folder_);
        ScriptedPrompter never(vmx::app::Button::No);
        ASSERT_NO_THROW(data.OpenAllTables(never)) << (never.asked.empty() ? "" : never.asked[0]);  // closed cleanly: the open does not read the whole file
        const std::vector<TableDamage> found = data.CheckAllTables();
        ASSERT_FALSE(found.empty());
        const Bytes atRepair = ReadBytes(File());  // the open marked it in use
        ScriptedPrompter yes(vmx::app::Button::Yes);
        data.OfferRepair(found, yes);
        EXPECT_TRUE(data.CheckAllTables().empty());
        EXPECT_EQ(RawDb(File()).One("PRAGMA integrity_check"), "ok");

        // Nothing that read before is lost, and nothing reads differently.
        const Contents after = AllRows(File());
        for (const auto& [table, rows] : readable) {
            for (const auto& [id, text] : rows) {
                const auto t = after.find(table);
                EXPECT_TRUE(t != after.end() && t->second.count(id) == 1 && t->second.at(id) == text)
                    << table << " row " << id;
            }
        }
        std::size_t lost = 0;
        for (const auto& [table, rows] : original) lost += rows.size() - (after.count(table) ? after.at(table).size() : 0);
        EXPECT_EQ(lost > 0, kind.rowsLost) << lost << " rows lost";

        if (const auto& copy = data.DamagedCopy()) {
            EXPECT_TRUE(ReadBytes(*copy) == atRepair) << "the damaged file is kept as it was";
            ASSERT_TRUE(data.LastRepair().has_value());
            for (const TableRows& t : data.LastRepair()->tables)
                EXPECT_EQ(t.after, static_cast<std::int64_t>(after.count(t.table) ? after.at(t.table).size() : 0)) << t.table;
            EXPECT_NE(std::find(yes.keys.begin(), yes.keys.end(), "strDbRepairDone"), yes.keys.end())
                << "a rebuild is reported";
        } else {
            EXPECT_EQ(lost, 0u) << "mended in place only when nothing was lost";
        }
        // IDs continue after the highest ever given, whatever happened to the counters.
        EXPECT_GT(InsertRow(data, "Location", {{"PID", route_}, {"NAME", std::string("new")}}),
                  original.at("Location").rbegin()->first);
        data.CloseAll();
    }
}

// A second repair keeps the first one's copy and numbers its own.
TEST_F(RepairTest, RepairsNumberTheirCopies) {
    std::vector<Bytes> damaged;
    for (int round = 0; round < 2; ++round) {
        damaged.push_back(DamageAPageOfPoints());
        SqliteDb db(File(), OpenMode::ReadWrite);
        RebuildDatabaseFile(db);
    }
    EXPECT_EQ(DamagedCopies(folder_), (std::vector<fs::path>{File().string() + ".damaged", File().string() + ".damaged1"}));
    EXPECT_EQ(ReadBytes(File().string() + ".damaged"), damaged[0]);
    EXPECT_EQ(ReadBytes(File().string() + ".damaged1"), damaged[1]);
}

// Another connection writes while the repair runs. A write committed between the salvage and
// the replacement makes the repair read again; a write transaction still open keeps the repair
// from starting. Either way the write is kept.
TEST_F(RepairTest, AWriteOfAnotherConnectionIsNeverLost) {
    const Bytes b = DamageAPageOfPoints();

    struct WriteWhenReplacing final : vmx::app::ProgressSink {
        fs::path file;
        int written = 0;
        void SetCaption(const std::string& caption) override {
            if (caption != vmx::app::Tr("strDbRepairReplacing") || written++ > 0) return;
            RawDb(file).Exec("INSERT INTO Factory (NAME) VALUES ('committed meanwhile')");
        }
        void SetMaximum(std::int64_t) override {}
        void SetPosition(std::int64_t) override {}
        void Step(std::int64_t) override {}
        bool Cancelled() override { return false; }
    } sink;
    sink.file = File();
    {
        SqliteDb db(File(), OpenMode::ReadWrite);
        const RepairReport report = RebuildDatabaseFile(db, &sink);
        EXPECT_EQ(DamagedCopies(folder_), std::vector<fs::path>{report.damagedCopy}) << "one copy, taken again";
    }
    EXPECT_EQ(sink.written, 2) << "read again after the write";
    EXPECT_EQ(RawDb(File()).One("SELECT count(*) FROM Factory WHERE NAME = 'committed meanwhile'"), "1");
    EXPECT_EQ(RawDb(File()).One("PRAGMA integrity_check"), "ok");

    // An open write transaction: refused, nothing changed; the write commits and stays.
    WriteBytes(File(), b);
    for (const fs::path& copy : DamagedCopies(folder_)) fs::remove(copy);
    RawDb writer(File());
    writer.Exec("BEGIN IMMEDIATE");
    writer.Exec("INSERT INTO Factory (NAME) VALUES ('open meanwhile')");
    {
        SqliteDb db(File(), OpenMode::ReadWrite);
        try {
            RebuildDatabaseFile(db);
            ADD_FAILURE() << "repaired under another connection's write";
        } catch (const vmx::Error& e) {
            EXPECT_EQ(std::string(e.what()), vmx::app::Tr("strDbRepairBusy"));
        }
    }
    EXPECT_EQ(ReadBytes(File()), b);
    EXPECT_TRUE(DamagedCopies(folder_).empty());
    writer.Exec("COMMIT");
    {
        SqliteDb db(File(), OpenMode::ReadWrite);
        RebuildDatabaseFile(db);
    }
    EXPECT_EQ(RawDb(File()).One("SELECT count(*) FROM Factory WHERE NAME = 'open meanwhile'"), "1");
}

// Programs writing in a loop while the file is repaired: every write they were told succeeded
// is in the repaired file, and the file opens.
TEST_F(RepairTest, WritersInALoopLoseNothingToARepair) {
    int confirmed[2];
    ASSERT_EQ(::pipe(confirmed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(confirmed[0]);
        TdmData writer("Session_3", "VELMRX_ANOTHER");
        writer.SetFolder(folder_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            try {
                const std::int64_t id = InsertRow(writer, "Factory", {{"NAME", std::string("looped")}});
                if (::write(confirmed[1], &id, sizeof id) != sizeof id) ::_exit(2);
            } catch (const std::exception&) {
                // refused while the file is held: not confirmed
            }
        }
        ::_exit(0);
    }
    ::close(confirmed[1]);
    int repairs = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until) {
        {
            SqliteDb db(File(), OpenMode::ReadWrite);
            try {
                RebuildDatabaseFile(db);
                ++repairs;
            } catch (const vmx::Error&) {
                // too busy this time
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::set<std::int64_t> ids;
    std::int64_t id = 0;
    while (::read(confirmed[0], &id, sizeof id) == sizeof id) ids.insert(id);
    ::close(confirmed[0]);
    EXPECT_GT(repairs, 0);
    ASSERT_FALSE(ids.empty());
    RawDb raw(File());
    EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
    std::set<std::int64_t> stored;
    for (const auto& row : raw.Query("SELECT ID FROM Factory WHERE NAME = 'looped'")) stored.insert(std::stoll(row[0]));
    std::vector<std::int64_t> lost;
    std::set_difference(ids.begin(), ids.end(), stored.begin(), stored.end(), std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " confirmed writes lost of " << ids.size() << " in " << repairs << " repairs";
}

// A disk too small for the copy of the damaged file (a file size limit stands in for it): the
// repair stops with the reason, removes what it wrote, and the database stays as it was.
TEST_F(RepairTest, NoRoomForTheCopyLeavesTheFileAsItWas) {
    const Bytes b = DamageAPageOfPoints();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{b.size() / 2, b.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SqliteDb db(File(), OpenMode::ReadWrite);
            RebuildDatabaseFile(db);
        } catch (const vmx::Error& e) {
            const std::string text = e.what();
            ::_exit(text.find("could not be copied") != std::string::npos ? 3 : 4);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "failed with the copy's reason";
    EXPECT_EQ(ReadBytes(File()), b);
    EXPECT_TRUE(DamagedCopies(folder_).empty());
}

// A repair killed at any point: the database is the damaged file as it was, or the repaired one
// with every row that read; never anything else.
TEST_F(RepairTest, ARepairKilledAnywhereLeavesTheOldFileOrTheNewOne) {
    const Bytes b = DamageAPageOfPoints();
    const Contents readable = ReadableRows(File(), AllRows(File()));
    const auto exists = [this](const std::string& suffix) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_, ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    };
    const std::pair<const char*, std::function<bool()>> points[] = {
        {"copying", [&] { return exists(".damaged") || exists(".part"); }},
        {"salvaging", [&] { return exists(".repair"); }},
        {"replacing", [&] { return exists("-journal"); }},
    };
    for (const auto& [point, when] : points) {
        SCOPED_TRACE(point);
        WriteBytes(File(), b);
        for (const fs::path& f : DamagedCopies(folder_)) fs::remove(f);
        vmx::test::KilledWhen(when, [this] {
            SqliteDb db(File(), OpenMode::ReadWrite);
            RebuildDatabaseFile(db);
        });
        // A copy under the copy's name is whole.
        for (const fs::path& f : DamagedCopies(folder_)) {
            const std::string name = f.filename().string();
            if (name.find(".damaged") != std::string::npos) {
                EXPECT_EQ(ReadBytes(f), b) << name;
            }
        }
        // The next reader rolls back what a killed write left.
        RawDb raw(File());
        const std::string check = raw.One("PRAGMA integrity_check");
        if (check != "ok") {
            EXPECT_EQ(ReadBytes(File()), b) << check;
            continue;
        }
        const Contents after = AllRows(File());
        for (const auto& [table, rows] : readable)
            for (const auto& [id, text] : rows) EXPECT_EQ(after.at(table).at(id), text) << table << " " << id;
    }
}

}  // namespace
