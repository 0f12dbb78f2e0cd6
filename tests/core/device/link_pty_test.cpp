// The serial link against the instrument emulator on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/log.h"
#include "app/texts.h"
#include "core/device/device_test_support.h"
#include "core/device/sim_process.h"
#include "device/serial_link.h"

namespace vmx::device {
namespace {

using test::ReadText;
using test::SimProcess;

// Runs the serial link against an emulator process on a pseudo-terminal and checks result codes,
// transferred bytes and reported progress. A LinkPty test calls Start first: it creates the random
// memory, launches the emulator and so provides the path that Port() hands to the link. Reads are
// then compared with memory_ directly or through Expected, and a write with the file the emulator
// saves. The busy flag in StateOfPort is shared by everything in the process, so most tests end an
// exchange with ExpectReleased. Faults are chosen by emulator options, and the port search at the
// end uses its own emulator and settings file.
constexpr int kBaud = 115200;

class LinkPty : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir("vmx-link-"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the emulator with `memoryKb` of random memory and the given extra arguments.
    SimProcess& Start(int memoryKb, std::vector<std::string> args = {}) {
        // The previous emulator goes first, because the log and the memory file it was given are
        // replaced below.
        sim_.reset();
        std::filesystem::remove(dir_ / "sim.log");
        // The seed is fixed, so two emulators started with the same size hold the same bytes.
        memory_ = test::RandomBytes(static_cast<std::size_t>(memoryKb) * 1024, 7);
        test::WriteBytes(dir_ / "memory.bin", memory_);
        args.insert(args.end(), {"--memory-kb", std::to_string(memoryKb), "--image", (dir_ / "memory.bin").string(),
                                 "--save", (dir_ / "saved.bin").string()});
        sim_ = std::make_unique<SimProcess>(args, dir_ / "sim.log");
        return *sim_;
    }
    // Needs a running emulator: valid after Start and until sim_ is reset.
    PortId Port() const { return PortId::Path(sim_->Path()); }
    std::string SimLog() const { return ReadText(dir_ / "sim.log"); }

    // The image a memory read must produce: the blocks in read order, then zeros.
    std::vector<std::uint8_t> Expected(int memoryKb, int reserved) const {
        // The image is larger than the blocks read. With 256 KB and P 2 it has 293376 bytes, while
        // the 57 blocks fill 233472, so the last 59904 stay zero.
        std::vector<std::uint8_t> image(MemoryImageSize(memoryKb, reserved), 0);
        std::size_t at = 0;
        for (int b : MemoryBlockOrder(memoryKb, reserved)) {
            // The source offset follows the block number, the target offset the count of blocks so
            // far, so skipped pages leave no gap: with P 2, block 15 comes from 61440 and lands at
            // 32768, right after block 7.
            std::copy_n(memory_.begin() + b * 4096, 4096, image.begin() + static_cast<std::ptrdiff_t>(at));
            at += 4096;
        }
        return image;
    }

    // Call it while the emulator still runs, before sim_ is reset, since it needs the terminal's
    // path. It checks both the flag inside this process and the terminal itself.
    void ExpectReleased() {
        EXPECT_FALSE(StateOfPort(sim_->Path()).PortBusy);
        // Nobody holds the terminal any more: it opens again.
        PosixSerialPort again(sim_->Path(), kBaud);
        EXPECT_NO_THROW(again.Open());
    }

    std::filesystem::path dir_;
    std::vector<std::uint8_t> memory_;
    std::unique_ptr<SimProcess> sim_;
    app::NullProgress none_;  // for exchanges whose progress the test does not look at
};

TEST_F(LinkPty, ReadDeviceInfoDecodesEveryField) {
    // The options carry different numbers, so a field decoded from the wrong place shows up as a
    // wrong value.
    Start(512, {"--reserved-pages", "3", "--free", "1234", "--serial", "42", "--newer-layout", "1", "--battery", "47",
                "--backup-battery", "31", "--clock", "15/3/24 10:30:5"});
    DeviceInfoRecord r;
    ASSERT_EQ(ReadDeviceInfo(Port(), kBaud, r, none_), LinkResult::Ok);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.MemorySizeKb(), 512);
    EXPECT_EQ(r.FreeMemory128(), 1234);
    EXPECT_EQ(r.MainBattery(), 47);
    EXPECT_EQ(r.BackupBattery(), 31);
    EXPECT_EQ(r.ClockText(), "15/3/24 10:30:5");
    EXPECT_EQ(r.ReservedPages(), 3);
    EXPECT_EQ(r.SerialNumber(), 42u);
    EXPECT_EQ(SerialNumberText(r.SerialNumber()), "000000042");
    EXPECT_EQ(r.NewerMemorySizeKb(), 512);
    EXPECT_EQ(r.NewerLayout(), 1);
    // The exchange ends with end-of-transfer and leaves the port free.
    EXPECT_NE(SimLog().find("command 23"), std::string::npos);
    ExpectReleased();
}

TEST_F(LinkPty, ReadDeviceInfoResultDependsOnTheSerialNumberOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        LinkResult code;
    };
    // Command 5 asks for the information block and command 23 closes the exchange. By the time 23
    // goes unanswered the serial number is already known, so that case is Ok, while a zero serial
    // fails even a complete exchange.
    const Case cases[] = {
        {"zero serial after a full exchange", {"--serial", "0"}, LinkResult::ProtocolError},
        {"information block CRC wrong", {"--info-crc-error"}, LinkResult::Ok},
        {"junk before every SYN", {"--garbage", "25"}, LinkResult::Ok},
        {"no answer at all", {"--silent"}, LinkResult::ProtocolError},
        {"command 5 never acknowledged", {"--no-ack", "5"}, LinkResult::ProtocolError},
        {"end of transfer never acknowledged", {"--no-ack", "23"}, LinkResult::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(64, c.args);
        DeviceInfoRecord r;
        EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r, none_), c.code);
        // Ok alone does not prove that a device answered: a port marked busy also gives Ok, but
        // with found left at 0.
        EXPECT_EQ(r.found, c.code == LinkResult::Ok ? 1 : 0);
        ExpectReleased();
        sim_.reset();
    }
}

