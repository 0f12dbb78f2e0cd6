// What was read from an instrument and the commands on it: reading from the emulator and from
// drives, failures and Cancel, loading and saving buffers, probing and the information figures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/log.h"
#include "app/settings.h"
#include "core/device/placing_fixture.h"
#include "core/device/sim_process.h"
#include "device/device_contents.h"
#include "device/device_information.h"
#include "device/file_copies.h"
#include "device/image_placing.h"
#include "device/link_clock.h"
#include "device/serial_link.h"
#include "fixtures/instrument_fixtures.h"
#include "tree/plant_tree.h"

namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using namespace vmx::device;
using vmx::app::Button;
using vmx::test::PlacingDb;
using vmx::test::ScriptedPrompter;
using vmx::test::SimProcess;

// Picks the first kind offered (with a folder for the folder kind) and remembers the offer.
class FirstChooser final : public DeviceChooser {
public:
    fs::path folder;
    std::vector<int> offered;
    DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool) override {
        offered = kinds;
        // front() needs a non-empty list, so this chooser may be asked only when at least one kind
        // is offered. The drive test relies on the order of the offer: the first entry is what
        // gets read.
        return {kinds.front(), folder};
    }
};

// The wait window: counts what arrived and presses Cancel once `cancelAt` bytes were received.
class WaitWindow final : public vmx::app::ProgressSink {
public:
    // A negative value switches Cancel off. Zero would cancel at the first question, because
    // position starts at 0.
    std::int64_t cancelAt = -1;
    // Atomic because the test with the killer thread polls it from there while the read is still
    // moving it.
    std::atomic<std::int64_t> position{0};
    std::vector<std::string> captions;
    void SetCaption(const std::string& c) override {
        // Drops a caption only when it repeats the one just before it, so front() is still the
        // first caption shown and a later return to an earlier caption is recorded again.
        if (captions.empty() || captions.back() != c) captions.push_back(c);
    }
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t p) override { position = p; }
    void Step(std::int64_t) override {}
    // Stays true for as long as position is at or past the limit, so a window used for a second
    // read needs its position set back first.
    bool Cancelled() override { return cancelAt >= 0 && position >= cancelAt; }
};

std::string LogText() { return vmx::test::ReadText(vmx::app::Home::LogFile()); }

// The folders of copies of files read that the program's Temp folder holds.
std::vector<fs::path> CopyFolders() {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code, a Temp folder that cannot be opened gives an end iterator, and the
    // result is an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(vmx::app::Home::TempDir(), ec))
        if (e.path().filename().string().rfind("ReadFiles.", 0) == 0) out.push_back(e.path());
    // Directory order is unspecified; sorting makes two calls comparable as whole vectors.
    std::sort(out.begin(), out.end());
    return out;
}

class Contents : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vmx::test::MakeTempDir("vmx-contents-");
        // Kept both in memory and on disk: the emulator and the buffer loading take the file, and
        // the results are compared with the bytes here.
        image_ = fx::MemoryImageFile(fx::SampleImage());
        vmx::test::WriteBytes(dir_ / "image.bin", image_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The environment refers to the fixture's own chooser, prompter and window, so what they
    // record can be checked after the read, and it carries over from one read to the next within a
    // test. Volumes start as null; tests that need volumes, a status callback or placedAtOnce set
    // them on the returned object.
    ReadingEnvironment Env(const std::string& port, int searchMask) {
        ProbeOptions probe;
        probe.port = PortId::Path(port);
        probe.baud = 115200;
        // One bit for each device kind, as in 1 << DeviceKindT58K; 0 searches for nothing, which
        // is enough for tests that hand the kind to ReadChosen themselves.
        probe.searchMask = searchMask;
        return ReadingEnvironment{probe, nullptr, chooser_, prompter_, window_, {}, false};
    }
    // The plant the sample image gives when placed directly.
    std::string DirectPlant() {
        // The database folder has a fixed name, so a test that calls this twice removes "direct"
        // in between; otherwise the second call would meet the rows of the first.
        PlacingDb db(dir_ / "direct");
        ImagePlacingOptions o;
        o.serialText = "123456789";
        // Goes round DeviceContents, which gives the tests a result to compare with that does not
        // depend on the reading code.
        PlaceMemoryImage(db.ctx, image_, o);
        return db.Plant();
    }

    fs::path dir_;
    std::vector<std::uint8_t> image_;
    FirstChooser chooser_;
    ScriptedPrompter prompter_;
    WaitWindow window_;
};

