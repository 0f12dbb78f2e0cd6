// The serial link against the instrument emulator on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/log.h"
#include "core/device/device_test_support.h"
#include "core/device/sim_process.h"
#include "device/serial_link.h"

namespace vmx::device {
namespace {

using test::ReadText;
using test::SimProcess;

constexpr int kBaud = 115200;

class LinkPty : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir("vmx-link-"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the emulator with `memoryKb` of random memory and the given extra arguments.
    SimProcess& Start(int memoryKb, std::vector<std::string> args = {}) {
        sim_.reset();
        std::filesystem::remove(dir_ / "sim.log");
        memory_ = test::RandomBytes(static_cast<std::size_t>(memoryKb) * 1024, 7);
        test::WriteBytes(dir_ / "memory.bin", memory_);
        args.insert(args.end(), {"--memory-kb", std::to_string(memoryKb), "--image", (dir_ / "memory.bin").string(),
                                 "--save", (dir_ / "saved.bin").string()});
        sim_ = std::make_unique<SimProcess>(args, dir_ / "sim.log");
        return *sim_;
    }
    PortId Port() const { return PortId::Path(sim_->Path()); }
    std::string SimLog() const { return ReadText(dir_ / "sim.log"); }

    // The image a memory read must produce: the blocks in read order, then zeros.
    std::vector<std::uint8_t> Expected(int memoryKb, int reserved) const {
        std::vector<std::uint8_t> image(MemoryImageSize(memoryKb, reserved), 0);
        std::size_t at = 0;
        for (int b : MemoryBlockOrder(memoryKb, reserved)) {
            std::copy_n(memory_.begin() + b * 4096, 4096, image.begin() + static_cast<std::ptrdiff_t>(at));
            at += 4096;
        }
        return image;
    }

    void ExpectReleased() {
        EXPECT_FALSE(StateOfPort(sim_->Path()).PortBusy);
        // Nobody holds the terminal any more: it opens again.
        PosixSerialPort again(sim_->Path(), kBaud);
        EXPECT_NO_THROW(again.Open());
    }

    std::filesystem::path dir_;
    std::vector<std::uint8_t> memory_;
    std::unique_ptr<SimProcess> sim_;
};

// Cancels (like the wait window's button) once the given number of bytes has moved.
class CancelAfter final : public app::ProgressSink {
public:
    explicit CancelAfter(std::int64_t bytes) : limit_(bytes) {}
    void SetCaption(const std::string&) override {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t p) override { position_ = p; }
    void Step(std::int64_t) override {}
    bool Cancelled() override { return position_ >= limit_; }

private:
    std::int64_t limit_;
    std::atomic<std::int64_t> position_{0};
};

TEST_F(LinkPty, ReadDeviceInfoDecodesEveryField) {
    Start(512, {"--reserved-pages", "3", "--free", "1234", "--serial", "42", "--newer-layout", "1", "--battery", "47",
                "--backup-battery", "31", "--clock", "15/3/24 10:30:5"});
    DeviceInfoRecord r;
    ASSERT_EQ(ReadDeviceInfo(Port(), kBaud, r), kLinkOk);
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
        int code;
    };
    const Case cases[] = {
        {"zero serial after a full exchange", {"--serial", "0"}, kLinkProtocolError},
        {"information block CRC wrong", {"--info-crc-error"}, kLinkOk},
        {"junk before every SYN", {"--garbage", "25"}, kLinkOk},
        {"no answer at all", {"--silent"}, kLinkProtocolError},
        {"command 5 never acknowledged", {"--no-ack", "5"}, kLinkProtocolError},
        {"end of transfer never acknowledged", {"--no-ack", "23"}, kLinkOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(64, c.args);
        DeviceInfoRecord r;
        EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r), c.code);
        EXPECT_EQ(r.found, c.code == kLinkOk ? 1 : 0);
        ExpectReleased();
        sim_.reset();
    }
}