TEST_F(LinkPty, BusyOrUnusablePorts) {
    Start(64);
    // A port owned by another operation of this program is left alone.
    StateOfPort(sim_->Path()).PortBusy = true;
    DeviceInfoRecord r;
    // A marker that shows whether the call touched the record.
    r.info.fill(0xAA);
    // A busy port is answered differently by each call: the information read returns Ok without
    // doing anything, the probe says yes, and both memory transfers return PortBusy.
    EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r, none_), LinkResult::Ok);
    EXPECT_EQ(r.info[0], 0xAA);
    EXPECT_EQ(r.found, 0);
    EXPECT_TRUE(ProbePort(Port(), kBaud, none_));
    std::size_t size = 1;
    std::vector<std::uint8_t> image(10, 1);
    EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image, none_), LinkResult::PortBusy);
    EXPECT_EQ(WriteMemoryImage(Port(), kBaud, memory_, none_), LinkResult::PortBusy);
    // The test raised the flag itself, so it must lower it; otherwise the calls below would stop
    // at the flag and never try to open the port.
    StateOfPort(sim_->Path()).PortBusy = false;

    // Held by someone else: the link cannot open it.
    {
        PosixSerialPort holder(sim_->Path(), kBaud);
        holder.Open();
        EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r, none_), LinkResult::ProtocolError);
        EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image, none_), LinkResult::ProtocolError);
        // The test began with ten bytes in image and a size of 1; a failed read must not leave
        // such old contents behind.
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(WriteMemoryImage(Port(), kBaud, memory_, none_), LinkResult::PortBusy);
        // A failed open has to give the flag back too, or later operations on this port would be
        // refused.
        EXPECT_FALSE(StateOfPort(sim_->Path()).PortBusy);
    }
    // A path that is no port at all.
    const PortId missing = PortId::Path((dir_ / "no-such-tty").string());
    EXPECT_EQ(ReadDeviceInfo(missing, kBaud, r, none_), LinkResult::ProtocolError);
    // A write tells the two open failures apart: PortBusy for a terminal someone holds, TimeOut
    // for a path that does not exist. The information read gives ProtocolError for both.
    EXPECT_EQ(WriteMemoryImage(missing, kBaud, memory_, none_), LinkResult::TimeOut);
    EXPECT_FALSE(ProbePort(missing, kBaud, none_));
    // Port numbers outside 1 to 4.
    for (int n : {0, 5}) {
        // Here even the information read reports PortBusy, unlike the Ok it gives for a port
        // marked busy.
        EXPECT_EQ(ReadDeviceInfo(PortId::Number(n), kBaud, r, none_), LinkResult::PortBusy);
        EXPECT_EQ(ReadMemoryImage(PortId::Number(n), kBaud, size, image, none_), LinkResult::PortBusy);
        EXPECT_EQ(WriteMemoryImage(PortId::Number(n), kBaud, memory_, none_), LinkResult::PortBusy);
    }
}

