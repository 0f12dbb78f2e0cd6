// Placing the files of a drive or folder on the plant tree of a real database: level names from
// folders and folder descriptions, defaults from the selected node, collisions, Cancel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "app/texts.h"
#include "base/error.h"
#include "core/device/placing_fixture.h"
#include "device/device_contents.h"
#include "device/file_loader.h"
#include "device/file_placing.h"
#include "device/folder_description.h"
#include "device/folder_scan.h"
#include "device/route_files.h"
#include "fixtures/instrument_fixtures.h"
#include "storage/measurement_store.h"

namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using namespace vmx::device;
using vmx::app::CollisionChoice;
using vmx::test::PlacingDb;
using vmx::test::ScriptedPrompter;

class FilePlacing : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vmx::test::MakeTempDir("vmx-file-placing-"); }
    void TearDown() override { fs::remove_all(dir_); }

    FileList Load(const fs::path& root, bool routes = false) {
        FileList list;
        ScanFolder(root, routes ? kRouteFileFilter : kMeasurementFileFilter, list);
        LoadFiles(list);
        return list;
    }
    static PlacingSelection Selected(std::initializer_list<const char*> names) {
        PlacingSelection s;
        s.level = static_cast<int>(names.size()) - 1;
        std::size_t i = 0;
        for (const char* n : names) s.names[i++] = n;
        return s;
    }
    fs::path dir_;
};

constexpr const char* kDrivePlant =
    "Northern plant\n"
    "  Pump station\n"
    "    ROUTE1\n"
    "      PUMP1\n"
    "        0314_101500 - FFT Int1 (800) A\n"
    "        0314_101500 - FFT Int1 (800) B\n"
    "        0314_101700 - Tachometer\n"
    "        0314_101800 - Bearing\n"
    "        0314_102000 - Termometer\n"
    "      MOTOR\n"
    "        0314_103000 - FFT Int1 (800)\n"
    "    ALIGN\n"
    "      M1\n"
    "        0314_110000 - Alignment - Horizontal\n"
    "    BALANCE\n"
    "      FAN\n"
    "        0314_120000 - Balancing\n";

TEST_F(FilePlacing, DriveFolderLandsOnThePointsItsFoldersAndDescriptionName) {
    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
    PlacingDb db(dir_ / "db");
    ScriptedPrompter prompter;
    const PlacingResult r = PlaceFiles(db.ctx, Load(drive), {}, drive, prompter);
    // PLANT1/upperlvl.fld renames the plant and workshop; SHOP/ROUTE1/PUMP1 give the rest.
    // Scan order puts the folder's own files before its subfolders.
    std::string plant = db.Plant();
    EXPECT_EQ(plant.size(), std::string(kDrivePlant).size()) << plant;
    for (const char* line : {"Northern plant\n  Pump station\n", "    ROUTE1\n      ", "      MOTOR\n        0314_103000",
                             "    ALIGN\n      M1\n        0314_110000 - Alignment - Horizontal\n",
                             "      PUMP1\n        0314_101500 - FFT Int1 (800) A\n        0314_101500 - FFT Int1 (800) B\n"})
        EXPECT_NE(plant.find(line), std::string::npos) << line << "\n" << plant;
    EXPECT_EQ(r.measurementsAdded, 8);
    EXPECT_EQ(r.nodesCreated, 2 + 3 + 4);
    EXPECT_TRUE(prompter.collisions.empty());

    // The measurements carry the file's date and their converted blobs.
    std::vector<vmx::records::MeasurementRow> rows;
    for (auto& row : db.Measurements())
        if (row.name == "0314_101700 - Tachometer") rows.push_back(std::move(row));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].alarm, 1);
    EXPECT_FALSE(rows[0].isTemplate);
    EXPECT_TRUE(rows[0].creationDate.has_value());
}

