// Writing the marked part of a plant to an instrument: the memory image read back with the
// program's own reader, the transfer through the emulator, and the files of a drive analyser
// read back with the instrument-file readers.
#include <gtest/gtest.h>

#include "app/log.h"
#include "base/byte_order.h"
#include "base/crc.h"
#include "base/date_time.h"
#include "core/device/placing_fixture.h"
#include "core/device/sim_process.h"
#include "device/byte_order_conversion.h"
#include "device/device_contents.h"
#include "device/file_loader.h"
#include "device/folder_description.h"
#include "device/link_clock.h"
#include "device/memory_image.h"
#include "device/route_files.h"
#include "device/route_writing.h"
#include "device/serial_link.h"
#include "device/task_records.h"
#include "fixtures/instrument_fixtures.h"
#include "records/headers.h"
#include "tree/checking.h"
#include "tree/tree_loader.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using test::PlacingDb;
using test::ScriptedPrompter;
using test::SimProcess;

// The image keeps the speed as an index, not as a number of bits; 115200 comes back as BaudIndex
// 4.
constexpr int kBaud = 115200;

// Builds a header with known fields, so a test can follow single values into an image, a spectrum
// file or a route entry. The inputs count from zero: 1 and 2 stand for "in 2" and "in 3". The line
// count is fixed at 800 and is checked again after conversion.
TemplateHeader SpectrumHeader(int kind, std::uint16_t fmax, int input1, int input2) {
    TemplateHeader h{};
    // The kind sits above the two low bits of byte 15. Those bits are 2 here and 0 in OtherHeader.
    h[15] = static_cast<std::uint8_t>(kind << 2 | 2);
    base::PutU16(h, 64, fmax);
    base::PutU16(h, 20, 800);
    h[2] = 1;   // Hanning
    h[1] = 0x80;  // 10 Hz high-pass
    base::PutU16(h, 22, 1);
    base::PutU16(h, 24, static_cast<std::uint16_t>(input1));
    base::PutU16(h, 26, 2);
    base::PutU16(h, 28, static_cast<std::uint16_t>(input2));
    base::PutU16(h, 30, 3);
    base::PutU16(h, 32, 1);
    base::PutU16(h, 34, 8);
    h[36] = 2;
    return h;
}

// Fills the header with bytes drawn from a seed, for tests that need it carried over byte for
// byte. Each caller passes its own seed, so a header that ended up with the wrong task would not
// compare equal.
TemplateHeader OtherHeader(int kind, unsigned seed) {
    const auto bytes = test::RandomBytes(kHeaderSize, seed);
    TemplateHeader h{};
    std::copy(bytes.begin(), bytes.end(), h.begin());
    // Set after the copy, or the random byte would decide the kind, and with it which tasks a
    // device filter accepts.
    h[15] = static_cast<std::uint8_t>(kind << 2);
    return h;
}

// A plant with two workshops; the first has two routes, with templates and measurements mixed.
class Writing : public ::testing::Test {
protected:
    // Builds database, nodes and measurements first and loads the tree last, because the tree
    // shows only what was stored when it was loaded. The order of the Store calls matters too:
    // expected record numbers and file suffixes follow it.
    void SetUp() override {
        dir_ = test::MakeTempDir("vmx-write-");
        db_ = std::make_unique<PlacingDb>(dir_ / "db");
        auto& ctx = db_->ctx;
        // A database of the current version, as the tree loads only those.
        storage::RawSql(ctx).Exec(
            "INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 1)");
        // The second argument is the level: 0 plant, 1 workshop, 2 route, 3 point; measurements
        // are addressed as level 4. The last argument is the parent's id.
        plant_ = storage::CreateNode(ctx, 0, "Northern plant", 0);
        shop_ = storage::CreateNode(ctx, 1, "Pump station", plant_);
        const auto route1 = storage::CreateNode(ctx, 2, "Route 1", shop_);
        pump1_ = storage::CreateNode(ctx, 3, "Pump 1 drive end bearing", route1);
        pump2_ = storage::CreateNode(ctx, 3, "Pump 2", route1);
        const auto route2 = storage::CreateNode(ctx, 2, "Route 2", shop_);
        fan_ = storage::CreateNode(ctx, 3, "Fan", route2);
        const auto boilers = storage::CreateNode(ctx, 1, "Boilers", plant_);
        const auto route3 = storage::CreateNode(ctx, 2, "Route 3", boilers);
        Store(storage::CreateNode(ctx, 3, "Lone point", route3), "Elsewhere", 4, true,
              SpectrumHeader(DeviceKindM356A, 400, 0, 3), "");

        // Per point, the stored order is t1, m1, t2 for pump 1 and t3, t3b for pump 2, then m2, t4
        // for the fan. With the measurements left out, the tasks count as t1 = 1, t2 = 2, t3 = 3,
        // t3b = 4, t4 = 5.
        t1_ = Store(pump1_, "Spectrum T58K", 4, true, SpectrumHeader(DeviceKindT58K, 1000, 0, 3), "first task");
        m1_ = Store(pump1_, "Measured", 4, false, OtherHeader(1, 1), "");
        t2_ = Store(pump1_, "Bearing", 2, true, OtherHeader(DeviceKindM356A, 2), "");
        t3_ = Store(pump2_, "Spectrum M356", 4, true, SpectrumHeader(DeviceKindM356A, 2000, 1, 2), "");
        t3b_ = Store(pump2_, "Spectrum M356 B", 4, true, SpectrumHeader(DeviceKindM356A, 500, 2, 3), "");
        m2_ = Store(fan_, "Fan speed", 1, false, OtherHeader(0, 3), "");
        t4_ = Store(fan_, "Temperature", 11, true, OtherHeader(DeviceKindM356V2A, 4), "");
        // Lets the drive tests get past the question asked before anything is written to a drive.
        prompter_.answers["strWriteDriveQuestion"] = app::Button::Ok;
        Reload();
    }
    // The tree was built on the database's context, so it goes first. The directory goes last,
    // once the database in it is closed.
    void TearDown() override {
        tree_.reset();
        db_.reset();
        fs::remove_all(dir_);
    }