TEST_F(LinkPty, ReadMemoryImageSkipsTheReservedPages) {
    struct Case {
        int memoryKb, reserved;
    };
    // P 1 and P 0 read every block but differ in image size; P 2 leaves out blocks 8 to 14.
    for (const Case c : {Case{256, 1}, Case{256, 2}, Case{128, 0}}) {
        SCOPED_TRACE(testing::Message() << c.memoryKb << " KB, P=" << c.reserved);
        Start(c.memoryKb, {"--reserved-pages", std::to_string(c.reserved)});
        test::RecordingProgress sink;
        std::vector<std::int64_t> progress;
        std::size_t size = 0;
        std::vector<std::uint8_t> image;
        ASSERT_EQ(ReadMemoryImage(Port(), kBaud, size, image, sink), LinkResult::Ok);
        for (auto [total, done] : sink.positions) {
            EXPECT_EQ(total, static_cast<std::int64_t>(MemoryImageSize(c.memoryKb, c.reserved)));
            progress.push_back(done);
        }
        EXPECT_EQ(size, image.size());
        EXPECT_TRUE(image == Expected(c.memoryKb, c.reserved));
        ASSERT_EQ(progress.size(), MemoryBlockOrder(c.memoryKb, c.reserved).size());
        // The last position stays below the maximum, since the zero tail is not transferred:
        // 262144 of 326144 for 256 KB with P 1.
        EXPECT_EQ(progress.back(), static_cast<std::int64_t>(progress.size() * 4096));
        ExpectReleased();
        sim_.reset();
    }
}