TEST_F(FilePlacing, LevelNamesComeFromTheLastFourFoldersBelowTheDrive) {
    struct Case {
        const char* file;
        const char* drive;
        std::array<std::string, 4> names;
    };
    const std::vector<Case> cases = {
        {"/media/m/A/B/C/D/E/f.FFT", "/media/m", {"B", "C", "D", "E"}},
        {"/media/m/P/f.FFT", "/media/m", {"", "", "", "P"}},
        {"/media/m/R/P/f.FFT", "/media/m/", {"", "", "R", "P"}},
        {"/media/m/f.FFT", "/media/m", {"", "", "", ""}},
        // A folder outside the drive is taken whole, below the file system's root.
        {"/home/u/x/P/f.FFT", "/media/m", {"home", "u", "x", "P"}},
        {"/a/b/f.FFT", "/", {"", "", "a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderLevelNames(c.file, c.drive), c.names) << c.file;
}

TEST_F(FilePlacing, TheDeepestFolderDescriptionAboveAFileWins) {
    const fs::path drive = dir_ / "drive";
    auto describe = [](const fs::path& folder, std::vector<std::string> names) {
        FolderDescription d;
        d.Deepest = static_cast<int>(names.size()) - 1;
        for (std::size_t i = 0; i < names.size(); ++i) d.Names[i] = names[i];
        fx::WriteFile(folder / kFolderDescriptionName, BuildFolderDescription(d));
    };
    describe(drive / "PLANT1", {"Plant from file"});
    describe(drive / "PLANT1" / "SHOP" / "ROUTE1", {"Deep plant", "Deep shop", "Deep route"});
    const auto tacho = fx::ReadingFile(1480.0f);
    fx::WriteFile(drive / "PLANT1" / "SHOP" / "ROUTE1" / "PT" / "a.TAC", tacho);
    fx::WriteFile(drive / "PLANT1" / "SHOP" / "ROUTE2" / "PT" / "b.TAC", tacho);
    // Not below PLANT1, although its name starts the same way.
    fx::WriteFile(drive / "PLANT10" / "SHOP" / "ROUTE1" / "PT" / "c.TAC", tacho);

    PlacingDb db(dir_ / "db");
    ScriptedPrompter prompter;
    PlaceFiles(db.ctx, Load(drive), {}, drive, prompter);
    const std::string plant = db.Plant();
    EXPECT_NE(plant.find("Deep plant\n  Deep shop\n    Deep route\n      PT\n        a - Tachometer\n"), std::string::npos)
        << plant;
    EXPECT_NE(plant.find("Plant from file\n  SHOP\n    ROUTE2\n      PT\n        b - Tachometer\n"), std::string::npos)
        << plant;
    EXPECT_NE(plant.find("PLANT10\n  SHOP\n    ROUTE1\n      PT\n        c - Tachometer\n"), std::string::npos) << plant;
}

TEST_F(FilePlacing, TheSelectedNodeNamesTheLevelsFoldersLeaveOpen) {
    const fs::path drive = dir_ / "drive";
    fx::WriteFile(drive / "P" / "a.TAC", fx::ReadingFile(1.0f));
    fx::WriteFile(drive / "P" / "b.IRT", fx::ReadingFile(2.0f));
    const FileList list = Load(drive);
    {
        // A selected measurement gives plant, workshop, route and point; the folder's name wins
        // for the point.
        PlacingDb db(dir_ / "db1");
        ScriptedPrompter prompter;
        PlaceFiles(db.ctx, list, Selected({"Plant", "Shop", "Route", "Old point", "m"}), drive, prompter);
        EXPECT_EQ(db.Plant(), "Plant\n  Shop\n    Route\n      P\n        a - Tachometer\n        b - Termometer\n");
    }
    {
        // A selected plant gives nothing, nor does the placeholder of an empty tree. Levels without a
        // name get one untitled node per parent, so both files stay together.
        for (const auto& selection : {Selected({"Plant"}), Selected({"----------"}), PlacingSelection{}}) {
            PlacingDb db(dir_ / "db2");
            ScriptedPrompter prompter;
            const PlacingResult r = PlaceFiles(db.ctx, list, selection, drive, prompter);
            EXPECT_EQ(db.Plant(),
                      "Untitled plant1\n  Untitled workshop1\n    Untitled route1\n      P\n        a - Tachometer\n"
                      "        b - Termometer\n");
            EXPECT_EQ(r.nodesCreated, 4);
            db.ctx.CloseAll();
            fs::remove_all(dir_ / "db2");
        }
    }
}

TEST_F(FilePlacing, CollisionsFollowTheChoiceAndItsAllForm) {
    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
    const FileList list = Load(drive);
    PlacingDb db(dir_ / "db");
    {
        ScriptedPrompter prompter;
        PlaceFiles(db.ctx, list, {}, drive, prompter);
    }
    const std::string once = db.Dump();

    // "Skip all" is asked once and leaves everything as it was, also when the names come out in
    // the other language this time (the measurements are known by what they are).
    for (auto language : {vmx::app::Language::English, vmx::app::Language::Russian}) {
        vmx::app::TextTable::Instance().SetLanguage(language);
        ScriptedPrompter skip;
        skip.choices = {CollisionChoice::SkipAll};
        const PlacingResult skipped = PlaceFiles(db.ctx, list, {}, drive, skip);
        vmx::app::TextTable::Instance().SetLanguage(vmx::app::Language::English);
        ASSERT_EQ(skip.collisions.size(), 1u);
        if (language == vmx::app::Language::English) {
            EXPECT_EQ(skip.collisions[0].rfind("In point Northern plant\\Pump station\\", 0), 0u) << skip.collisions[0];
            EXPECT_NE(skip.collisions[0].find(" is already exists.\r\nWhat you want to do?"), std::string::npos);
        }
        EXPECT_EQ(skipped.measurementsSkipped, 8);
        EXPECT_EQ(skipped.measurementsAdded, 0);
        EXPECT_EQ(db.Dump(), once);
    }

    // Create doubles one measurement; Skip leaves the next; "Replace all" rewrites the rest in
    // place, dropping what hung on the old rows.
    const auto tachoId = *vmx::storage::FindNodeByName(db.ctx, 4, "0314_101700 - Tachometer", false);
    vmx::storage::SetMarker(db.ctx, tachoId, 4, 5, 6, "marker");
    ScriptedPrompter mixed;
    mixed.choices = {CollisionChoice::Create, CollisionChoice::Skip, CollisionChoice::ReplaceAll};
    const PlacingResult r = PlaceFiles(db.ctx, list, {}, drive, mixed);
    EXPECT_EQ(mixed.collisions.size(), 3u);
    EXPECT_EQ(r.measurementsAdded, 1);
    EXPECT_EQ(r.measurementsSkipped, 1);
    EXPECT_EQ(r.measurementsReplaced, 6);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Measurements"), 9);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Alarms"), 0);
    EXPECT_TRUE(vmx::storage::FindNodeByName(db.ctx, 4, "0314_101700 - Tachometer", false) == tachoId);
}

TEST_F(FilePlacing, CancelLeavesTheDatabaseAsItWas) {
    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
    fx::WriteFile(drive / "NEW" / "SHOP" / "R" / "P" / "new.TAC", fx::ReadingFile(7.0f));
    FileList list = Load(drive);
    PlacingDb db(dir_ / "db");
    {
        // Everything but the new file is there already.
        FileList old;
        for (auto& e : list)
            if (e.Path.find("new.TAC") == std::string::npos) old.push_back(e);
        ScriptedPrompter prompter;
        PlaceFiles(db.ctx, old, {}, drive, prompter);
    }
    const std::string before = db.Dump();

    // Replace one, then Cancel at the next collision: nothing of the placing stays, not the
    // replaced row nor the new plant of new.TAC, whichever came first.
    ScriptedPrompter prompter;
    prompter.choices = {CollisionChoice::Replace, CollisionChoice::Cancel};
    DeviceContents contents;
    contents.SetFiles(std::move(list), drive, "000000042");
    const PlacingResult r = contents.PlaceInto(db.ctx, {}, prompter, false);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(prompter.collisions.size(), 2u);
    EXPECT_EQ(db.Dump(), before);

    // The file on disk says the same to a connection of its own.
    db.ctx.CloseAll();
    PlacingDb reopened(dir_ / "db", false);
    EXPECT_EQ(reopened.Dump(), before);
}

TEST_F(FilePlacing, EachFileIsPlacedBeforeTheNextIsRead) {
    // What keeps a large folder's placing small: a file's contents are gone before the next file
    // is read, and no file is read twice.
    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
    PlacingDb db(dir_ / "db");
    class Counting final : public FileSource {
    public:
        Counting(FileList list, PlacingDb& db) : list_(std::move(list)), db_(db) {}
        std::size_t Count() const override { return list_.size(); }
        std::string Path(std::size_t i) const override { return list_[i].Path; }
        const FileListEntry& Load(std::size_t i) override {
            loads.push_back(i);
            placedBefore.push_back(db_.Count("SELECT COUNT(*) FROM Measurements"));
            slot_ = FileListEntry{list_[i].Path, {}, {}};
            LoadEntry(slot_);
            return slot_;
        }
        std::vector<std::size_t> loads;
        std::vector<std::int64_t> placedBefore;

    private:
        FileList list_;
        PlacingDb& db_;
        FileListEntry slot_;
    };
    FileList names;
    ScanFolder(drive, kMeasurementFileFilter, names);
    Counting source(names, db);
    ScriptedPrompter prompter;
    const PlacingResult r = PlaceFiles(db.ctx, source, {}, drive, prompter);
    EXPECT_EQ(r.measurementsAdded, 8);
    EXPECT_EQ(r.filesRead, 8);

    std::vector<std::size_t> sorted = source.loads;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), names.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i);
    // The folder description comes first; every measurement file finds the one before it placed.
    ASSERT_NE(names[source.loads[0]].Path.find(kFolderDescriptionName), std::string::npos);
    EXPECT_EQ(source.placedBefore[1], 0);
    for (std::size_t k = 2; k < source.placedBefore.size(); ++k)
        EXPECT_GT(source.placedBefore[k], source.placedBefore[k - 1]) << names[source.loads[k]].Path;
}