    // Stores one row under a point and returns its id. Only a measurement gets a creation date,
    // 45000.5, which is noon on 2023-03-15; a template has none.
    std::int64_t Store(std::int64_t point, const std::string& name, int type, bool isTemplate,
                       const TemplateHeader& header, const std::string& remark) {
        records::MeasurementRow m;
        m.pointId = point;
        m.name = name;
        m.kind = type;
        m.alarm = isTemplate ? 0 : 1;
        m.isTemplate = isTemplate;
        if (!isTemplate) m.creationDate = 45000.5;
        m.header.assign(header.begin(), header.end());
        m.data.assign(65, 0);
        m.data[0] = 3;
        // Three recognisable characters follow the leading 3, ending in the type: type 4 gives
        // "AB4", which the route file tests look for. The sum is a plain character code, so type
        // 11 gives 59, a semicolon, not two digits.
        m.data[1] = 'A', m.data[2] = 'B', m.data[3] = static_cast<std::uint8_t>('0' + type);
        m.dataRemark = remark;
        return storage::StoreMeasurement(db_->ctx, m);
    }
    // Needed after every change made directly in the database. It replaces the whole tree, so node
    // pointers taken earlier are dead, and tests mark their nodes after this call, not before.
    void Reload() {
        tree_ = std::make_unique<tree::PlantTree>(tree::kMainTree, db_->ctx);
        app::NullProgress none;
        ASSERT_TRUE(tree::LoadTree(*tree_, prompter_, none));
    }
    // An id is looked up together with its level.
    tree::TreeNode* Node(int level, std::int64_t id) { return tree_->Find(level, id); }
    void Mark(std::initializer_list<std::pair<int, std::int64_t>> nodes) {
        for (auto [level, id] : nodes) tree::CheckNode(*tree_, Node(level, id));
    }
    // Runs the whole path from marked nodes to image bytes: working set, plan, image. The records
    // start after reservedPages pages of 32768 bytes, so one page and one 4096-byte block make
    // 36864. No image is an exception here, since the tests go on to use the bytes.
    BuiltImage Build(int reservedPages = 1) {
        auto built = BuildUploadImage(CollectImagePlan(db_->ctx, tree::BuildWorkingSet(*tree_), tree::WorkingLevel(*tree_)),
                                      reservedPages, kBaud, kNow);
        if (!built) throw std::runtime_error("nothing built");
        return *built;
    }
    // Read from the database rather than kept by the fixture, so comparisons are made against what
    // was really stored.
    std::vector<std::uint8_t> HeaderOf(std::int64_t id) { return storage::ReadMeasurementRow(db_->ctx, id)->header; }

    // The fraction .25 is a quarter of a day. A fixed time makes file names predictable:
    // 1209_060000 is month and day, then the time.
    static constexpr double kNow = 46000.25;  // 2025-12-09 06:00
    fs::path dir_;
    std::unique_ptr<PlacingDb> db_;
    std::unique_ptr<tree::PlantTree> tree_;
    ScriptedPrompter prompter_;
    std::int64_t plant_ = 0, shop_ = 0, pump1_ = 0, pump2_ = 0, fan_ = 0;
    std::int64_t t1_ = 0, m1_ = 0, t2_ = 0, t3_ = 0, t3b_ = 0, m2_ = 0, t4_ = 0;
};