// Faults the link must ride out, and faults that must end the read with their code. The clock
// runs four times faster so that the three-second inactivity limit costs under a second.
TEST_F(LinkPty, ReadMemoryImageUnderFaults) {
    // Declared before the object that installs it, so the clock outlives its use by the link.
    ScaledClock fast(4);
    ScopedLinkClock useFast(fast);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        LinkResult code;
    };
    // The fault options read block:count, and without a count the fault is permanent. One
    // ReadBlock call makes up to fifteen attempts, so 14 failures are absorbed inside it, while 15
    // use it up and the image read has to wake the device and ask again. Unlike ReadDeviceInfo, a
    // memory read fails when the closing command 23 is not acknowledged.
    const Case cases[] = {
        {"block fails 14 times then succeeds", {"--crc-error", "3:14"}, LinkResult::Ok},
        {"block fails 15 times, read again after a wake-up", {"--crc-error", "3:15"}, LinkResult::Ok},
        {"block stalls half-way once", {"--stall", "5:1"}, LinkResult::Ok},
        {"block loses bytes once", {"--drop", "2:1"}, LinkResult::Ok},
        {"junk before every SYN", {"--garbage", "7"}, LinkResult::Ok},
        {"block always fails its CRC", {"--crc-error", "4"}, LinkResult::CrcError},
        {"end of transfer never acknowledged", {"--no-ack", "23"}, LinkResult::TimeOut},
        {"nobody answers", {"--silent"}, LinkResult::ProtocolError},
        {"zero serial number", {"--serial", "0"}, LinkResult::ProtocolError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(32, c.args);
        std::size_t size = 1;
        std::vector<std::uint8_t> image;
        ASSERT_EQ(ReadMemoryImage(Port(), kBaud, size, image, none_), c.code);
        if (c.code == LinkResult::Ok) {
            EXPECT_EQ(size, image.size());
            // Started without --reserved-pages, the emulator is expected to report P 1.
            EXPECT_TRUE(image == Expected(32, 1));
        } else {
            EXPECT_TRUE(image.empty());
            EXPECT_EQ(size, 0u);
        }
        ExpectReleased();
        sim_.reset();
    }
}

TEST_F(LinkPty, ReadBlockGivesUpAfterFifteenAttempts) {
    {
        // Fourteen bad answers still leave the fifteenth attempt.
        Start(32, {"--crc-error", "1:14"});
        PosixSerialPort port(sim_->Path(), kBaud);
        port.Open();
        std::vector<std::uint8_t> block(4096);
        // Whole-image calls take just a port name; a test that calls ReadBlock directly has to
        // open the port and wake the device itself.
        ASSERT_TRUE(WakeDevice(port, none_));
        EXPECT_EQ(ReadBlock(port, none_, 4096, 1, block), LinkResult::Ok);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 4096));
        port.Close();
        sim_.reset();
    }
    Start(32, {"--crc-error", "1:15"});
    PosixSerialPort port(sim_->Path(), kBaud);
    port.Open();
    std::vector<std::uint8_t> block(4096);
    ASSERT_TRUE(WakeDevice(port, none_));
    // The first call spends its fifteen attempts on the emulator's fifteen faults; the second then
    // succeeds without another wake-up.
    EXPECT_EQ(ReadBlock(port, none_, 4096, 1, block), LinkResult::CrcError);
    EXPECT_EQ(ReadBlock(port, none_, 4096, 1, block), LinkResult::Ok);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 4096));
    port.Close();
    EXPECT_EQ(ReadBlock(port, none_, 4096, 1, block), LinkResult::Ok);  // a closed port does nothing
}

TEST_F(LinkPty, CancelEndsReadAndWriteWithoutClosingExchange) {
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        Start(128);
        // Cancels (like the wait window's button) once three blocks have moved.
        test::RecordingProgress sink(3 * 4096);
        std::size_t size = 0;
        std::vector<std::uint8_t> image;
        LinkResult rc = write ? WriteMemoryImage(Port(), kBaud, test::RandomBytes(128 * 1024, 3), sink)
                              : ReadMemoryImage(Port(), kBaud, size, image, sink);
        EXPECT_EQ(rc, LinkResult::Cancelled);
        // Tells something about the read only: the write never receives this vector.
        EXPECT_TRUE(image.empty());
        ExpectReleased();
        // Only the information exchange that starts a read ends its transfer.
        std::string log = SimLog();
        std::size_t ends = 0;
        for (auto at = log.find("end of transfer"); at != std::string::npos; at = log.find("end of transfer", at + 1)) ++ends;
        EXPECT_EQ(ends, write ? 0u : 1u);
        sim_.reset();
    }
}