TEST_F(FilePlacing, AFileGoneOrChangedSinceItWasFoundPlacesNothing) {
    // Placing reads the files again: what it would place must be what was read, or nothing.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const std::vector<Case> cases = {
        {"removed", [](const fs::path& f) { fs::remove(f); }},
        {"rewritten",
         [](const fs::path& f) {
             auto bytes = fx::ReadingFile(9.0f);
             bytes.push_back(0);
             fx::WriteFile(f, bytes);
         }},
        {"touched",
         [](const fs::path& f) { fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path drive = dir_ / c.what / "drive";
        fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
        FoundFiles found;
        ASSERT_EQ(ScanFolder(drive, kMeasurementFileFilter, found), 8);
        PlacingDb db(dir_ / c.what / "db");
        ScriptedPrompter prompter;
        // Unchanged, the files place as often as asked.
        DeviceContents contents;
        contents.SetFiles(found, drive, "000000042");
        EXPECT_EQ(contents.PlaceInto(db.ctx, {}, prompter, false).measurementsAdded, 8);
        const std::string before = db.Dump();

        const fs::path tac = drive / "PLANT1" / "SHOP" / "ROUTE1" / "PUMP1" / "0314_101700.TAC";
        c.change(tac);
        prompter.choices = {CollisionChoice::SkipAll};
        try {
            contents.PlaceInto(db.ctx, {}, prompter, false);
            ADD_FAILURE() << "placed a file that changed";
        } catch (const vmx::Error& e) {
            EXPECT_NE(std::string(e.what()).find(tac.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(db.Dump(), before);
    }
}

TEST_F(FilePlacing, RouteFilesBecomeTemplates) {
    // An entry naming its whole point (in the instrument's code page) is placed there, whatever
    // folder the route file was found in; a shorter one leaves the levels to the folders and the
    // selection: the route file's folder names the point, the selected route's ancestors the plant
    // and workshop, and the route gets a name of its own.
    struct Case {
        const char* pointPath;
        const char* plant;
    };
    const Case cases[] = {
        {"Завод/Цех 2/Route 1/Pump 1", "Завод\n  Цех 2\n    Route 1\n      Pump 1\n"},
        {"Pump 1", "Plant\n  Shop\n    Untitled route1\n      bin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointPath);
        const fs::path drive = dir_ / "drive";
        fs::remove_all(drive);
        fx::WriteFile(drive / "bin" / kRouteFileName,
                      BuildRouteFile(1, {fx::SpectrumRouteEntry(1, c.pointPath, "T1", fx::SpectrumTask{})}));
        PlacingDb db(dir_ / ("db" + std::to_string(&c - cases)));
        ScriptedPrompter prompter;
        const PlacingResult r =
            PlaceFiles(db.ctx, Load(drive, true), Selected({"Plant", "Shop", "Route"}), drive, prompter);
        EXPECT_EQ(r.measurementsAdded, 1);
        const std::string plant = db.Plant();
        EXPECT_EQ(plant.substr(0, plant.find("        ")), c.plant);
        const auto rows = db.Measurements();
        ASSERT_EQ(rows.size(), 1u);
        const std::string& name = rows[0].name;
        EXPECT_EQ(name.rfind("Template_10000", 0), 0u) << name;
        EXPECT_TRUE(rows[0].isTemplate);
        EXPECT_FALSE(rows[0].creationDate.has_value());
        EXPECT_EQ(rows[0].data.size(), 65u);
    }
}

TEST_F(FilePlacing, UnreadableAndEmptyFilesAreSkipped) {
    const fs::path drive = dir_ / "drive";
    fx::WriteFile(drive / "P" / "good.TAC", fx::ReadingFile(1.0f));
    fx::WriteFile(drive / "P" / "empty.FFT", {});
    fx::WriteFile(drive / "P" / "short.BAL", {1, 2, 3});
    fs::create_directories(drive / "P" / "folder.TAC");  // not a file at all
    PlacingDb db(dir_ / "db");
    ScriptedPrompter prompter;
    const PlacingResult r = PlaceFiles(db.ctx, Load(drive), {}, drive, prompter);
    EXPECT_EQ(r.measurementsAdded, db.Count("SELECT COUNT(*) FROM Measurements"));
    EXPECT_GE(r.filesSkipped, 1);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Measurements WHERE Name = 'good - Tachometer'"), 1);
}

TEST_F(FilePlacing, OddFilesAndFolderNamesNeitherHangNorBreakTheTree) {
    const fs::path drive = dir_ / "drive";
    fx::WriteFile(drive / "Plant\x1b[2J" / "Shop\tA" / "R" / "P\xff" / "good.TAC", fx::ReadingFile(1.0f));
    // A FIFO nobody writes to: opening it for reading the ordinary way waits for ever.
    ASSERT_EQ(::mkfifo((drive / "pipe.TAC").c_str(), 0600), 0);
    // Far longer than a reading can be: only what its kind holds is read.
    std::vector<std::uint8_t> longer = fx::ReadingFile(2.0f);
    longer.resize(8 << 20, 0xAA);
    fx::WriteFile(drive / "X" / "long.TAC", longer);
    PlacingDb db(dir_ / "db");
    ScriptedPrompter prompter;
    const FileList list = Load(drive);
    const PlacingResult r = PlaceFiles(db.ctx, list, {}, drive, prompter);
    EXPECT_EQ(r.measurementsAdded, 2);
    EXPECT_EQ(MaximumFileBytes(FileKindTacho), 64u * 1024);
    for (const auto& e : list) {
        if (e.Path.find("long.TAC") != std::string::npos) {
            EXPECT_EQ(e.File->FileSize, 64u * 1024);
        }
    }
    // Control characters became "?", bytes that are not text the replacement character.
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Factory WHERE NAME = 'Plant?[2J'"), 1);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Workshop WHERE NAME = 'Shop?A'"), 1);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM Location WHERE NAME = 'P\xEF\xBF\xBD'"), 1);

    // Placed again, the cleaned names find the same nodes.
    const PlacingResult again = PlaceFiles(db.ctx, list, {}, drive, prompter);
    EXPECT_EQ(again.nodesCreated, 0);
}

TEST_F(FilePlacing, CancelThroughProgressRollsBack) {
    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, DeviceKindM356A, 42);
    PlacingDb db(dir_ / "db");
    const std::string before = db.Dump();
    class CancelAfter final : public vmx::app::ProgressSink {
    public:
        void SetCaption(const std::string&) override {}
        void SetMaximum(std::int64_t) override {}
        void SetPosition(std::int64_t) override {}
        void Step(std::int64_t) override {}
        bool Cancelled() override { return ++asked > 3; }  // Ctrl+C after a few files
        int asked = 0;
    } progress;
    ScriptedPrompter prompter;
    DeviceContents contents;
    contents.SetFiles(Load(drive), drive, "000000042");
    const PlacingResult r = contents.PlaceInto(db.ctx, {}, prompter, false, &progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GT(progress.asked, 3);
    EXPECT_EQ(db.Dump(), before);
}

}  // namespace