TEST_F(Contents, ReadFromTheEmulatorFillsTheDeviceMemoryAndPlacesAnywhere) {
    SimProcess sim({"--memory-kb", "128", "--reserved-pages", "1", "--image", (dir_ / "image.bin").string()},
                   dir_ / "sim.log");
    PlacingDb deviceMemory(dir_ / "temp", true, "VELMRX_TMP");
    DeviceContents contents;
    std::vector<std::string> status;
    // With a single bit set the offer can hold one kind at most, which makes the chooser's pick
    // predictable.
    ReadingEnvironment env = Env(sim.Path(), 1 << DeviceKindT58K);
    env.status = [&status](const std::string& s) { status.push_back(s); };
    const ReadOutcome r = contents.Read(false, env, &deviceMemory.ctx);

    ASSERT_EQ(r.status, ReadStatus::Image) << r.linkResult;
    EXPECT_EQ(chooser_.offered, std::vector<int>{DeviceKindT58K});
    EXPECT_TRUE(contents.ImageValid());
    EXPECT_EQ(contents.SerialText(), "123456789");
    EXPECT_EQ(contents.CaptionText(), "Data in device (device)");
    EXPECT_TRUE(r.deviceMemoryChanged);
    EXPECT_TRUE(r.collapseCurrentTree);
    EXPECT_EQ(window_.captions.front(), "Establishing connection...");
    ASSERT_FALSE(status.empty());
    // rfind with position 0 matches at the start only, so this is a prefix test; the rest of the
    // line is left open. The 5 agrees with the five measurements that PlaceInto adds further down.
    EXPECT_EQ(status.front().rfind("Total 5 nodes, ", 0), 0u);
    EXPECT_EQ(r.summary, status.front());  // for the status bar once the wait window is gone
    // An ASSERT, because the next line indexes the first entry and would read past the end of an
    // empty list.
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_NE(prompter_.asked[0].find("\"Fans\""), std::string::npos);
    const std::string log = LogText();
    EXPECT_NE(log.find("Read device started"), std::string::npos);
    EXPECT_NE(log.find("Read device successful"), std::string::npos);
    EXPECT_NE(log.find("Applying buffer to VELMRX_TMP"), std::string::npos);

    const std::string plant = DirectPlant();
    // What came over the serial line and was placed by the read has to give the same tree as
    // placing the image bytes directly.
    EXPECT_EQ(deviceMemory.Plant(), plant);

    // "Place data here" under a selected workshop: the route without a description goes there;
    // placing again adds nothing.
    PlacingDb main(dir_ / "main");
    const PlacingSelection shop = [] {
        PlacingSelection s;
        // The level is the index of the deepest selected name: 0 for a plant, 1 for a workshop.
        // Two names therefore go with level 1.
        s.level = 1;
        s.names = {"Plant", "Shop"};
        return s;
    }();
    const PlacingResult first = contents.PlaceInto(main.ctx, shop, prompter_, false);
    EXPECT_EQ(first.measurementsAdded, 5);
    EXPECT_NE(main.Plant().find("Plant\n  Shop\n    Fans\n      Fan 3\n"), std::string::npos) << main.Plant();
    const std::string once = main.Dump();
    EXPECT_EQ(contents.PlaceInto(main.ctx, shop, prompter_, false).measurementsAdded, 0);
    // The count of added measurements would not show a stray plant or route node; comparing the
    // dumps taken before and after does.
    EXPECT_EQ(main.Dump(), once);
}

