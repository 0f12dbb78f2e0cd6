// t58k-sim: serves the serial protocol of a T58K analyser on a pseudo-terminal. Prints the path of
// the terminal on the first line of standard output, then serves until SIGTERM or SIGINT.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "emulator.h"

namespace {

// Shared by the signal handler and `Emulator::Run`, which gets it by reference; `volatile` makes
// each test read memory again, so a change made by the handler is seen.
volatile bool gStop = false;
// Does nothing but set the flag, so the rest of the shutdown runs in `main` as ordinary code.
extern "C" void OnStop(int) { gStop = true; }

// "BLOCK" or "BLOCK:COUNT".
void AddFaults(const std::vector<std::string>& specs, std::map<int, t58k::BlockFault>& faults) {
    for (const auto& s : specs) {
        auto colon = s.find(':');
        int block = std::stoi(s.substr(0, colon));
        t58k::BlockFault f;
        if (colon != std::string::npos) f.count = std::stoi(s.substr(colon + 1));
        faults[block] = f;
    }
}

}  // namespace

// Exit codes set here: 2 for a bad fault or clock value, 1 when the terminal cannot be set up or
// the emulator throws, 0 after a requested stop.
int main(int argc, char** argv) {
    CLI::App app{"T58K analyser emulator on a pseudo-terminal"};
    t58k::Config cfg;
    std::string linkPath, logPath, clockText;
    std::vector<std::string> crc, stalls, drops, naks;
    app.add_option("--memory-kb", cfg.memoryKb, "Memory size in KB")->check(CLI::Range(4, 65535));
    app.add_option("--reserved-pages", cfg.reservedPages, "32-KB pages at the start holding no measurements")
        ->check(CLI::Range(0, 65535));
    app.add_option("--free", cfg.freeUnits, "Free memory in units of 128 bytes")->check(CLI::Range(0, 65535));
    app.add_option("--serial", cfg.serial, "Serial number (0: the device reads as absent)");
    app.add_option("--newer-layout", cfg.newerLayout, "Newer memory layout flag (0 older layout)")
        ->check(CLI::Range(0, 255));
    app.add_option("--battery", cfg.mainBattery, "Main battery in 0.1 V")->check(CLI::Range(0, 65535));
    app.add_option("--backup-battery", cfg.backupBattery, "Backup battery in 0.1 V")->check(CLI::Range(0, 65535));
    app.add_option("--clock", clockText, "Device clock as six numbers \"d/m/y h:n:s\"");
    app.add_option("--image", cfg.imageIn, "Load the memory from this file")->check(CLI::ExistingFile);
    app.add_option("--save", cfg.imageOut, "Save the memory here after each transfer that wrote and at exit");
    app.add_option("--baud", cfg.baud, "Send and receive no faster than this line rate (0: no limit)")->check(CLI::Range(0, 4000000));
    app.add_option("--link", linkPath, "Also make this symbolic link to the terminal");
    app.add_option("--log", logPath, "Log what was seen to this file instead of standard error");
    app.add_option("--crc-error", crc, "Read block BLOCK[:COUNT] sent with a wrong CRC (COUNT attempts, default all)");
    app.add_option("--stall", stalls, "Read block BLOCK[:COUNT] stops half-way");
    app.add_option("--drop", drops, "Read block BLOCK[:COUNT] loses 16 bytes");
    app.add_option("--nak", naks, "Written block BLOCK[:COUNT] is rejected with NAK");
    app.add_flag("--info-crc-error", cfg.infoCrcError, "Information block sent with a wrong CRC");
    app.add_flag("--silent", cfg.silent, "Never answer anything");
    app.add_flag("--no-wake", cfg.noSynAfterWake, "No SYN after the wake-up characters");
    app.add_option("--no-ack", cfg.noAck, "Never acknowledge this command code (repeatable)");
    app.add_option("--garbage", cfg.garbage, "Junk bytes sent before every SYN")->check(CLI::Range(0, 1000));
    // On a parse error or `--help` this macro returns from `main`, before any terminal or link
    // exists.
    CLI11_PARSE(app, argc, argv);
    try {
        AddFaults(crc, cfg.crcErrors);
        AddFaults(stalls, cfg.stalls);
        AddFaults(drops, cfg.drops);
        AddFaults(naks, cfg.naks);
        if (!clockText.empty()) {
            int v[6];
            // The six numbers fill `cfg.clock` in the order typed, so "15/3/24 10:30:0" gives the
            // same bytes as the default. Fewer than six matches is an error.
            if (std::sscanf(clockText.c_str(), "%d/%d/%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
                throw std::runtime_error("bad --clock");
            for (int i = 0; i < 6; ++i) cfg.clock[i] = static_cast<std::uint8_t>(v[i]);
        }
    } catch (const std::exception& e) {
        std::cerr << "t58k-sim: " << e.what() << '\n';
        return 2;
    }

    // `grantpt` and `unlockpt` must both succeed before the other end can be opened.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("t58k-sim: pseudo-terminal");
        return 1;
    }
    const char* slaveName = ::ptsname(master);
    std::string slave = slaveName ? slaveName : "";
    // Holding the other end open keeps the terminal alive between the program's sessions; raw
    // mode so that no byte is echoed or translated.
    int slaveFd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (slaveFd < 0) {
        std::perror("t58k-sim: terminal");
        return 1;
    }
    // Reads the current settings first because `cfmakeraw` only alters some of them. `O_NONBLOCK`
    // is added to the master's existing flags, so a read with no data waiting returns at once.
    termios tio{};
    ::tcgetattr(slaveFd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveFd, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!linkPath.empty()) {
        std::error_code ec;
        // `create_symlink` fails if the path exists, so a link left by an earlier run goes first.
        // Failure only warns, since the terminal can still be reached by its own path.
        std::filesystem::remove(linkPath, ec);
        std::filesystem::create_symlink(slave, linkPath, ec);
        if (ec) std::cerr << "t58k-sim: cannot link " << linkPath << ": " << ec.message() << '\n';
    }

    // Declared outside the `try` because the emulator keeps a reference to the log and must not
    // outlive it.
    std::ofstream logFile;
    if (!logPath.empty()) logFile.open(logPath, std::ios::app);
    // A log file that cannot be opened also falls back to standard error.
    std::ostream& log = logFile.is_open() ? static_cast<std::ostream&>(logFile) : std::cerr;

    struct sigaction sa {};
    // `sa_flags` stays zero, without `SA_RESTART`, so a signal can interrupt a waiting system call
    // instead of having it resumed.
    sa.sa_handler = OnStop;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    int rc = 0;
    try {
        t58k::Emulator emulator(cfg, master, log);
        // Printed once raw mode and the link are in place, so a reader may open the terminal
        // immediately; `std::endl` flushes it even into a pipe.
        std::cout << slave << std::endl;
        log << "serving " << slave << ": " << cfg.memoryKb << " KB, reserved pages " << cfg.reservedPages
            << ", serial " << cfg.serial << (cfg.baud ? ", " + std::to_string(cfg.baud) + " baud" : std::string())
            << std::endl;
        emulator.Run(gStop);
    } catch (const std::exception& e) {
        std::cerr << "t58k-sim: " << e.what() << '\n';
        rc = 1;
    }
    // Reached after a normal stop and after an exception alike; the emulator is already destroyed,
    // so its descriptor can be closed.
    if (!linkPath.empty()) std::filesystem::remove(linkPath);
    ::close(slaveFd);
    ::close(master);
    return rc;
}