TEST_F(LinkPty, BusyOrUnusablePorts) {
    Start(64);
    // A port owned by another operation of this program is left alone.
    StateOfPort(sim_->Path()).PortBusy = true;
    DeviceInfoRecord r;
    r.info.fill(0xAA);
    EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r), kLinkOk);
    EXPECT_EQ(r.info[0], 0xAA);
    EXPECT_EQ(r.found, 0);
    EXPECT_TRUE(ProbePort(Port(), kBaud));
    std::size_t size = 1;
    std::vector<std::uint8_t> image(10, 1);
    EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image), kLinkPortBusy);
    EXPECT_EQ(WriteMemoryImage(Port(), kBaud, memory_), kLinkPortBusy);
    StateOfPort(sim_->Path()).PortBusy = false;

    // Held by someone else: the link cannot open it.
    {
        PosixSerialPort holder(sim_->Path(), kBaud);
        holder.Open();
        EXPECT_EQ(ReadDeviceInfo(Port(), kBaud, r), kLinkProtocolError);
        EXPECT_EQ(ReadMemoryImage(Port(), kBaud, size, image), kLinkProtocolError);
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(WriteMemoryImage(Port(), kBaud, memory_), kLinkPortBusy);
        EXPECT_FALSE(StateOfPort(sim_->Path()).PortBusy);
    }
    // A path that is no port at all.
    const PortId missing = PortId::Path((dir_ / "no-such-tty").string());
    EXPECT_EQ(ReadDeviceInfo(missing, kBaud, r), kLinkProtocolError);
    EXPECT_EQ(WriteMemoryImage(missing, kBaud, memory_), kLinkTimeOut);
    EXPECT_FALSE(ProbePort(missing, kBaud));
    // Port numbers outside 1 to 4.
    for (int n : {0, 5}) {
        EXPECT_EQ(ReadDeviceInfo(PortId::Number(n), kBaud, r), kLinkPortBusy);
        EXPECT_EQ(ReadMemoryImage(PortId::Number(n), kBaud, size, image), kLinkPortBusy);
        EXPECT_EQ(WriteMemoryImage(PortId::Number(n), kBaud, memory_), kLinkPortBusy);
    }
}

TEST_F(LinkPty, ReadMemoryImageSkipsTheReservedPages) {
    struct Case {
        int memoryKb, reserved;
    };
    for (const Case c : {Case{256, 1}, Case{256, 2}, Case{128, 0}}) {
        SCOPED_TRACE(testing::Message() << c.memoryKb << " KB, P=" << c.reserved);
        Start(c.memoryKb, {"--reserved-pages", std::to_string(c.reserved)});
        std::vector<std::int64_t> progress;
        ScopedProgressHook hook([&](const std::string&, int kind, std::int64_t total, std::int64_t done) {
            EXPECT_EQ(kind, kProgressMemoryRead);
            EXPECT_EQ(total, static_cast<std::int64_t>(MemoryImageSize(c.memoryKb, c.reserved)));
            progress.push_back(done);
        });
        std::size_t size = 0;
        std::vector<std::uint8_t> image;
        ASSERT_EQ(ReadMemoryImage(Port(), kBaud, size, image), kLinkOk);
        EXPECT_EQ(size, image.size());
        EXPECT_TRUE(image == Expected(c.memoryKb, c.reserved));
        ASSERT_EQ(progress.size(), MemoryBlockOrder(c.memoryKb, c.reserved).size());
        EXPECT_EQ(progress.back(), static_cast<std::int64_t>(progress.size() * 4096));
        ExpectReleased();
        sim_.reset();
    }
}

// Faults the link must ride out, and faults that must end the read with their code. The clock
// runs four times faster so that the three-second inactivity limit costs under a second.
TEST_F(LinkPty, ReadMemoryImageUnderFaults) {
    ScaledClock fast(4);
    ScopedLinkClock useFast(fast);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"block fails 14 times then succeeds", {"--crc-error", "3:14"}, kLinkOk},
        {"block fails 15 times, read again after a wake-up", {"--crc-error", "3:15"}, kLinkOk},
        {"block stalls half-way once", {"--stall", "5:1"}, kLinkOk},
        {"block loses bytes once", {"--drop", "2:1"}, kLinkOk},
        {"junk before every SYN", {"--garbage", "7"}, kLinkOk},
        {"block always fails its CRC", {"--crc-error", "4"}, kLinkCrcError},
        {"end of transfer never acknowledged", {"--no-ack", "23"}, kLinkTimeOut},
        {"nobody answers", {"--silent"}, kLinkProtocolError},
        {"zero serial number", {"--serial", "0"}, kLinkProtocolError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(32, c.args);
        std::size_t size = 1;
        std::vector<std::uint8_t> image;
        ASSERT_EQ(ReadMemoryImage(Port(), kBaud, size, image), c.code);
        if (c.code == kLinkOk) {
            EXPECT_EQ(size, image.size());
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
        PortState state;
        std::vector<std::uint8_t> block(4096);
        ASSERT_TRUE(WakeDevice(port));
        EXPECT_EQ(ReadBlock(port, state, 4096, 1, block), kLinkOk);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 4096));
        port.Close();
        sim_.reset();
    }
    Start(32, {"--crc-error", "1:15"});
    PosixSerialPort port(sim_->Path(), kBaud);
    port.Open();
    PortState state;
    std::vector<std::uint8_t> block(4096);
    ASSERT_TRUE(WakeDevice(port));
    EXPECT_EQ(ReadBlock(port, state, 4096, 1, block), kLinkCrcError);
    EXPECT_EQ(ReadBlock(port, state, 4096, 1, block), kLinkOk);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 4096));
    port.Close();
    EXPECT_EQ(ReadBlock(port, state, 4096, 1, block), kLinkOk);  // a closed port does nothing
}