TEST_F(Contents, AFailedOrCancelledReadLeavesNothingToPlace) {
    struct Case {
        const char* what;
        bool kill;             // the emulator dies in the middle
        ReadStatus status;
        const char* message;   // start of what the user is shown
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"emulator killed", true, ReadStatus::Failed, "Data recieve error: [", "Read device unsuccessful ("},
        {"cancelled", false, ReadStatus::Cancelled, "Data transferring was cancelled by user",
         "Read device interrupted by user"},
    };
    // The link's time-outs run faster, so that a dead line is given up on soon.
    ScaledClock fast(8);
    // Declared after the clock it installs, so it is destroyed first and the link never refers to
    // a clock that is gone.
    ScopedLinkClock useFast(fast);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts its own emulator, since the first one is killed. The memory of 256 KB
        // is 262144 bytes, so the 8192 bytes at which the cases strike are 1/32 of it and the
        // transfer is still far from its end.
        SimProcess sim({"--memory-kb", "256", "--baud", "115200"}, dir_ / "sim.log");
        PlacingDb deviceMemory(dir_ / c.what, true, "VELMRX_TMP");
        DeviceContents contents;
        // Something from before, to see that it goes.
        contents.SetImage(image_, "123456789", CaptionState::File);
        contents.PlaceInto(deviceMemory.ctx, {}, prompter_, false);
        // Without rows here, the check for an empty plant after the read would pass even if the
        // read cleared nothing.
        ASSERT_NE(deviceMemory.Plant(), "");

        prompter_.asked.clear();
        // The window is shared by both cases. A position of 8192 or more left by the first would
        // make Cancelled() true at the second case's first question, before any byte had arrived.
        window_.position = 0;
        window_.cancelAt = c.kill ? -1 : 8192;
        // Lets the killer thread leave its loop when the read ends before 8192 bytes have come;
        // without it the join below would wait for ever.
        std::atomic<bool> done{false};
        std::thread killer([&] {
            if (!c.kill) return;
            while (!done && window_.position < 8192) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sim.Stop();
        });
        ReadingEnvironment env = Env(sim.Path(), 1 << DeviceKindT58K);
        DeviceInfoRecord record;
        const ReadOutcome r = contents.ReadChosen({DeviceKindT58K, {}}, record, false, env, &deviceMemory.ctx);
        // The flag has to be set before the join, and the join has to come before the next ASSERT:
        // a failed ASSERT returns from the test, and destroying a thread that is still joinable
        // ends the whole program.
        done = true;
        killer.join();

        EXPECT_EQ(r.status, c.status) << r.linkResult;
        EXPECT_FALSE(contents.ImageValid());
        EXPECT_FALSE(contents.FileListValid());
        EXPECT_EQ(contents.Caption(), CaptionState::Empty);
        // Exactly one message: the failure or the cancel is reported once, and placing the old
        // image beforehand does not count because the list was cleared after it.
        ASSERT_EQ(prompter_.asked.size(), 1u);
        EXPECT_EQ(prompter_.asked[0].rfind(c.message, 0), 0u) << prompter_.asked[0];
        EXPECT_NE(LogText().find(c.logLine), std::string::npos);
        EXPECT_EQ(deviceMemory.Plant(), "");
        PlacingDb main(dir_ / (std::string(c.what) + "-main"));
        // A fresh database and no selection, so placed can be false only because the contents have
        // nothing left to give.
        EXPECT_FALSE(contents.PlaceInto(main.ctx, {}, prompter_, false).placed);
    }
}

TEST_F(Contents, ProbingOffersWhatTheSettingsEnableAndAnswers) {
    const int folderOnly = vmx::app::DeviceSearchMask(false, false, true);
    // An empty list of volumes keeps drives that happen to be mounted on the test machine out of
    // the result.
    const VolumeList none({});
    EXPECT_EQ(ProbeDevices(ProbePurpose::Reading, {PortId{}, 9600, folderOnly, {}}, none).found,
              std::vector<int>{DeviceKindFolder});
    // A plain folder is offered for reading only; the same options give nothing for writing or for
    // the information figures.
    EXPECT_TRUE(ProbeDevices(ProbePurpose::Writing, {PortId{}, 9600, folderOnly, {}}, none).found.empty());
    EXPECT_TRUE(ProbeDevices(ProbePurpose::Information, {PortId{}, 9600, folderOnly, {}}, none).found.empty());

    // An analyser answering with serial number 0 is not there.
    SimProcess zero({"--serial", "0"}, dir_ / "sim.log");
    // The port exists and something answers on it, so the empty result comes from the serial
    // number and not from a dead line.
    const ProbeResult serial =
        ProbeDevices(ProbePurpose::Reading, {PortId::Path(zero.Path()), 115200, 1 << DeviceKindT58K, {}}, none);
    EXPECT_TRUE(serial.found.empty());
    EXPECT_EQ(serial.records[DeviceKindT58K].found, 0);

    // The chooser's answer counts only for a kind it was offered, and a folder needs its path.
    struct Fixed final : DeviceChooser {
        // Returned whatever is offered, which lets the test give answers that do not fit the
        // offer.
        DeviceChoice answer;
        DeviceChoice ChooseDevice(const std::vector<int>&, bool) override { return answer; }
    } fixed;
    // The kind was offered but the path is empty, so the choice does not count.
    fixed.answer = {DeviceKindFolder, {}};
    EXPECT_FALSE(ChooseDevice(fixed, {DeviceKindFolder}, false).Chosen());
    // Here the kind itself is missing from the offer. The call with an empty offer below has to
    // come out as not chosen as well.
    fixed.answer = {DeviceKindT58K, {}};
    EXPECT_FALSE(ChooseDevice(fixed, {DeviceKindFolder}, false).Chosen());
    EXPECT_FALSE(ChooseDevice(fixed, {}, false).Chosen());
}