// The head records of an image: (point, route, number, type) in record order, route
// descriptions as type 170.
std::vector<std::array<int, 4>> Heads(const MemoryImage& image) {
    std::vector<std::array<int, 4>> heads;
    for (std::size_t i = 0; i < image.RecordCount(); ++i) {
        const ImageRecord r = image.Record(i);
        // Records that are not heads are passed over, so the result lists tasks and descriptions
        // only.
        if (r.IsHead()) heads.push_back({r.Point(), r.Route(), r.Number(), r.Type()});
    }
    return heads;
}

TEST_F(Writing, MarkedWorkshopWritesItsTemplatesIntoTheImage) {
    // Marking a workshop takes in everything below it, here both routes of the pump station and
    // none of the boilers.
    Mark({{1, shop_}});
    const BuiltImage built = Build();
    EXPECT_EQ(built.routes, 2);
    EXPECT_EQ(built.points, 3);
    // t1, t2, t3, t3b and t4; the measurements m1 and m2 are not counted.
    EXPECT_EQ(built.tasks, 5);
    // Five tasks and two route descriptions after the directory page, in whole 4096-byte blocks.
    EXPECT_EQ(built.bytes.size(), 36864u);
    const MemoryImage image(built.bytes);
    ASSERT_EQ(image.BaudIndex(), 4);

    // Names cut to 14 characters; points numbered across routes.
    std::vector<std::tuple<int, int, std::string>> dir;
    // An entry with point 0 names the route itself and stands before the entries of its points.
    for (const DirectoryEntry& e : image.Directory())
        if (!e.Free()) dir.emplace_back(e.Point, e.Route, e.Name);
    EXPECT_EQ(dir, (std::vector<std::tuple<int, int, std::string>>{
                       {0, 1, "Route 1"}, {1, 1, "Pump 1 drive e"}, {2, 1, "Pump 2"}, {0, 2, "Route 2"}, {3, 2, "Fan"}}));

    // Measurements below the workshop stay behind; each route ends with its description, which
    // takes a number too.
    EXPECT_EQ(Heads(image), (std::vector<std::array<int, 4>>{
                                {1, 1, 1, 4}, {1, 1, 2, 2}, {2, 1, 3, 4}, {2, 1, 4, 4}, {2, 1, 5, 170},
                                {3, 2, 6, 11}, {3, 2, 7, 170}}));
    const ImageRecord first = image.Record(0);
    // The header must arrive unchanged, including fields that the image code has no use for.
    EXPECT_TRUE(std::ranges::equal(first.Header(), HeaderOf(t1_)));
    EXPECT_EQ(first.Comment(), "first task");
    // A task is no measurement: its time of day is zero.
    EXPECT_FALSE(first.CountsAsMeasurement());
    EXPECT_TRUE(image.Measurements().empty());
    // Seven heads: five tasks and two descriptions. The checksum covers 120 bytes from offset 6,
    // so changing one of bytes 6 to 125 means computing it again.
    for (std::size_t i = 0; i < 7; ++i) {
        const ImageRecord r = image.Record(i);
        EXPECT_EQ(r.StoredCrc(), base::Crc16Arc(r.Bytes.subspan(6, 120))) << i;
    }
    // Index 4 is number 5 in the list above, the description that closes route 1. It carries the
    // day of kNow, 2025-12-09, with the time left at zero.
    const ImageRecord description = image.Record(4);
    EXPECT_EQ(description.TimeFields(), (std::array<std::uint8_t, 6>{25, 12, 9, 0, 0, 0}));
    EXPECT_EQ(base::GetU16(description.Bytes, 32), 1);
    const auto names = image.FindRouteDescription(1);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->Plant, "Northern plant");
    EXPECT_EQ(names->Workshop, "Pump station");
}

TEST_F(Writing, MarkedMeasurementsAreWrittenExactlyTemplateOrNot) {
    // Marking the measurement itself is what brings it in; under a marked workshop the same m1 is
    // left out. Both points belong to route 1, so a single description follows as number 3.
    Mark({{4, m1_}, {4, t3_}});
    const BuiltImage built = Build();
    EXPECT_EQ(built.tasks, 2);
    const MemoryImage image(built.bytes);
    EXPECT_EQ(Heads(image), (std::vector<std::array<int, 4>>{{1, 1, 1, 4}, {2, 1, 2, 4}, {2, 1, 3, 170}}));
    EXPECT_TRUE(std::ranges::equal(image.Record(0).Header(), HeaderOf(m1_)));
    EXPECT_TRUE(std::ranges::equal(image.Record(1).Header(), HeaderOf(t3_)));
    // A measurement keeps its day.
    EXPECT_EQ(image.Record(0).TimeFields(), (std::array<std::uint8_t, 6>{23, 3, 15, 0, 0, 0}));
}

