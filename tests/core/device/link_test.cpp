// The parts of the link that need no instrument: frames, image layout, texts, ports, timers.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "app/ini_file.h"
#include "app/texts.h"
#include "base/crc.h"
#include "core/device/device_test_support.h"
#include "device/serial_link.h"

namespace vmx::device {
namespace {

TEST(Link, CommandFrameLayout) {
    struct Case {
        std::uint8_t code;
        std::size_t length;
        std::uint16_t parameter;
        std::array<std::uint8_t, 4> head;
    };
    const Case cases[] = {
        {kCmdReadInfo, 32, 0, {5, 1, 0, 0}},
        {kCmdReadBlock, 4096, 0x0102, {14, 128, 0x02, 0x01}},
        {kCmdWriteBlock, 4096, 300, {15, 128, 0x2C, 0x01}},
        {kCmdEndTransfer, 32, 0, {23, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        auto f = CommandFrame(c.code, c.length, c.parameter);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), f.begin())) << int(c.code);
        // The checksum goes low byte first, and the whole frame then checks to zero.
        std::uint16_t crc = base::Crc16Arc(std::span<const std::uint8_t>(f.data(), 4));
        EXPECT_EQ(f[4], crc & 0xFF);
        EXPECT_EQ(f[5], crc >> 8);
        EXPECT_EQ(base::Crc16Arc(f), 0);
    }
}

TEST(Link, MemoryImageLayout) {
    struct Case {
        int memoryKb, reserved;
        std::size_t size;
        std::vector<int> firstBlocks;  // up to the ninth
        std::size_t blockCount;
    };
    const Case cases[] = {
        // No pages reserved (P 0 or 1): every block in order.
        {256, 1, 256 * 1024 + 64000, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 64},
        {256, 0, (256 + 32) * 1024 + 64000, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 64},
        // P 2: blocks 0 to 7, then 15 onwards.
        {256, 2, (256 - 32) * 1024 + 64000, {0, 1, 2, 3, 4, 5, 6, 7, 15}, 8 + 64 - 15},
        {1024, 4, (1024 - 96) * 1024 + 64000, {0, 1, 2, 3, 4, 5, 6, 7, 31}, 8 + 256 - 31},
        // Reserved pages past the end of a small memory: the formula would be too short for
        // the eight blocks that are read.
        {64, 4, 8 * 4096, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {0, 1, 64000, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memoryKb << " KB, P=" << c.reserved);
        EXPECT_EQ(MemoryImageSize(c.memoryKb, c.reserved), c.size);
        auto order = MemoryBlockOrder(c.memoryKb, c.reserved);
        EXPECT_EQ(order.size(), c.blockCount);
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + std::min<std::ptrdiff_t>(9, std::ssize(order))),
                  c.firstBlocks);
        EXPECT_LE(order.size() * 4096, MemoryImageSize(c.memoryKb, c.reserved));
        if (order.size() > 8) {
            EXPECT_EQ(order.back(), c.memoryKb / 4 - 1);
        }
    }
}

TEST(Link, ErrorTexts) {
    app::TextTable::Instance().SetLanguage(app::Language::English);
    EXPECT_EQ(LinkErrorText(LinkResult::ProtocolError), "General protocol error");
    EXPECT_EQ(LinkErrorText(LinkResult::CrcError), "CRC error ");
    EXPECT_EQ(LinkErrorText(LinkResult::TimeOut),
              "Unable to establish connection - device does not respond. Check the device connection");
    EXPECT_EQ(LinkErrorText(LinkResult::OutOfMemory), "Not enough memory to complete this operation");
    EXPECT_EQ(LinkErrorText(LinkResult::NotFound), "Device not detected");
    for (int code : {0, -5, -7, -6, 1}) EXPECT_EQ(LinkErrorText(static_cast<LinkResult>(code)), "") << code;
    // The numbers shown and logged are those of the protocol.
    const std::pair<LinkResult, int> codes[] = {
        {LinkResult::Ok, 0},          {LinkResult::ProtocolError, -1}, {LinkResult::CrcError, -2},
        {LinkResult::TimeOut, -3},    {LinkResult::OutOfMemory, -4},   {LinkResult::Cancelled, -5},
        {LinkResult::PortBusy, -7},   {LinkResult::NotFound, -8},
    };
    for (auto [result, code] : codes) EXPECT_EQ(Code(result), code);
    EXPECT_EQ((std::ostringstream() << LinkResult::Cancelled).str(), "-5");
}