TEST_F(Contents, ADriveIsFoundByItsSystemFileAndReadWithItsFiles) {
    const fs::path drive = dir_ / "usb";
    fx::WriteDriveFolder(drive, DeviceKindM356B, 4711);
    // Its extension is not one of a measurement file, so the counts below stay at 8.
    fx::WriteFile(drive / "notes.txt", {'x'});
    // A list made by hand takes the place of the mounted drives, so the search looks at the test's
    // folder.
    const VolumeList volumes({Volume{drive, "", 1 << 20, 1 << 19}});
    PlacingDb deviceMemory(dir_ / "temp", true, "VELMRX_TMP");
    DeviceContents contents;
    // Drives and folders are enabled but no serial kind, which is why the empty port does no harm.
    ReadingEnvironment env = Env("", vmx::app::DeviceSearchMask(false, true, true));
    env.volumes = &volumes;
    const ReadOutcome r = contents.Read(false, env, &deviceMemory.ctx);
    // The detected drive comes before the folder kind. The chooser takes the first entry, so the
    // read that follows is of the drive, not of a folder.
    EXPECT_EQ(chooser_.offered, (std::vector<int>{DeviceKindM356B, DeviceKindFolder}));
    ASSERT_EQ(r.status, ReadStatus::Files);
    // The number 4711 written to the drive is padded with zeros to nine digits.
    EXPECT_EQ(contents.SerialText(), "000004711");
    EXPECT_EQ(contents.Files().size(), 8u);
    EXPECT_EQ(contents.DriveRoot(), drive);
    EXPECT_EQ(r.summary, "8 of 8 files read from " + drive.string());
    EXPECT_FALSE(r.nothingFound);
    // These names do not come from the folders PLANT1 and SHOP but from the folder description on
    // the drive, so this also shows that the description was read.
    EXPECT_EQ(deviceMemory.Plant().rfind("Northern plant\n  Pump station\n", 0), 0u) << deviceMemory.Plant();
    EXPECT_NE(LogText().find("Applying files to VELMRX_TMP"), std::string::npos);

    // A folder with no matching file: no message, nothing to place.
    fs::create_directories(dir_ / "empty");
    fx::WriteFile(dir_ / "empty" / "readme.txt", {'x'});
    chooser_.folder = dir_ / "empty";
    prompter_.asked.clear();
    DeviceInfoRecord record;
    const ReadOutcome none = contents.ReadChosen({DeviceKindFolder, dir_ / "empty"}, record, false, env, &deviceMemory.ctx);
    EXPECT_EQ(none.status, ReadStatus::NoFiles);
    EXPECT_TRUE(prompter_.asked.empty());
    EXPECT_FALSE(contents.FileListValid());
    // The rows of the drive read before are gone: a read that finds nothing still empties the
    // device memory.
    EXPECT_EQ(deviceMemory.Plant(), "");
    // What was found is said for the status bar.
    EXPECT_EQ(none.summary, "No measurement files in " + (dir_ / "empty").string());
    EXPECT_TRUE(none.nothingFound);
    // A file with the right name but nothing readable in it does not count.
    fx::WriteFile(dir_ / "empty" / "junk.fft", {});
    const ReadOutcome junk = contents.ReadChosen({DeviceKindFolder, dir_ / "empty"}, record, false, env, &deviceMemory.ctx);
    // The 1 counts files whose name matches, the 0 those that could be read. The text file is in
    // neither figure, and nothingFound goes by the files read, so it is true despite the match.
    EXPECT_EQ(junk.summary, "0 of 1 files read from " + (dir_ / "empty").string());
    EXPECT_TRUE(junk.nothingFound);
    EXPECT_EQ(deviceMemory.Plant(), "");
}