TEST_F(Writing, ReservedPagesAndTheNodeLimit) {
    // The fixture keeps no id for route 1, so it is read back as the first child of the workshop.
    Mark({{2, storage::ReadChildRows(db_->ctx, 2, shop_).front().id}});
    const BuiltImage built = Build(3);
    ASSERT_EQ(built.bytes.size(), 3 * 32768u + 4096u);
    // The reserved pages stay zero; records start after them.
    EXPECT_TRUE(std::all_of(built.bytes.begin() + 32768, built.bytes.begin() + 3 * 32768, [](auto b) { return b == 0; }));
    // The first record begins exactly at byte 98304, which is 3 * 32768.
    EXPECT_EQ(built.bytes[3 * 32768 + 5], 4);

    // Workshops, routes and points together: 238 fit, 239 do not.
    const auto route = storage::ReadChildRows(db_->ctx, 2, shop_).back().id;
    // One workshop, two routes and three points make 6 nodes, and 232 more make 238. The plant is
    // not counted. The new points hold no tasks but count all the same, giving 3 + 232 = 235
    // points.
    for (int i = 0; i < 232; ++i) storage::CreateNode(db_->ctx, 3, "P" + std::to_string(i), route);
    Reload();
    Mark({{1, shop_}});
    EXPECT_EQ(Build().points, 235);
    storage::CreateNode(db_->ctx, 3, "one more", route);
    Reload();
    Mark({{1, shop_}});
    // Caught by hand because the text is shown to the user and has to match exactly. Reaching the
    // line after Build means the limit did not hold.
    try {
        Build();
        ADD_FAILURE() << "built";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Too many selected nodes - more than 239.\r\nUploading into device is not available!");
    }
}

// ---- through the emulator ----

class WritingSerial : public Writing {
protected:
    // Stands in for the user's choice: it takes the first kind offered and keeps the list for the
    // test to inspect. It needs at least one kind, as front() on an empty list is undefined.
    class OnlyChooser final : public DeviceChooser {
    public:
        std::vector<int> offered;
        DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool automatic) override {
            offered = kinds;
            EXPECT_TRUE(automatic);
            return {kinds.front(), {}};
        }
    };

    // Returns once the emulator has reported its terminal path, so Path() can be used at once. The
    // new process starts before the old one held in sim_ is ended, so a test that starts several
    // resets sim_ in between.
    SimProcess& Start(std::vector<std::string> args) {
        args.insert(args.end(), {"--memory-kb", "64", "--newer-layout", "1", "--save", (dir_ / "saved.bin").string()});
        sim_ = std::make_unique<SimProcess>(args, dir_ / "sim.log");
        return *sim_;
    }
    WriteOutcome Write(DeviceContents* contents = nullptr) {
        ProbeOptions probe;
        probe.port = PortId::Path(sim_->Path());
        probe.baud = kBaud;
        // The folder kind is searched for as well, so that the test can show it is not offered as
        // a target.
        probe.searchMask = 1 << DeviceKindT58K | 1 << DeviceKindFolder;
        WritingEnvironment env{probe, &noVolumes_, chooser_, prompter_, progress_};
        env.clock = [] { return kNow; };
        return WriteDataToDevice(*tree_, env, contents);
    }

    // An empty list, so the outcome does not depend on drives attached to the machine running the
    // tests.
    VolumeList noVolumes_{{}};
    OnlyChooser chooser_;
    test::RecordingProgress progress_;
    std::unique_ptr<SimProcess> sim_;
};

