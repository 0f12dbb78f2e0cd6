#pragma once
// A T58K analyser as seen from its serial port: its memory, its information block and its side
// of the block-transfer protocol, with failures on demand.
#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace t58k {

// A fault on a block: the first `count` attempts misbehave (all of them when count < 0).
struct BlockFault {
    int count = -1;
    bool Applies(int attemptsSoFar) const { return count < 0 || attemptsSoFar < count; }
};

struct Config {
    int memoryKb = 256;
    int reservedPages = 1;
    int freeUnits = 0;          // free memory in units of 128 bytes
    std::uint32_t serial = 123456789;
    int newerLayout = 0;        // 0: older layout; nonzero: flag byte and second memory size set
    int mainBattery = 41;       // 0.1 V
    int backupBattery = 30;     // 0.1 V
    std::uint8_t clock[6] = {15, 3, 24, 10, 30, 0};
    int baud = 0;               // throttle output to this line rate; 0: as fast as possible
    std::string imageIn;        // memory loaded from this file
    std::string imageOut;       // memory saved here after a transfer ends and at exit

    // Misbehaviour.
    std::map<int, BlockFault> crcErrors;  // wrong CRC on read blocks
    std::map<int, BlockFault> stalls;     // stop in the middle of a read block
    std::map<int, BlockFault> drops;      // leave bytes out of a read block
    std::map<int, BlockFault> naks;       // reject written blocks
    bool infoCrcError = false;
    bool silent = false;                  // never answer
    bool noSynAfterWake = false;          // ignore BEL (but answer SOH)
    std::vector<int> noAck;               // command codes never acknowledged
    int garbage = 0;                      // junk bytes sent before every SYN
};

class Emulator {
public:
    Emulator(Config config, int masterFd, std::ostream& log);
    // Serves the port until `stop` becomes true.
    void Run(const volatile bool& stop);
    void SaveImage();
    const std::vector<std::uint8_t>& Memory() const { return memory_; }

private:
    bool ReadByte(std::uint8_t& c, std::chrono::milliseconds timeout);
    bool ReadExact(std::uint8_t* dest, std::size_t n, std::chrono::milliseconds inactivity);
    void Send(const std::uint8_t* data, std::size_t n);
    void Send(std::initializer_list<std::uint8_t> bytes);
    void SendSyn();
    void SendCrc(std::uint16_t crc);
    void HandleCommand();
    void SendInfo();
    void SendBlock(int block);
    void ReceiveBlock(int block);
    std::vector<std::uint8_t> InfoBlock() const;
    void Note(const std::string& what);

    Config cfg_;
    int fd_;
    std::ostream& log_;
    std::vector<std::uint8_t> memory_;
    std::map<int, int> readAttempts_;
    std::map<int, int> writeAttempts_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lineFree_{};
    std::chrono::steady_clock::time_point lineIn_{};  // when the next byte received may be taken
    std::vector<std::uint8_t> pending_;  // bytes read ahead
};

}  // namespace t58k