TEST_F(Contents, FilesReadArePlacedAfterTheirFolderIsGone) {
    // A drive is read, unplugged, and placed later: from the copies the read kept, the rows are
    // those of placing straight from the folder, the dates (modification times) included.
    for (const bool routes : {false, true}) {
        SCOPED_TRACE(routes ? "routes" : "measurements");
        // Both passes share one test directory, so each works in a subfolder of its own and finds
        // no databases or files of the other.
        const fs::path work = dir_ / (routes ? "routes" : "measurements");
        const fs::path drive = work / "usb";
        fx::WriteDriveFolder(drive, DeviceKindM356B, 4711);
        // A FIFO under a measurement name is neither copied nor waited on.
        ASSERT_EQ(::mkfifo((drive / "PLANT1" / "SHOP" / "ROUTE1" / "PUMP1" / "fifo.FFT").c_str(), 0600), 0);
        // Every file gets an old time of its own, 7 minutes and 123457 ns after the one before. A
        // copy stamped with the moment of copying, or with another file's time, would give other
        // dates in the dump.
        auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        for (const auto& e : fs::recursive_directory_iterator(drive)) {
            // Leaves out folders and also the FIFO, which is not a regular file.
            if (!e.is_regular_file()) continue;
            fs::last_write_time(e.path(), when);
            when += std::chrono::minutes(7) + std::chrono::nanoseconds(123457);
        }
        PlacingSelection shop;
        shop.level = 1;
        shop.names = {"Plant", "Shop"};
        DeviceInfoRecord record;

        PlacingDb direct(work / "direct");
        {
            DeviceContents contents;
            ReadingEnvironment env = Env("", 0);
            // When the files are placed straight away the drive is still there, so the read makes
            // no copies; the other read below leaves this off and must make them.
            env.placedAtOnce = true;
            ASSERT_EQ(contents.ReadChosen({DeviceKindFolder, drive}, record, routes, env, nullptr).status,
                      ReadStatus::Files);
            EXPECT_FALSE(contents.Files().HasCopies());
            EXPECT_GT(contents.PlaceInto(direct.ctx, shop, prompter_, false).measurementsAdded, 0);
        }

        PlacingDb deviceMemory(work / "temp", true, "VELMRX_TMP");
        DeviceContents contents;
        ReadingEnvironment env = Env("", 0);
        ASSERT_EQ(contents.ReadChosen({DeviceKindFolder, drive}, record, routes, env, &deviceMemory.ctx).status,
                  ReadStatus::Files);
        EXPECT_TRUE(contents.Files().HasCopies());
        // Has to come after the read and before the placing, so that the rows can come from
        // nothing but the copies.
        fs::remove_all(drive);
        // Two databases, because placing must not use up the copies: the second has to get the
        // same rows as the first.
        for (const char* target : {"main", "additional"}) {
            PlacingDb db(work / target);
            const PlacingResult placed = contents.PlaceInto(db.ctx, shop, prompter_, false);
            EXPECT_EQ(db.Dump(), direct.Dump()) << target;
            // The FIFO has a measurement extension, so the measurement filter finds it and each
            // placing skips it once. The route filter does not match it, hence 0.
            EXPECT_EQ(placed.filesSkipped, routes ? 0 : 1);  // the FIFO
        }
        EXPECT_EQ(CopyFolders().size(), 1u);
        // The contents object is still alive here, so it is this call and not the destructor that
        // removes the folder.
        contents.Release();
        EXPECT_TRUE(CopyFolders().empty());
    }
}

TEST_F(Contents, CopiesLastUntilTheNextReadAndStaleOnesGo) {
    const fs::path drive = dir_ / "usb";
    fx::WriteDriveFolder(drive, DeviceKindM356B, 4711);
    // Left by a run that ended without removing it, and one another running program holds.
    const fs::path stale = vmx::app::Home::TempDir() / "ReadFiles.stale";
    fx::WriteFile(stale / "0", {'x'});
    // Its folder must outlive every read in this test, although it lies beside the stale one and
    // has the same name prefix.
    const FileCopies held(vmx::app::Home::TempDir());
    DeviceContents contents;
    ReadingEnvironment env = Env("", 0);
    DeviceInfoRecord record;
    ASSERT_EQ(contents.ReadChosen({DeviceKindFolder, drive}, record, false, env, nullptr).status, ReadStatus::Files);
    std::vector<fs::path> folders = CopyFolders();
    // One folder is the held one, the other belongs to the read just made; the stale one would
    // have made three.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_FALSE(fs::exists(stale));
    // The name of the new folder is not known beforehand, so it is found as the one that is not
    // held.
    const fs::path first = folders[0] == held.Dir() ? folders[1] : folders[0];
    EXPECT_FALSE(fs::is_empty(first));

    // A new read replaces the copies; a serial read that fails drops them too.
    ASSERT_EQ(contents.ReadChosen({DeviceKindFolder, drive}, record, false, env, nullptr).status, ReadStatus::Files);
    folders = CopyFolders();
    // Still two and not three: the second read's folder took the place of the first one's.
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_FALSE(fs::exists(first));
    // Nothing creates this path, so the port cannot be opened and the read fails without an
    // emulator.
    ReadingEnvironment noPort = Env((dir_ / "no-port").string(), 1 << DeviceKindT58K);
    const ReadOutcome serial = contents.ReadChosen({DeviceKindT58K, {}}, record, false, noPort, nullptr);
    EXPECT_EQ(serial.status, ReadStatus::Failed);
    EXPECT_EQ(CopyFolders(), std::vector<fs::path>{held.Dir()});
}