TEST_F(WritingSerial, ImageGoesToTheInstrumentAndReadsBackTheSame) {
    Start({"--free", "256"});  // all of 64 KB but the reserved page: nothing to lose
    Mark({{1, shop_}});
    DeviceContents contents;
    const WriteOutcome out = Write(&contents);
    ASSERT_EQ(out.status, WriteStatus::Written) << out.failure;
    EXPECT_EQ(chooser_.offered, std::vector<int>{DeviceKindT58K});  // a folder is never a write target
    // Just these two prompts: with nothing to lose, the question about data in the instrument is
    // not asked.
    EXPECT_EQ(prompter_.keys, (std::vector<std::string>{"strWriteStartTransfer", "strWriteTransferDone"}));
    EXPECT_EQ(prompter_.asked.front(), "Uploading will proceed through " + sim_->Path() +
                                           " at 115200 bit/sec\r\n Start data transfer?");
    // What was written is the buffer now, for "Save buffer".
    ASSERT_TRUE(contents.ImageValid());
    EXPECT_EQ(contents.Image(), out.image->bytes);

    std::size_t size = 0;
    std::vector<std::uint8_t> read;
    app::NullProgress none;
    // Reads over the same link with the program's own reader, so the check covers what the
    // emulator holds and not only what was sent.
    ASSERT_EQ(ReadMemoryImage(PortId::Path(sim_->Path()), kBaud, size, read, none), LinkResult::Ok);
    // Beyond the image the instrument's memory keeps what it held.
    const auto& sent = out.image->bytes;
    ASSERT_GE(read.size(), sent.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), read.begin()));
    // Cut to the length sent, or head records left in the memory beyond it could be counted too.
    // Seven are the five tasks and two descriptions.
    read.resize(sent.size());
    EXPECT_EQ(Heads(MemoryImage(read)).size(), 7u);
    const std::string log = test::ReadText(app::Home::LogFile());
    EXPECT_NE(log.find("WriteData:check devices"), std::string::npos);
    EXPECT_NE(log.find("WriteData:Chosen Vibroanalyzer T58K at " + sim_->Path()), std::string::npos);
}

TEST_F(WritingSerial, DataLeftInTheInstrumentIsAskedAbout) {
    // With 100 free instead of the 256 of an empty memory, the instrument counts as holding data.
    Start({"--free", "100"});
    Mark({{1, shop_}});
    prompter_.answers["strWriteDataInDevice"] = app::Button::No;
    // The answer No ends the run before the start question, and the emulator's log must show that
    // command 15 never reached it.
    EXPECT_EQ(Write().status, WriteStatus::Stopped);
    EXPECT_EQ(prompter_.keys, std::vector<std::string>{"strWriteDataInDevice"});
    EXPECT_EQ(test::ReadText(dir_ / "sim.log").find("command 15"), std::string::npos);
}

TEST_F(WritingSerial, TransferFailuresEndInTheErrorText) {
    // The clock is declared before the object that puts it in use, so it outlives that use. It
    // stays in force for both cases, which end in a device that does not respond.
    ScaledClock fast(4);
    ScopedLinkClock useFast(fast);
    Mark({{1, shop_}});
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    const Case cases[] = {
        {{"--nak", "1"}, "Data transfer error: [Unable to establish connection - device does not respond. Check the device connection]"},
        {{"--no-ack", "23"}, "Data transfer error: [Unable to establish connection - device does not respond. Check the device connection]"},
    };
    for (const Case& c : cases) {
        // The cases are const, so the common options are added to a copy.
        auto args = c.args;
        args.insert(args.end(), {"--free", "256"});
        Start(args);
        // The prompter collects over the whole test; without clearing, the second case would also
        // see the prompts of the first.
        prompter_.keys.clear();
        prompter_.asked.clear();
        const WriteOutcome out = Write();
        EXPECT_EQ(out.status, WriteStatus::Failed);
        // The start question comes first in both cases, so the instrument was found and the
        // failure belongs to the transfer itself.
        EXPECT_EQ(prompter_.keys, (std::vector<std::string>{"strWriteStartTransfer", "strWriteTransferError"}));
        EXPECT_EQ(prompter_.asked.back(), c.text);
        // Ends this emulator before the next one starts and opens the same log and save files.
        sim_.reset();
    }
}

TEST_F(Writing, NoDeviceAndUnsupportedKind) {
    // Returns an empty choice, which means no device.
    class Never final : public DeviceChooser {
        DeviceChoice ChooseDevice(const std::vector<int>&, bool) override { return {}; }
    } never;
    VolumeList none{{}};
    app::NullProgress progress;
    Mark({{1, shop_}});
    WritingEnvironment env{ProbeOptions{}, &none, never, prompter_, progress};
    env.probe.searchMask = 1 << DeviceKindFolder;  // nothing that can be written to
    EXPECT_EQ(WriteDataToDevice(*tree_, env, nullptr).status, WriteStatus::NoDevice);
    EXPECT_EQ(prompter_.asked, std::vector<std::string>{"Any device is not detected!"});
    // Goes straight to the step after detection, with a kind that no search has found. The
    // prompter still holds the earlier message, hence the look at the last one.
    EXPECT_EQ(WriteToChosenDevice(DeviceKindT58K2, DeviceInfoRecord{}, *tree_, env, nullptr).status,
              WriteStatus::Unsupported);
    EXPECT_EQ(prompter_.asked.back(), "This function does not supported yet!");
}

// ---- drive analysers ----