// A stop requested through the sink's token, from another thread, ends a transfer within a
// block; the status texts up to then came in the order of the transfer.
TEST_F(LinkPty, TokenStopsATransferAndStatusTextsComeInOrder) {
    // The status texts are compared literally below, so the language must be fixed first.
    app::TextTable::Instance().SetLanguage(app::Language::English);
    Start(128);
    test::RecordingProgress sink;
    // Position() reads an atomic and may be polled from here; the sink's vectors are not
    // protected, so they are examined only after the read has returned.
    std::thread canceller([&] {
        while (sink.Position() < 2 * 4096) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sink.Token().Request();
    });
    std::size_t size = 0;
    std::vector<std::uint8_t> image;
    const LinkResult rc = ReadMemoryImage(Port(), kBaud, size, image, sink);
    // Joined before the first ASSERT, which could leave the test early: destroying a thread that
    // is still joinable terminates the program.
    canceller.join();
    EXPECT_EQ(rc, LinkResult::Cancelled);
    EXPECT_TRUE(image.empty());
    ExpectReleased();
    const std::size_t total = MemoryImageSize(128, 1);
    ASSERT_GE(sink.statusTexts.size(), 3u);
    // An unbroken read would give 33 texts, the opening one and one for each of the 32 blocks.
    ASSERT_LT(sink.statusTexts.size(), MemoryBlockOrder(128, 1).size());  // stopped before the end
    EXPECT_EQ(sink.statusTexts[0], "Establishing connection...");
    // Text 0 is the opening one, so index i equals the number of blocks received: text 2 reports
    // 8192 of 195072.
    for (std::size_t i = 1; i < sink.statusTexts.size(); ++i)
        EXPECT_EQ(sink.statusTexts[i], "Recieved " + std::to_string(i * 4096) + " of " + std::to_string(total) + " bytes.");
    // The token stays requested until its owner resets it: a new transfer on the sink stops at once.
    image.clear();
    EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image, sink), LinkResult::Cancelled);
    sink.Token().Reset();
    EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image, sink), LinkResult::Ok);
    EXPECT_TRUE(image == Expected(128, 1));
}

TEST_F(LinkPty, WriteMemoryImageFillsTheDeviceMemory) {
    // Block 2 is refused three times, which the write must overcome by sending it again.
    Start(64, {"--nak", "2:3"});
    // Not a whole number of blocks: the last one goes out padded with zeros.
    auto image = test::RandomBytes(5 * 4096 + 100, 11);
    test::RecordingProgress sink;
    ASSERT_EQ(WriteMemoryImage(Port(), kBaud, image, sink), LinkResult::Ok);
    std::vector<std::int64_t> progress;
    for (auto [total, done] : sink.positions) {
        EXPECT_EQ(total, static_cast<std::int64_t>(image.size()));
        progress.push_back(done);
    }
    // One text per position: unlike a read, a write reports no opening text.
    ASSERT_EQ(sink.statusTexts.size(), progress.size());
    EXPECT_EQ(sink.statusTexts.back(), "Sent 20580 of 20580 bytes.");
    // Progress counts the caller's bytes, not the padding: the sixth block ends at 20580, not at
    // 24576.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{4096, 8192, 12288, 16384, 20480, 20580}));
    ExpectReleased();
    // The emulator has to be stopped before the saved file is read.
    sim_->Stop();
    auto saved = test::ReadBytes(dir_ / "saved.bin");
    ASSERT_EQ(saved.size(), memory_.size());
    auto expected = memory_;
    std::copy(image.begin(), image.end(), expected.begin());
    // Clears the 3996 bytes between 20580 and 24576; everything beyond the sixth block must keep
    // its old contents.
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(image.size()), 6 * 4096 - image.size(), 0);
    EXPECT_TRUE(saved == expected);
}