TEST_F(Contents, AReadWithoutRoomForTheCopiesFailsAndSaysWhy) {
    // A sparse file as large as no disk here: the room is checked before anything is copied.
    const fs::path drive = dir_ / "usb";
    fx::WriteDriveFolder(drive, DeviceKindM356B, 4711);
    fx::WriteFile(drive / "HUGE.FFT", {});
    // 8 << 40 bytes are 8 TiB, or 8388608 MB; the message below names 8388609 because the other
    // files come on top. The shift is done in uintmax_t, since an int cannot hold the result.
    fs::resize_file(drive / "HUGE.FFT", std::uintmax_t{8} << 40);
    PlacingDb deviceMemory(dir_ / "temp", true, "VELMRX_TMP");
    DeviceContents contents;
    contents.SetImage(image_, "123456789", CaptionState::File);
    contents.PlaceInto(deviceMemory.ctx, {}, prompter_, false);
    ASSERT_NE(deviceMemory.Plant(), "");

    ReadingEnvironment env = Env("", 0);
    DeviceInfoRecord record;
    const ReadOutcome r = contents.ReadChosen({DeviceKindFolder, drive}, record, false, env, &deviceMemory.ctx);
    EXPECT_EQ(r.status, ReadStatus::Failed);
    ASSERT_EQ(prompter_.asked.size(), 1u);
    const std::string& said = prompter_.asked[0];
    EXPECT_EQ(said.rfind("Data recieve error: [The copies of the files read need 8388609 MB in ", 0), 0u) << said;
    // The text is taken from the system at run time, as its wording for this error differs between
    // platforms.
    EXPECT_NE(said.find(std::system_category().message(ENOSPC)), std::string::npos) << said;
    EXPECT_NE(LogText().find("Read device unsuccessful (The copies"), std::string::npos);
    // Neither side survives: the new file list is not kept, and the image set before the read is
    // dropped too.
    EXPECT_FALSE(contents.FileListValid());
    EXPECT_FALSE(contents.ImageValid());
    EXPECT_EQ(deviceMemory.Plant(), "");
    EXPECT_TRUE(CopyFolders().empty());
}

TEST_F(Contents, CancelWhileTheFilesAreReadLeavesNothingRead) {
    // The files are read as they go into the device memory: Cancel there ends the read as Cancel
    // in the scan does, with the device memory emptied and nothing left to place.
    const fs::path drive = dir_ / "usb";
    fx::WriteDriveFolder(drive, DeviceKindM356B, 4711);
    PlacingDb deviceMemory(dir_ / "temp", true, "VELMRX_TMP");
    DeviceContents contents;
    contents.SetImage(image_, "123456789", CaptionState::File);
    contents.PlaceInto(deviceMemory.ctx, {}, prompter_, false);
    ASSERT_NE(deviceMemory.Plant(), "");

    class CancelWhileLoading final : public vmx::app::ProgressSink {
    public:
        // Set once the status text "Data loading" has been seen. Until then Cancelled() answers
        // false without counting, so the scan before it runs to its end.
        bool loading = false;
        int polls = 0;
        void SetCaption(const std::string&) override {}
        void SetMaximum(std::int64_t) override {}
        void SetPosition(std::int64_t) override {}
        void Step(std::int64_t) override {}
        // The && stops before the increment while loading is false, so polls counts questions from
        // the loading stage alone: the first three are answered false, the fourth and later ones
        // true.
        bool Cancelled() override { return loading && ++polls > 3; }
    } sink;
    // Built by hand because Env() would pass the fixture's window instead of this sink. Default
    // probe options will do, as the kind is given to ReadChosen directly.
    ReadingEnvironment env{ProbeOptions{}, nullptr, chooser_, prompter_, sink, {}, false};
    // The flag is or-ed with its old value, so later status texts do not switch it off again.
    env.status = [&sink](const std::string& s) { sink.loading = sink.loading || s == "Data loading"; };
    DeviceInfoRecord record;
    const ReadOutcome r = contents.ReadChosen({DeviceKindFolder, drive}, record, false, env, &deviceMemory.ctx);
    // Shows that Cancel was really answered during loading, and that the read did not end for some
    // other reason first.
    EXPECT_GT(sink.polls, 3);
    EXPECT_EQ(r.status, ReadStatus::Cancelled);
    EXPECT_FALSE(contents.FileListValid());
    EXPECT_FALSE(contents.ImageValid());
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_EQ(prompter_.asked[0], "Data transferring was cancelled by user");
    EXPECT_EQ(deviceMemory.Plant(), "");
    EXPECT_TRUE(CopyFolders().empty());
    PlacingDb main(dir_ / "main");
    EXPECT_FALSE(contents.PlaceInto(main.ctx, {}, prompter_, false).placed);
}