class WritingDrive : public Writing {
protected:
    DriveWriteResult WriteDrive(bool relative, bool routeFile, std::uint32_t version = 1) {
        DriveWriteOptions o;
        o.relativePaths = relative;
        o.templatesAsRouteFile = routeFile;
        o.routeFileVersion = version;
        o.now = kNow;
        // The answer is read when the question comes, so a test sets routeAnswer_ before calling
        // WriteDrive. Each text is kept to show what was asked and how often.
        o.routeFileAction = [this](const std::string& text) {
            routeQuestions_.push_back(text);
            return routeAnswer_;
        };
        app::NullProgress none;
        // Made on every call, because several tests delete the whole drive between runs.
        fs::create_directories(root());
        return WriteToDrive(root(), *tree_, o, prompter_, none);
    }
    fs::path root() const { return dir_ / "drive"; }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root()))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root()));
        // Directory iteration has no fixed order, so the list is sorted before it is compared.
        std::sort(files.begin(), files.end());
        return files;
    }

    RouteFileAction routeAnswer_ = RouteFileAction::Overwrite;
    std::vector<std::string> routeQuestions_;
};

TEST_F(WritingDrive, TaskFilesUnderThePlantReadBackAsSpectrumFiles) {
    Mark({{1, shop_}});
    const DriveWriteResult r = WriteDrive(false, false);
    EXPECT_EQ(prompter_.keys, std::vector<std::string>{"strWriteDriveQuestion"});
    // Only t3 and t3b qualify: t1 is a spectrum for another kind of instrument, t2 and t4 are no
    // spectra. The places of the skipped tasks are not reused, so the names end in 3 and 4.
    EXPECT_EQ(r.taskFiles, 2);
    // Only drive-analyser spectrum templates become files; the second of the same second differs
    // by its place in the list.
    const fs::path point = "Northern plant/Pump station/Route 1/Pump 2";
    EXPECT_EQ(Files(), (std::vector<fs::path>{point / "1209_060000_3.fft", point / "1209_060000_4.fft"}));
    // The fan's directory is made although none of its tasks becomes a file; an unmarked workshop
    // gets no directory.
    EXPECT_TRUE(fs::is_directory(root() / "Northern plant/Pump station/Route 2/Fan"));
    EXPECT_FALSE(fs::exists(root() / "Northern plant/Boilers"));

    const auto bytes = test::ReadBytes(root() / point / "1209_060000_3.fft");
    ASSERT_EQ(bytes.size(), kTaskFileSize);
    const std::span<const std::uint8_t> b(bytes);
    // Two checksums, both high byte first. The inner one at 246 covers bytes 10 to 245; the outer
    // one at 252 covers everything before it, the inner one included, so the inner has to be in
    // place first.
    EXPECT_EQ(base::GetU16(b, 246, base::Endian::Big), base::Crc16Msb(b.subspan(10, 236)));
    EXPECT_EQ(base::GetU16(b, 252, base::Endian::Big), base::Crc16Msb(b.first(252)));
    // Through the loader: a standard spectrum file with the template's lines and inputs.
    const auto loaded = LoadMeasurementFile(root() / point / "1209_060000_3.fft");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Kind, FileKindSpectrum);
    EXPECT_EQ(SpectrumVariantOf(*loaded), SpectrumVariant::Standard);
    const auto& d = loaded->Data;
    EXPECT_EQ(base::GetU16(d, 34), 800);       // lines
    EXPECT_EQ(d[93], 11);                      // size code of 800 lines
    // Per input (the header moved up by 26 bytes): channels on "in 2" and "in 3".
    EXPECT_EQ(base::GetU16(d, 64), 0);
    EXPECT_EQ(base::GetU16(d, 66), 2000);
    EXPECT_EQ(base::GetU16(d, 68), 2000);
    EXPECT_EQ(base::GetU16(d, 88), 2000);
    // One flag per input. Channels on inputs 1 and 2, counted from zero, leave the first off, and
    // the limit of 2000 appears only for the other two.
    EXPECT_EQ((std::array<int, 3>{d[94], d[95], d[96]}), (std::array<int, 3>{0, 1, 1}));
    EXPECT_EQ(d[97], 1);   // input of the first channel
    EXPECT_EQ(d[98], 2);   // of the second
    EXPECT_EQ(d[107], 1);  // amplifier of the first channel, on its input
    EXPECT_EQ(d[108], 2);
    // The header's code 0x80 has become the plain number 10.
    EXPECT_EQ(d[113], 10);  // high-pass
}

