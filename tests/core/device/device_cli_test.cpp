// velmorix-cli device ... against the emulator, end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ini_file.h"
#include "core/device/device_test_support.h"
#include "core/device/sim_process.h"
#include "device/serial_link.h"

namespace vmx::device {
namespace {

using test::ChildProcess;
using test::ReadText;
using test::SimProcess;

// Runs the real command line program in a fresh directory for each test. That directory is also
// the program's home, so settings of the machine don't leak in, and the output of each run is
// captured there in two files.
class DeviceCli : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir("vmx-device-cli-"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<std::string> Cli(std::vector<std::string> args) const {
        // The program path has to come first, then the global options, then the arguments of the
        // test. English is forced because the tests search for message texts.
        args.insert(args.begin(), {(test::TestBinDir() / "velmorix-cli").string(), "--home", dir_.string(), "--lang", "en"});
        return args;
    }
    // Waits for the program to end and returns its exit code. Every run uses the same two files,
    // so Out and Err must be checked before the next Run.
    int Run(std::vector<std::string> args) {
        ChildProcess p(Cli(std::move(args)), dir_ / "out.txt", dir_ / "err.txt");
        return p.Wait();
    }
    std::string Out() const { return ReadText(dir_ / "out.txt"); }
    std::string Err() const { return ReadText(dir_ / "err.txt"); }

    std::filesystem::path dir_;
};

TEST_F(DeviceCli, ReadAndWriteMatchTheDeviceMemory) {
    auto memory = test::RandomBytes(256 * 1024, 21);
    test::WriteBytes(dir_ / "memory.bin", memory);
    // The emulator starts with known random memory and writes its final state to a second file,
    // which lets the test compare what the device really holds.
    SimProcess sim({"--memory-kb", "256", "--reserved-pages", "2", "--serial", "77", "--image",
                    (dir_ / "memory.bin").string(), "--save", (dir_ / "saved.bin").string()},
                   dir_ / "sim.log");

    ASSERT_EQ(Run({"device", "info", "--port", sim.Path(), "--baud", "115200"}), 0) << Err();
    EXPECT_NE(Out().find("\"serialNumber\": \"000000077\""), std::string::npos) << Out();
    EXPECT_NE(Out().find("\"found\": true"), std::string::npos);

    ASSERT_EQ(Run({"device", "read", "--port", sim.Path(), "--baud", "115200", "--out", (dir_ / "image.bin").string()}), 0)
        << Err();
    auto image = test::ReadBytes(dir_ / "image.bin");
    ASSERT_EQ(image.size(), MemoryImageSize(256, 2));
    // Blocks 0 to 7, then 15 onwards, then nothing.
    std::vector<std::uint8_t> expected(memory.begin(), memory.begin() + 8 * 4096);
    // A block is 4096 bytes, so 256 KB is 64 blocks. Blocks 8 to 14 are left out of the image, and
    // 8 + 49 = 57 blocks follow each other without a gap. The rest, up to the computed image size,
    // is zero.
    expected.insert(expected.end(), memory.begin() + 15 * 4096, memory.end());
    expected.resize(image.size(), 0);
    EXPECT_TRUE(image == expected);
    // The spelling is that of the program's own message and must match it letter by letter.
    // Progress goes to the error stream, which keeps the JSON on standard output separate.
    EXPECT_NE(Err().find("Recieved 4096 of"), std::string::npos);

    auto newImage = test::RandomBytes(40 * 4096, 22);
    test::WriteBytes(dir_ / "new.bin", newImage);
    ASSERT_EQ(Run({"device", "write", "--port", sim.Path(), "--baud", "115200", "--image", (dir_ / "new.bin").string()}), 0)
        << Err();
    sim.Stop();
    auto saved = test::ReadBytes(dir_ / "saved.bin");
    // Writing does not skip the blocks that reading leaves out: 40 blocks go in one run from
    // address 0, and the memory behind them must stay unchanged.
    std::copy(newImage.begin(), newImage.end(), memory.begin());
    EXPECT_TRUE(saved == memory);
}

TEST_F(DeviceCli, FailuresCarryTheLinkMessage) {
    // With serial number 0 the emulator runs, but the program must report the device as not found.
    SimProcess sim({"--memory-kb", "64", "--serial", "0"}, dir_ / "sim.log");
    EXPECT_EQ(Run({"device", "info", "--port", sim.Path()}), 1);
    EXPECT_NE(Out().find("\"found\": false"), std::string::npos);
    EXPECT_NE(Err().find("General protocol error"), std::string::npos) << Err();
    EXPECT_EQ(Run({"device", "read", "--port", "5", "--out", (dir_ / "x.bin").string()}), 1);
    EXPECT_NE(Err().find("link result -7"), std::string::npos) << Err();
    // A failed read must not leave a file that could be taken for an image.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.bin"));
}

TEST_F(DeviceCli, CtrlCCancelsARead) {
    // Slow enough to be interrupted in the middle.
    SimProcess sim({"--memory-kb", "256", "--baud", "115200"}, dir_ / "sim.log");
    ChildProcess cli(Cli({"device", "read", "--port", sim.Path(), "--out", (dir_ / "image.bin").string()}),
                     dir_ / "out.txt", dir_ / "err.txt");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The second 4096-byte block shows that the transfer is under way, so the signal hits the read
    // itself and not the start of the program. The deadline keeps a stalled transfer from looping
    // forever.
    while (Err().find("Recieved 8192") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cli.Signal(SIGINT);
    // Cancelling has its own exit code, 2, while the failed commands in the other tests return 1.
    EXPECT_EQ(cli.Wait(), 2);
    EXPECT_NE(Err().find("link result -5"), std::string::npos) << Err();
    EXPECT_NE(Err().find("Data transferring was cancelled by user"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "image.bin"));
}

TEST_F(DeviceCli, ScanFindsTheDeviceOnAConfiguredPort) {
    SimProcess sim({"--memory-kb", "64"}, dir_ / "sim.log");
    // ScanPorts runs inside the test process here, so it reads the settings from the home of that
    // process and not from the fixture's directory.
    std::filesystem::path home = app::Home::Dir();
    {
        app::IniFile ini(home / "Velmorix.ini");
        // The other ports point to a path that does not exist, so only port 3 can answer.
        for (int n : {1, 2, 4}) ini.WriteString("Settings", "ComPortPath" + std::to_string(n), (dir_ / "none").string());
        ini.WriteString("Settings", "ComPortPath3", sim.Path());
        ASSERT_TRUE(ini.Save());
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    {
        ScopedProgressHook hook([&](const std::string&, int kind, std::int64_t total, std::int64_t done) {
            EXPECT_EQ(kind, kProgressPortScan);
            progress.emplace_back(total, done);
        });
        // Both variables are input and output: the pair to try first goes in, and the pair that
        // answered comes back.
        int port = 1, baud = 19200;
        ASSERT_TRUE(ScanPorts(port, baud));
        EXPECT_EQ(port, 3);
        EXPECT_EQ(baud, 9600);
        ASSERT_EQ(progress.size(), 11u);
        EXPECT_EQ(progress.front(), std::make_pair(std::int64_t{45}, std::int64_t{0}));
        // The total is not fixed during a scan. It starts at 45 and has dropped to 20 by the last
        // call, with 10 done, so a progress display must take the total from each call.
        EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{20}, std::int64_t{10}));
        // The given pair answers at once, without a scan.
        progress.clear();
        EXPECT_TRUE(ScanPorts(port, baud));
        EXPECT_TRUE(progress.empty());
    }
    // The command line reads the same settings.
    std::filesystem::copy_file(home / "Velmorix.ini", dir_ / "Velmorix.ini");
    ASSERT_EQ(Run({"device", "scan"}), 0) << Err();
    EXPECT_NE(Out().find("\"port\": 3"), std::string::npos) << Out();
    // With the emulator gone the same settings must lead to a failure, which shows that the
    // earlier hit came from a real answer.
    sim.Stop();
    EXPECT_EQ(Run({"device", "scan"}), 1);
    EXPECT_NE(Err().find("Device not detected"), std::string::npos) << Err();
    // This file lies outside the fixture's directory, so TearDown does not remove it, and later
    // tests in the same home would read these ports.
    std::filesystem::remove(home / "Velmorix.ini");
}

}  // namespace
}  // namespace vmx::device