TEST_F(Contents, LoadingAndSavingBuffers) {
    PlacingDb deviceMemory(dir_ / "temp", true, "VELMRX_TMP");
    // Its content differs from the sample image, so a load that replaced the buffer too early
    // would show in the comparison.
    const std::vector<std::uint8_t> previous = vmx::test::RandomBytes(1000, 5);
    DeviceContents contents;
    contents.SetImage(previous, "000000001", CaptionState::Device);

    // Cancel at the software-date question leaves the current image as it was.
    prompter_.answers["strReadBufferDateQuestion"] = Button::Cancel;
    EXPECT_EQ(contents.LoadBufferFile(dir_ / "image.bin", prompter_, &deviceMemory.ctx, false),
              DeviceContents::LoadResult::Cancelled);
    EXPECT_EQ(prompter_.asked.back(), "Is this data buffer saved from device wich software date later then 01/01/2008?");
    EXPECT_TRUE(contents.ImageValid());
    EXPECT_EQ(contents.Image(), previous);
    // The serial text belongs to the image and must stay with it; a new text beside the old bytes
    // would be a mixed state.
    EXPECT_EQ(contents.SerialText(), "000000001");

    // The answer chooses the serial text the conversion compares.
    for (const auto& [answer, serial] : {std::pair{Button::Yes, "080131999"}, std::pair{Button::No, "071231999"}}) {
        prompter_.answers["strReadBufferDateQuestion"] = answer;
        ASSERT_EQ(contents.LoadBufferFile(dir_ / "image.bin", prompter_, &deviceMemory.ctx, false),
                  DeviceContents::LoadResult::Loaded);
        // The serial text of a loaded file follows from the answer alone; the same file gives two
        // different ones here.
        EXPECT_EQ(contents.SerialText(), serial);
        EXPECT_EQ(contents.Image(), image_);
        EXPECT_EQ(contents.CaptionText(), "Data in device (file)");
        EXPECT_EQ(deviceMemory.Plant(), DirectPlant());
        // DirectPlant() makes its database in this folder, so it is removed to let the second
        // answer start from an empty one.
        fs::remove_all(dir_ / "direct");
    }

    // "Save buffer" writes the image byte for byte; the file dialog's Cancel writes nothing.
    prompter_.file = dir_ / "saved.bin";
    ASSERT_TRUE(contents.SaveBuffer(prompter_));
    EXPECT_EQ(vmx::test::ReadBytes(dir_ / "saved.bin"), image_);
    // With no file set the prompter acts as a cancelled dialog, for saving and for loading alike.
    prompter_.file.reset();
    EXPECT_FALSE(contents.SaveBuffer(prompter_));
    EXPECT_FALSE(contents.LoadBuffer(prompter_, &deviceMemory.ctx, false));

    // An empty or unreadable file is refused (an empty one with the memory message) and the image
    // read before stays, byte for byte.
    vmx::test::WriteBytes(dir_ / "empty.bin", {});
    // The order matters for the check after the loop, which looks for the empty file's message at
    // a fixed distance from the end.
    for (const fs::path& bad : {dir_ / "empty.bin", dir_ / "missing.bin"}) {
        prompter_.answers["strReadBufferDateQuestion"] = Button::Yes;
        EXPECT_EQ(contents.LoadBufferFile(bad, prompter_, &deviceMemory.ctx, false),
                  DeviceContents::LoadResult::Failed);
        EXPECT_TRUE(contents.ImageValid());
        EXPECT_EQ(contents.Image(), image_);
    }
    // Each attempt leaves two entries, the date question and then the error. After both files the
    // last four are question, error, question, error, so size() - 3 is the error for the empty
    // file.
    EXPECT_EQ(prompter_.asked[prompter_.asked.size() - 3],
              "Not enoug memory to complete operation, close several applications and retry ");
}