TEST_F(WritingDrive, RelativePathsStartAtTheMarkedRouteWithAFolderDescription) {
    const auto route1 = storage::ReadChildRows(db_->ctx, 2, shop_).front().id;
    Mark({{2, route1}});
    WriteDrive(true, false);
    const auto files = Files();
    // Two spectrum files and the description. Sorting puts "Pump 2" before "upperlvl.fld", so the
    // description is last.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], fs::path("Route 1/Pump 2/1209_060000_3.fft"));
    EXPECT_EQ(files[2], fs::path("Route 1/upperlvl.fld"));
    const auto fld = LoadMeasurementFile(root() / "Route 1/upperlvl.fld");
    ASSERT_TRUE(fld);
    const auto d = ParseFolderDescription(fld->Data);
    ASSERT_TRUE(d);
    // The description keeps the levels that the shortened paths leave out, from the plant down to
    // the workshop.
    EXPECT_EQ(d->Levels(), (std::vector<std::string>{"Northern plant", "Pump station"}));

    // A marked measurement puts its point at the top.
    fs::remove_all(root());
    // Marks add up within one tree, so the route has to be cleared or it would still be written.
    tree::UnselectAll(*tree_);
    Mark({{4, t3_}});
    WriteDrive(true, false);
    // The suffix is 1 now, as t3 is the only task in the list.
    EXPECT_EQ(Files(), (std::vector<fs::path>{"Pump 2/1209_060000_1.fft", "Pump 2/upperlvl.fld"}));
    const auto point = ParseFolderDescription(LoadMeasurementFile(root() / "Pump 2/upperlvl.fld")->Data);
    // Here the list includes the point itself, while for a marked route it ended above the route.
    EXPECT_EQ(point->Levels(), (std::vector<std::string>{"Northern plant", "Pump station", "Route 1", "Pump 2"}));
}

TEST_F(WritingDrive, RouteFileVersionsHoldTheirTasks) {
    Mark({{1, shop_}});
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        // Starts each version on an empty drive, so no route file from the previous round is in
        // the way.
        fs::remove_all(root());
        const DriveWriteResult r = WriteDrive(false, true, version);
        EXPECT_EQ(r.taskFiles, 0);
        EXPECT_EQ(r.routeFile, root() / "Northern plant" / "routes.src");
        const auto file = LoadRouteFile(r.routeFile);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->ChecksumOk);
        EXPECT_EQ(file->Version, version);
        std::vector<std::pair<std::string, int>> tasks;
        for (const RouteEntry& e : file->Entries) {
            const RouteTemplate t = TemplateFromRouteEntry(e, version);
            // Version 1 entries come back without a name and show the bare path; version 2 adds
            // the name in brackets.
            tasks.emplace_back(t.PointPath + (t.Name.empty() ? "" : " (" + t.Name + ")"), t.Type);
            if (t.Type == 4) {
                // The line count survives the way back into a template.
                EXPECT_EQ(records::SignalHeader(t.Header).FftLineCount(), 800);
                EXPECT_EQ(std::string(t.TemplateData.begin() + 1, t.TemplateData.begin() + 4), "AB4");
            } else {
                // Tasks that are no spectra must keep every header byte. Only types 2 and 11 get
                // here, t2 and t4, and only with version 2.
                EXPECT_TRUE(std::ranges::equal(t.Header, HeaderOf(t.Type == 2 ? t2_ : t4_)));
            }
        }
        const std::string p1 = "Northern plant/Pump station/Route 1/Pump 1 drive end bearing";
        const std::string p2 = "Northern plant/Pump station/Route 1/Pump 2";
        const std::string fan = "Northern plant/Pump station/Route 2/Fan";
        if (version == 1) {
            // Version 1 holds the three spectra, the one for the T58K included, although that one
            // is not written as a task file; version 2 holds all five tasks.
            EXPECT_EQ(tasks, (std::vector<std::pair<std::string, int>>{{p1, 4}, {p2, 4}, {p2, 4}}));
        } else {
            EXPECT_EQ(tasks, (std::vector<std::pair<std::string, int>>{{p1 + " (Spectrum T58K)", 4},
                                                                     {p1 + " (Bearing)", 2},
                                                                     {p2 + " (Spectrum M356)", 4},
                                                                     {p2 + " (Spectrum M356 B)", 4},
                                                                     {fan + " (Temperature)", 11}}));
        }
    }
}