TEST_F(LinkPty, WriteMemoryImageFailures) {
    ScaledClock fast(4);
    ScopedLinkClock useFast(fast);
    struct Case {
        const char* name;
        int memoryKb;
        std::vector<std::string> args;
        LinkResult code;
        bool blocksSent;
    };
    // Each case ends in TimeOut, so the log is also searched for command 15, the block write, to
    // tell a failure before the first block from a later one. In the last case the image has three
    // blocks and 8 KB holds two.
    const Case cases[] = {
        {"no SYN after the wake-up", 16, {"--no-wake"}, LinkResult::TimeOut, false},
        {"block always rejected", 16, {"--nak", "1"}, LinkResult::TimeOut, true},
        {"end of transfer never acknowledged", 16, {"--no-ack", "23"}, LinkResult::TimeOut, true},
        {"image larger than the memory", 8, {}, LinkResult::TimeOut, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.memoryKb, c.args);
        EXPECT_EQ(WriteMemoryImage(Port(), kBaud, test::RandomBytes(3 * 4096, 5), none_), c.code);
        EXPECT_EQ(SimLog().find("command 15") != std::string::npos, c.blocksSent);
        ExpectReleased();
        sim_.reset();
    }
    // Nothing to write is no failure.
    Start(16);
    EXPECT_EQ(WriteMemoryImage(Port(), kBaud, {}, none_), LinkResult::Ok);
}

// At 9600 baud a block takes over four seconds: longer than the inactivity limit, but every
// piece that arrives restarts it.
TEST_F(LinkPty, SlowSteadyBlockNeverTimesOut) {
    // No scaled clock here, because the test measures real time.
    Start(32, {"--baud", "9600"});
    PosixSerialPort port(sim_->Path(), 9600);
    port.Open();
    std::vector<std::uint8_t> block(4096);
    ASSERT_TRUE(WakeDevice(port, none_));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadBlock(port, none_, 4096, 6, block), LinkResult::Ok);
    // With a start and a stop bit each byte takes ten bits, so 4096 bytes need about 4.27 seconds.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 6 * 4096));
}

// The port search tries the ports of the settings file and reports its progress per attempt.
TEST(PortScan, FindsTheDeviceOnAConfiguredPort) {
    const std::filesystem::path dir = test::MakeTempDir("vmx-scan-");
    {
        // The inner scope ends the emulator before the folder with its log is removed.
        SimProcess sim({"--memory-kb", "64"}, dir / "sim.log");
        const std::filesystem::path ini = app::Home::Dir() / "Velmorix.ini";
        {
            app::IniFile file(ini);
            // Ports 1, 2 and 4 get a path that does not exist; left unset, they would fall back to
            // the machine's own serial devices.
            for (int n : {1, 2, 4})
                file.WriteString("Settings", "ComPortPath" + std::to_string(n), (dir / "none").string());
            file.WriteString("Settings", "ComPortPath3", sim.Path());
            ASSERT_TRUE(file.Save());
        }
        {
            test::RecordingProgress sink;
            // A reference to the sink's own list, so clearing it below also restarts the
            // recording.
            auto& progress = sink.positions;
            // Both are inputs and results: the search begins with this pair, which does not
            // answer, and overwrites it with the one that does.
            int port = 1, baud = 19200;
            ASSERT_TRUE(ScanPorts(port, baud, sink));
            EXPECT_EQ(port, 3);
            EXPECT_EQ(baud, 9600);
            // The maximum changes during the scan, from 45 at the first position to 20 at the
            // last, which is why each position is checked together with its maximum.
            ASSERT_EQ(progress.size(), 11u);
            EXPECT_EQ(progress.front(), std::make_pair(std::int64_t{45}, std::int64_t{0}));
            EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{20}, std::int64_t{10}));
            EXPECT_EQ(sink.statusTexts, std::vector<std::string>{"Scanning for device..."});
            // The given pair answers at once, without a scan.
            progress.clear();
            EXPECT_TRUE(ScanPorts(port, baud, sink));
            EXPECT_TRUE(progress.empty());
        }
        // The program home is shared by the whole test binary, so the settings must not remain for
        // other tests.
        std::filesystem::remove(ini);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vmx::device