vmx::device::DeviceInfoRecord InfoBlock(int memoryKb, int free128, int reserved, int newerKb, bool newer) {
    DeviceInfoRecord r;
    auto put = [&r](std::size_t at, int v) {
        // Low byte first, so each value takes two bytes and must lie in 0 to 65535. For example
        // 3840 is 0x0F00 and is stored as 0x00, 0x0F.
        r.info[at] = static_cast<std::uint8_t>(v);
        r.info[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put(0, memoryKb);
    put(2, free128);
    // The voltages are held in tenths: 72 is expected back as "7.20 V", and the 31 below as "3.10
    // V".
    put(4, 72);
    put(6, 31);
    put(14, reserved);
    put(16, 77);
    put(22, newerKb);
    r.info[30] = newer ? 1 : 0;
    r.found = 1;
    return r;
}

TEST(Information, FiguresOfEachFamily) {
    struct Case {
        DeviceInfoRecord record;
        const char* size;
        const char* free;
        const char* used;
    };
    const std::vector<Case> cases = {
        {InfoBlock(512, 3840, 1, 0, false), "512 Kb", "100.0 %", ""},
        {InfoBlock(512, 1920, 1, 0, false), "512 Kb", "50.0 %", ""},
        {InfoBlock(2048, 1984, 1, 1024, true), "1024 Kb", "25.0 %", "1984 Kb"},
        {InfoBlock(32, 10, 1, 0, false), "32 Kb", "", ""},  // no room for measurements at all
    };
    for (const auto& c : cases) {
        const InstrumentFigures f = SerialFigures(c.record);
        EXPECT_EQ(f.memorySize, c.size);
        // The share is taken of the memory less 32 KB, with free space in units of 128 bytes. 512
        // KB are 4096 units, less 256 leaves 3840: 3840 free is 100 %, 1920 is 50 %. For 1024 KB
        // it is 8192 - 256 = 7936, and 1984 of that is 25 %. With 32 KB nothing is left to divide
        // by, so the text stays empty.
        EXPECT_EQ(f.memoryFree, c.free);
        EXPECT_EQ(f.usedForData, c.used);
        EXPECT_EQ(f.serialNumber, "№ 000000077");
        EXPECT_EQ(f.battery, "7.20 V");
        EXPECT_EQ(f.lithiumBattery, "3.10 V");
    }

    ProbeResult probe;
    DeviceInfoRecord drive;
    drive.driveSizeKb = 1000;
    drive.driveFreeKb = 250;
    // Only the low byte of the serial number is set; the other bytes stay zero, which gives 5.
    drive.info[16] = 5;
    probe.records[DeviceKindM356V2A] = drive;
    probe.records[DeviceKindR4Q82] = drive;
    // The order is deliberately not that of the pages: DeviceKindR4Q82 stands first, yet page 4,
    // which shows DeviceKindM356V2A, is expected to be the active one.
    probe.found = {DeviceKindR4Q82, DeviceKindM356V2A};
    SelectionSummary selection{2, 3, 10};
    const DeviceInformation info = CollectInformation(probe, selection);
    ASSERT_EQ(info.pages.size(), 8u);
    EXPECT_EQ(info.pages[4].title, "M356(A)");
    EXPECT_TRUE(info.pages[4].detected);
    EXPECT_EQ(info.pages[4].kind, DeviceKindM356V2A);
    EXPECT_EQ(info.pages[4].memorySize, "1000 Kb");
    // For a drive the free space is given in Kb, not as a percentage as for the serial
    // instruments.
    EXPECT_EQ(info.pages[4].memoryFree, "250 Kb");
    EXPECT_EQ(info.pages[4].serialNumber, "№ 000000005");
    EXPECT_EQ(info.activePage, 4);
    EXPECT_FALSE(info.pages[0].detected);
    EXPECT_EQ(info.pages[0].notDetectedText, "T58K not detected");
    EXPECT_EQ(info.pages[7].notDetectedText, "Kalvex Not Detected");
    // The 10 in the selection counts blocks of 128 bytes: 10 * 128 = 1280.
    EXPECT_EQ(info.selection.Volume(), "1280 bytes");
}

TEST_F(Contents, RecentFoldersKeepTheNewestFirstAcrossRuns) {
    // The "config" folder does not exist yet, so the first Add has to create it to succeed.
    const fs::path file = dir_ / "config" / "velmorix.ini";
    {
        // The inner block ends this object's life before the second one is made, so the second can
        // know the folders only from the file.
        RecentDeviceFolders recent(file);
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(recent.Add("/media/f" + std::to_string(i)));
        ASSERT_TRUE(recent.Add("/media/f5"));  // chosen again: back to the top, not twice
    }
    const RecentDeviceFolders again(file);
    // Twelve different folders were added, so the list has reached its limit and the oldest
    // entries have dropped out. The size is checked first because the lines below index into the
    // list.
    ASSERT_EQ(again.Folders().size(), RecentDeviceFolders::kMaxFolders);
    EXPECT_EQ(again.Folders()[0], "/media/f5");
    EXPECT_EQ(again.Folders()[1], "/media/f11");
    EXPECT_EQ(std::count(again.Folders().begin(), again.Folders().end(), "/media/f5"), 1);
}

TEST(Selection, ATreeNodeGivesItsAncestorsNames) {
    vmx::storage::TdmData unused("Session_sel", "VELMRX_SEL");
    // The tree needs a data object to be constructed, but its nodes are appended by hand here and
    // no database is read.
    vmx::tree::PlantTree tree(0, unused);
    vmx::storage::PlantRow row;
    row.name = "Plant";
    auto* plant = tree.Append(nullptr, vmx::tree::MakeNode(0, row));
    row.name = "Shop";
    auto* shop = tree.Append(plant, vmx::tree::MakeNode(1, row));
    auto* placeholder = tree.Append(shop, vmx::tree::MakePlaceholder(2));

    // The placeholder sets the level to 2 but gives no name, so the route stays open while plant
    // and workshop come from the nodes above it.
    const PlacingSelection s = SelectionFromTree(placeholder);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.DefaultPlant(), "Plant");
    EXPECT_EQ(s.DefaultWorkshop(), "Shop");
    EXPECT_EQ(s.FileDefaults(), (std::array<std::string, 4>{"Plant", "Shop", "", ""}));
    // No node at all gives level -1, which keeps it apart from a selected plant at level 0.
    EXPECT_EQ(SelectionFromTree(nullptr).level, -1);
    // A placeholder root (an empty tree) names nothing.
    vmx::tree::PlantTree empty(0, unused);
    const PlacingSelection root = SelectionFromTree(empty.Append(nullptr, vmx::tree::MakePlaceholder(0)));
    EXPECT_EQ(root.DefaultPlant(), "");
}

}  // namespace