TEST_F(WritingDrive, AnExistingRouteFileIsUpdatedOverwrittenOrKept) {
    const fs::path file = root() / "Northern plant" / "routes.src";
    const auto other = fx::SpectrumRouteEntry(1, "Northern plant/Elsewhere/R/Other point", "O", {});
    // Has the same path as a point about to be written, while the other entry matches nothing in
    // the tree.
    const auto mine = fx::SpectrumRouteEntry(1, "Northern plant/Pump station/Route 1/Pump 2", "OLD", {});
    const auto old = BuildRouteFile(1, {other, mine});
    const auto routeEntries = [&] {
        std::vector<std::string> names;
        const auto routes = LoadRouteFile(file);
        // Joins the path with the zero-ended text at offset 128, so "OLD" and "AB4" tell an old
        // entry from a new one on the same path.
        for (const auto& e : routes->Entries)
            names.push_back(e.Name + ":" + std::string(reinterpret_cast<const char*>(e.Bytes.data()) + 128));
        return names;
    };
    Mark({{1, shop_}});
    struct Case {
        RouteFileAction answer;
        bool stopped;
        std::vector<std::string> entries;
    };
    const std::string p1 = "Northern plant/Pump station/Route 1/Pump 1 drive end bearing:AB4";
    const std::string p2 = "Northern plant/Pump station/Route 1/Pump 2:AB4";
    // An update works by path: the one old entry for pump 2 goes, both new ones come in, and the
    // foreign entry stays. SkipAll and Cancel leave the same file behind and differ only in
    // whether the run counts as stopped.
    const Case cases[] = {
        {RouteFileAction::UpdateAll, false, {"Northern plant/Elsewhere/R/Other point:O", p1, p2, p2}},
        {RouteFileAction::Overwrite, false, {p1, p2, p2}},
        {RouteFileAction::SkipAll, false, {"Northern plant/Elsewhere/R/Other point:O",
                                           "Northern plant/Pump station/Route 1/Pump 2:OLD"}},
        {RouteFileAction::Cancel, true, {"Northern plant/Elsewhere/R/Other point:O",
                                         "Northern plant/Pump station/Route 1/Pump 2:OLD"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(root());
        // The old file has to be there before the run, or no question would be asked.
        fx::WriteFile(file, old);
        routeQuestions_.clear();
        routeAnswer_ = c.answer;
        const DriveWriteResult r = WriteDrive(false, true);
        EXPECT_EQ(r.stopped, c.stopped);
        EXPECT_EQ(routeQuestions_, std::vector<std::string>{"There is route file in device " + root().string() +
                                                            " named as routes.src already!\r\nWhat do you want to do with it?"});
        EXPECT_EQ(routeEntries(), c.entries);
        EXPECT_TRUE(LoadRouteFile(file)->ChecksumOk);
    }
}

TEST_F(WritingDrive, NamesNeverLeaveTheDrive) {
    // As directory names, ".." would climb out of the route and "a/b" would make two levels. They
    // become "_" and "a_b".
    storage::RenameNode(db_->ctx, 3, pump2_, "..");
    storage::RenameNode(db_->ctx, 2, storage::ReadChildRows(db_->ctx, 2, shop_).front().id, "a/b");
    // The new names are only in the database until the tree is loaded again.
    Reload();
    Mark({{1, shop_}});
    WriteDrive(false, false);
    EXPECT_TRUE(fs::is_directory(root() / "Northern plant/Pump station/a_b/_"));
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_FALSE(fs::exists(root() / "Northern plant/Pump station/a"));
}

TEST_F(WritingDrive, ThroughTheCommandWithADetectedDrive) {
    fs::create_directories(root());
    // The identifier in this file is what makes the plain directory count as a drive analyser of
    // that kind.
    fx::WriteFile(root() / "sysinfo.sys", fx::SysInfoFile(std::string(DeviceIdentifier(DeviceKindM356V2B)), 77));
    VolumeList volumes{{Volume{root(), "", 1 << 30, 1 << 29}}};
    class First final : public DeviceChooser {
        DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool) override { return {kinds.front(), {}}; }
    } first;
    app::NullProgress none;
    Mark({{1, shop_}});
    WritingEnvironment env{ProbeOptions{}, &volumes, first, prompter_, none};
    // Only this kind is searched for, so the first kind offered is the drive.
    env.probe.searchMask = 1 << DeviceKindM356V2B;
    env.templatesAsRouteFile = true;
    env.clock = [] { return kNow; };
    const WriteOutcome out = WriteDataToDevice(*tree_, env, nullptr);
    ASSERT_EQ(out.status, WriteStatus::Written);
    // The newer memory layout takes version 2 route files.
    EXPECT_EQ(LoadRouteFile(out.drive.routeFile)->Version, 2u);
    // All five tasks, which also shows version 2 at work: version 1 would have held only the three
    // spectra.
    EXPECT_EQ(out.drive.routeEntries, 5);
    const std::string log = test::ReadText(app::Home::LogFile());
    EXPECT_NE(log.find("WriteData: Uploading started"), std::string::npos);
    EXPECT_NE(log.find("WriteData: Uploading finished"), std::string::npos);
}

}  // namespace
}  // namespace vmx::device
