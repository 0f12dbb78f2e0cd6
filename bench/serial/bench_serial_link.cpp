// Reads a 256 KB memory from the emulator throttled to 115200 baud and reports the share of the
// line's byte rate (ten bits a byte) that the read reached; then reads one block at 9600 baud,
// which takes longer than the inactivity limit and must still arrive.
// Usage: bench_serial_link [memory-kb]   (t58k-sim is looked up beside this program)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"
#include "core/device/sim_process.h"
#include "device/serial_link.h"
#include "support/block_clock.h"

namespace dev = vmx::device;
using Clock = std::chrono::steady_clock;

using vmx::bench::BlockClock;

int main(int argc, char** argv) {
    const int memoryKb = argc > 1 ? std::atoi(argv[1]) : 256;
    auto tmp = std::filesystem::temp_directory_path() / ("vmx-bench-serial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    ::setenv("VMX_TEST_BIN", std::filesystem::canonical("/proc/self/exe").parent_path().c_str(), 0);
    vmx::app::Home::Init(tmp);
    int rc = 0;
    {
        vmx::test::SimProcess sim({"--memory-kb", std::to_string(memoryKb), "--baud", "115200"}, tmp / "sim.log");
        BlockClock clock;
        const std::vector<Clock::time_point>& blockTimes = clock.times;
        std::size_t size = 0;
        std::vector<std::uint8_t> image;
        auto start = Clock::now();
        const dev::LinkResult code = dev::ReadMemoryImage(dev::PortId::Path(sim.Path()), 115200, size, image, clock);
        double total = std::chrono::duration<double>(Clock::now() - start).count();
        if (code != dev::LinkResult::Ok || blockTimes.size() < 2) {
            std::cerr << "read failed with code " << dev::Code(code) << '\n';
            return 1;
        }
        const double lineRate = 115200.0 / 10;
        const double bytes = static_cast<double>(blockTimes.size() * dev::kMemoryBlockSize);
        // Between the first and the last block only blocks move: the steady transfer rate.
        double steady = std::chrono::duration<double>(blockTimes.back() - blockTimes.front()).count();
        double steadyRatio = static_cast<double>((blockTimes.size() - 1) * dev::kMemoryBlockSize) / steady / lineRate;
        // The whole operation includes the two fixed half-second pauses and the information exchange.
        double wholeRatio = bytes / total / lineRate;
        std::printf("115200 baud, %d KB: %.2f s in all, block transfer at %.1f%% of the line rate "
                    "(whole operation with its fixed pauses %.1f%%)\n",
                    memoryKb, total, steadyRatio * 100, wholeRatio * 100);
        if (steadyRatio < 0.95) rc = 1;
    }
    {
        vmx::test::SimProcess sim({"--memory-kb", "32", "--baud", "9600"}, tmp / "sim9600.log");
        dev::PosixSerialPort port(sim.Path(), 9600);
        port.Open();
        vmx::app::NullProgress quiet;
        std::vector<std::uint8_t> block(dev::kMemoryBlockSize);
        auto start = Clock::now();
        const dev::LinkResult code = dev::WakeDevice(port, quiet) ? dev::ReadBlock(port, quiet, dev::kMemoryBlockSize, 3, block)
                                                                  : dev::LinkResult::TimeOut;
        double t = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("9600 baud: one block in %.2f s, result %d\n", t, dev::Code(code));
        if (code != dev::LinkResult::Ok) rc = 1;
    }
    std::filesystem::remove_all(tmp);
    return rc;
}