TEST_F(LinkPty, CancelEndsReadAndWriteWithoutClosingExchange) {
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        Start(128);
        CancelAfter sink(3 * 4096);
        ScopedPumpSink pump(&sink);
        ScopedProgressHook hook([&](const std::string&, int, std::int64_t, std::int64_t done) { sink.SetPosition(done); });
        std::size_t size = 0;
        std::vector<std::uint8_t> image;
        int rc = write ? WriteMemoryImage(Port(), kBaud, test::RandomBytes(128 * 1024, 3))
                       : ReadMemoryImage(Port(), kBaud, size, image);
        EXPECT_EQ(rc, kLinkCancelled);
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

TEST_F(LinkPty, WriteMemoryImageFillsTheDeviceMemory) {
    Start(64, {"--nak", "2:3"});
    // Not a whole number of blocks: the last one goes out padded with zeros.
    auto image = test::RandomBytes(5 * 4096 + 100, 11);
    std::vector<std::int64_t> progress;
    ScopedProgressHook hook([&](const std::string&, int kind, std::int64_t total, std::int64_t done) {
        EXPECT_EQ(kind, kProgressMemoryWrite);
        EXPECT_EQ(total, static_cast<std::int64_t>(image.size()));
        progress.push_back(done);
    });
    ASSERT_EQ(WriteMemoryImage(Port(), kBaud, image), kLinkOk);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{4096, 8192, 12288, 16384, 20480, 20580}));
    ExpectReleased();
    sim_->Stop();
    auto saved = test::ReadBytes(dir_ / "saved.bin");
    ASSERT_EQ(saved.size(), memory_.size());
    auto expected = memory_;
    std::copy(image.begin(), image.end(), expected.begin());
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
        int code;
        bool blocksSent;
    };
    const Case cases[] = {
        {"no SYN after the wake-up", 16, {"--no-wake"}, kLinkTimeOut, false},
        {"block always rejected", 16, {"--nak", "1"}, kLinkTimeOut, true},
        {"end of transfer never acknowledged", 16, {"--no-ack", "23"}, kLinkTimeOut, true},
        {"image larger than the memory", 8, {}, kLinkTimeOut, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.memoryKb, c.args);
        EXPECT_EQ(WriteMemoryImage(Port(), kBaud, test::RandomBytes(3 * 4096, 5)), c.code);
        EXPECT_EQ(SimLog().find("command 15") != std::string::npos, c.blocksSent);
        ExpectReleased();
        sim_.reset();
    }
    // Nothing to write is no failure.
    Start(16);
    EXPECT_EQ(WriteMemoryImage(Port(), kBaud, {}), kLinkOk);
}

// At 9600 baud a block takes over four seconds: longer than the inactivity limit, but every
// piece that arrives restarts it.
TEST_F(LinkPty, SlowSteadyBlockNeverTimesOut) {
    Start(32, {"--baud", "9600"});
    PosixSerialPort port(sim_->Path(), 9600);
    port.Open();
    PortState state;
    std::vector<std::uint8_t> block(4096);
    ASSERT_TRUE(WakeDevice(port));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadBlock(port, state, 4096, 6, block), kLinkOk);
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory_.begin() + 6 * 4096));
}

}  // namespace
}  // namespace vmx::device