TEST(Link, PortPaths) {
    auto dir = test::MakeTempDir("vmx-ports-");
    app::IniFile ini(dir / "Velmorix.ini");
    ini.WriteString("Settings", "ComPortPath2", "/dev/ttyUSB0");
    EXPECT_EQ(PortPath(1, ini), "/dev/ttyS0");
    EXPECT_EQ(PortPath(2, ini), "/dev/ttyUSB0");
    EXPECT_EQ(PortPath(4, ini), "/dev/ttyS3");
    std::filesystem::remove_all(dir);

    EXPECT_EQ(PortId::Parse("3").number, 3);
    EXPECT_TRUE(PortId::Parse("3").path.empty());
    EXPECT_EQ(PortId::Parse("/dev/pts/7").path, "/dev/pts/7");
    EXPECT_FALSE(PortId::Parse("0").Valid());
    EXPECT_FALSE(PortId::Parse("5").Valid());
    EXPECT_TRUE(PortId::Parse("/dev/pts/7").Valid());
}

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    Duration Now() const override { return now_; }
    Duration ToReal(Duration d) const override { return d; }
    void Advance(Duration d) { now_ += d; }

private:
    Duration now_{};
};

TEST(Link, WaitTimerCountsIntervalsAndKeepsItsPhase) {
    using std::chrono::milliseconds;
    ManualClock clock;
    WaitTimer t(milliseconds(1000), clock);
    clock.Advance(milliseconds(5000));
    EXPECT_FALSE(t.Elapsed());  // created disabled
    t.Start();
    clock.Advance(milliseconds(999));
    EXPECT_EQ(t.Ticks(), 0);
    EXPECT_FALSE(t.Elapsed());
    clock.Advance(milliseconds(1));
    EXPECT_EQ(t.Ticks(), 1);
    EXPECT_TRUE(t.Elapsed());
    clock.Advance(milliseconds(1500));
    EXPECT_EQ(t.Ticks(), 2);
    // Resetting the count does not restart the interval: the next event comes at 3000 ms.
    t.ResetTicks();
    clock.Advance(milliseconds(500));
    EXPECT_EQ(t.Ticks(), 1);
    t.Stop();
    clock.Advance(milliseconds(5000));
    EXPECT_EQ(t.Ticks(), 1);
}

TEST(Link, AWaitEndsOnTheDisplaysCancelOrTheToken) {
    using std::chrono::milliseconds;
    ManualClock clock;
    ScopedLinkClock manual(clock);
    // The display's Cancel: the sink cancels once a position is reached.
    test::RecordingProgress display(1);
    display.SetPosition(1);
    EXPECT_FALSE(PauseLink(milliseconds(100), display));
    EXPECT_EQ(display.polls, 1);
    // The token, requested from another thread while the wait runs.
    test::RecordingProgress sink;
    std::thread other([&] {
        while (sink.polls < 3) std::this_thread::yield();
        sink.Token().Request();
    });
    EXPECT_FALSE(PauseLink(milliseconds(100), sink));  // the clock never moves: only the token ends it
    other.join();
    EXPECT_TRUE(sink.StopRequested());
    sink.Token().Reset();
    clock.Advance(milliseconds(100));
    EXPECT_TRUE(PauseLink(milliseconds(0), sink));
}

}  // namespace
}  // namespace vmx::device
