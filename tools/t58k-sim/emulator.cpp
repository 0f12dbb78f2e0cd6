/*
 * Plays the instrument's end of a block transfer protocol over a file descriptor, with faults
 * switched on by the configuration. Run waits for a wake-up or a command start, and HandleCommand
 * checks the frame and passes it on to send the information block, send a memory block or receive
 * one. Input passes through ReadByte and its pending_ buffer, and output through Send; both keep
 * to the configured line rate. Blocks are read from and written to memory_, which SaveImage puts
 * on disk at the end of a transfer with changes and when Run stops.
 */
#include "emulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <span>
#include <thread>

#include "base/crc.h"

namespace t58k {
namespace {

constexpr std::uint8_t BEL = 0x07, SYN = 0x16, SOH = 0x01, ACK = 0x06, STX = 0x02, ETX = 0x03, NAK = 0x15;
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kInfo = 32;

std::uint16_t Crc(const std::uint8_t* data, std::size_t n) {
    return vmx::base::Crc16Arc(std::span<const std::uint8_t>(data, n));
}

// Low byte first: 0x1234 is stored as 0x34, 0x12. The caller makes sure that at + 1 is inside the
// vector.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Returns the number of earlier attempts, so the first one for a block is 0; the map starts a new
// block's count at zero.
int Attempt(std::map<int, int>& counts, int block) { return counts[block]++; }

bool Faulty(const std::map<int, BlockFault>& faults, int block, int attempt) {
    auto it = faults.find(block);
    return it != faults.end() && it->second.Applies(attempt);
}

}  // namespace

Emulator::Emulator(Config config, int masterFd, std::ostream& log)
    : cfg_(std::move(config)), fd_(masterFd), log_(log) {
    // Zero-filled first, so an image shorter than the memory leaves the rest at zero.
    memory_.assign(static_cast<std::size_t>(cfg_.memoryKb) * 1024, 0);
    if (!cfg_.imageIn.empty()) {
        std::ifstream in(cfg_.imageIn, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + cfg_.imageIn);
        in.read(reinterpret_cast<char*>(memory_.data()), static_cast<std::streamsize>(memory_.size()));
    } else {
        // Recognisable contents: every block differs, every byte position matters.
        std::uint32_t x = 2463534242u;
        // A xorshift generator with a fixed start value, so the contents are the same on every
        // run. The start must not be zero, or every byte would be zero.
        for (auto& b : memory_) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::uint8_t>(x);
        }
    }
}

void Emulator::Note(const std::string& what) { log_ << what << std::endl; }

std::vector<std::uint8_t> Emulator::InfoBlock() const {
    std::vector<std::uint8_t> b(kInfo, 0);
    PutU16(b, 0, static_cast<unsigned>(cfg_.memoryKb));
    PutU16(b, 2, static_cast<unsigned>(cfg_.freeUnits));
    PutU16(b, 4, static_cast<unsigned>(cfg_.mainBattery));
    PutU16(b, 6, static_cast<unsigned>(cfg_.backupBattery));
    std::copy(std::begin(cfg_.clock), std::end(cfg_.clock), b.begin() + 8);
    PutU16(b, 14, static_cast<unsigned>(cfg_.reservedPages));
    // The serial number takes bytes 16 to 19, lowest byte first.
    for (int i = 0; i < 4; ++i) b[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(cfg_.serial >> (8 * i));
    if (cfg_.newerLayout) {
        PutU16(b, 22, static_cast<unsigned>(cfg_.memoryKb));
        b[30] = static_cast<std::uint8_t>(cfg_.newerLayout);
    }
    return b;
}

// Returns false on a timeout as well as on a closed line, so callers can't tell the two apart.
bool Emulator::ReadByte(std::uint8_t& c, std::chrono::milliseconds timeout) {
    if (pending_.empty()) {
        pollfd p{fd_, POLLIN, 0};
        int rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (rc <= 0) return false;
        std::uint8_t buf[8192];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            // The other side closed (EIO on a pseudo-terminal master): wait for it to come back.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        }
        pending_.assign(buf, buf + n);
        // Reversed so that the next byte is at the back, where it is cheap to take off. A byte
        // pushed back onto pending_ is therefore the next one read.
        std::reverse(pending_.begin(), pending_.end());
    }
    c = pending_.back();
    pending_.pop_back();
    // At a set line rate a byte is taken no sooner than it could have arrived: writing to the
    // instrument is as slow as the line.
    if (cfg_.baud > 0) {
        const auto now = std::chrono::steady_clock::now();
        // Time spent idle is not saved up as credit for later bytes.
        if (lineIn_ < now) lineIn_ = now;
        lineIn_ += std::chrono::nanoseconds(10'000'000'000LL / cfg_.baud);
        // Sleeping only when more than 2 ms ahead avoids a very short sleep for each byte. At 9600
        // baud a byte takes about 1.04 ms, so the sleep comes about every second byte or later.
        if (lineIn_ - now > std::chrono::milliseconds(2)) std::this_thread::sleep_until(lineIn_);
    }
    return true;
}

// The timeout applies to each byte, not to the whole read; on false, dest may be partly filled.
bool Emulator::ReadExact(std::uint8_t* dest, std::size_t n, std::chrono::milliseconds inactivity) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!ReadByte(dest[i], inactivity)) return false;
    }
    return true;
}

void Emulator::Send(const std::uint8_t* data, std::size_t n) {
    // At a set line rate each byte takes ten bit times; bytes go out in small bursts on schedule.
    const auto byteTime = cfg_.baud > 0 ? std::chrono::nanoseconds(10'000'000'000LL / cfg_.baud)
                                         : std::chrono::nanoseconds(0);
    // A burst lasts about 2 ms: at 115200 baud it is 23 bytes of about 87 microseconds each. Below
    // 5000 baud the division gives 0, so at least one byte is forced to keep the loop moving.
    // Without a line rate everything goes out as one chunk.
    const std::size_t burst = cfg_.baud > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(cfg_.baud) / 5000) : n;
    auto now = std::chrono::steady_clock::now();
    if (lineFree_ < now) lineFree_ = now;
    std::size_t done = 0;
    while (done < n) {
        std::size_t chunk = std::min(burst, n - done);
        if (cfg_.baud > 0) std::this_thread::sleep_until(lineFree_);
        std::size_t written = 0;
        while (written < chunk) {
            ssize_t w = ::write(fd_, data + done + written, chunk - written);
            if (w < 0) {
                // A full buffer or an interrupted call is tried again after a wait of up to 10 ms;
                // any other error drops the rest of the data.
                if (errno != EAGAIN && errno != EINTR) return;
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 10);
                continue;
            }
            written += static_cast<std::size_t>(w);
        }
        done += chunk;
        lineFree_ += byteTime * static_cast<long>(chunk);
    }
}

void Emulator::Send(std::initializer_list<std::uint8_t> bytes) { Send(bytes.begin(), bytes.size()); }

void Emulator::SendSyn() {
    if (cfg_.garbage > 0) {
        std::vector<std::uint8_t> junk(static_cast<std::size_t>(cfg_.garbage));
        // The junk runs through the letters A to Z, so it never contains the SYN that follows it.
        for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(0x41 + i % 26);
        Send(junk.data(), junk.size());
    }
    Send({SYN});
}

void Emulator::SendCrc(std::uint16_t crc) {
    Send({static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)});
}

void Emulator::Run(const volatile bool& stop) {
    while (!stop) {
        std::uint8_t c;
        // The short timeout lets the loop look at the stop flag about ten times a second on a
        // quiet line.
        if (!ReadByte(c, std::chrono::milliseconds(100))) continue;
        if (cfg_.silent) {
            Note("ignored (silent) " + std::to_string(c));
            continue;
        }
        if (c == BEL) {
            // One answer to a burst of wake-up characters.
            int count = 1;
            std::uint8_t next;
            while (ReadByte(next, std::chrono::milliseconds(2))) {
                if (next != BEL) {
                    // The byte that ended the burst goes back to be handled by the next round.
                    // After BEL BEL SOH the count is 2 and the SOH still starts a command.
                    pending_.push_back(next);
                    break;
                }
                ++count;
            }
            Note("wake-up (" + std::to_string(count) + " BEL)");
            if (!cfg_.noSynAfterWake) SendSyn();
        } else if (c == SOH) {
            SendSyn();
            HandleCommand();
        } else {
            Note("unexpected byte " + std::to_string(c));
        }
    }
    // Saves even if nothing was written, so a configured output image holds the memory as it was
    // at the stop.
    SaveImage();
}

// Reads the six bytes after SOH: code, length in units of 32 bytes, a 16-bit parameter and the CRC
// of those four bytes, both low byte first. An incomplete or damaged frame gets no answer at all,
// while a well-formed command that can't be served gets a NAK.
void Emulator::HandleCommand() {
    std::uint8_t frame[6];
    if (!ReadExact(frame, sizeof frame, std::chrono::milliseconds(1000))) {
        Note("command frame incomplete");
        return;
    }
    const int code = frame[0];
    const std::size_t length = static_cast<std::size_t>(frame[1]) * 32;
    const int param = frame[2] | (frame[3] << 8);
    const std::uint16_t crc = static_cast<std::uint16_t>(frame[4] | (frame[5] << 8));
    if (crc != Crc(frame, 4)) {
        Note("command frame CRC error");
        return;
    }
    Note("command " + std::to_string(code) + " length " + std::to_string(length) + " parameter " + std::to_string(param));
    if (std::find(cfg_.noAck.begin(), cfg_.noAck.end(), code) != cfg_.noAck.end()) {
        Note("not acknowledged (fault)");
        return;
    }
    const int blocks = static_cast<int>(memory_.size() / kBlock);
    switch (code) {
        case 5:
            if (length != kInfo) break;
            SendInfo();
            return;
        case 14:
            // A length byte of 128 gives the 4096 bytes of a block. With 512 KB of memory there
            // are 128 blocks, so parameters 0 to 127 are accepted.
            if (length != kBlock || param >= blocks) break;
            SendBlock(param);
            return;
        case 15:
            if (length != kBlock || param >= blocks) break;
            ReceiveBlock(param);
            return;
        case 23:
            Send({ACK});
            Note("end of transfer");
            if (dirty_) SaveImage();
            return;
        default:
            break;
    }
    Note("command refused");
    Send({NAK});
}

void Emulator::SendInfo() {
    auto info = InfoBlock();
    std::uint16_t crc = Crc(info.data(), info.size());
    // XOR with a nonzero value always changes the CRC, so the receiver is sure to see a mismatch.
    if (cfg_.infoCrcError) crc ^= 0x5A5A;
    Send({ACK, STX});
    Send(info.data(), info.size());
    SendCrc(crc);
    Send({ETX});
}

void Emulator::SendBlock(int block) {
    const int attempt = Attempt(readAttempts_, block);
    const std::uint8_t* data = memory_.data() + static_cast<std::size_t>(block) * kBlock;
    // Taken over the intact block before any fault is applied, so the CRC doesn't match the data
    // when bytes are lost.
    std::uint16_t crc = Crc(data, kBlock);
    Send({ACK, STX});
    if (Faulty(cfg_.stalls, block, attempt)) {
        Note("block " + std::to_string(block) + " stalls (fault)");
        // Only 2048 bytes go out, with no CRC or ETX, so the receiver is left waiting for the
        // rest.
        Send(data, kBlock / 2);
        return;
    }
    if (Faulty(cfg_.drops, block, attempt)) {
        Note("block " + std::to_string(block) + " loses bytes (fault)");
        // Leaves out bytes 1000 to 1015: 4080 bytes are sent instead of 4096, with the CRC and ETX
        // following as usual.
        Send(data, 1000);
        Send(data + 1016, kBlock - 1016);
    } else {
        Send(data, kBlock);
    }
    if (Faulty(cfg_.crcErrors, block, attempt)) {
        Note("block " + std::to_string(block) + " sent with a wrong CRC (fault)");
        crc ^= 0xFFFF;
    }
    SendCrc(crc);
    Send({ETX});
}

void Emulator::ReceiveBlock(int block) {
    const int attempt = Attempt(writeAttempts_, block);
    // The go-ahead for the other side to send its data; the block and its two CRC bytes are read
    // only after this.
    Send({ACK, STX});
    std::vector<std::uint8_t> data(kBlock + 2);
    if (!ReadExact(data.data(), data.size(), std::chrono::milliseconds(3000))) {
        Note("written block " + std::to_string(block) + " incomplete");
        return;
    }
    std::uint16_t crc = static_cast<std::uint16_t>(data[kBlock] | (data[kBlock + 1] << 8));
    // A configured fault rejects even a correct block. Memory is untouched until this check has
    // passed, so a rejected block keeps its old contents.
    if (crc != Crc(data.data(), kBlock) || Faulty(cfg_.naks, block, attempt)) {
        Note("written block " + std::to_string(block) + " rejected");
        Send({NAK});
        return;
    }
    std::copy_n(data.begin(), kBlock, memory_.begin() + static_cast<std::ptrdiff_t>(block) * kBlock);
    dirty_ = true;
    Send({ACK});
}

void Emulator::SaveImage() {
    if (cfg_.imageOut.empty()) return;
    // Written beside the target and then renamed over it, so a failed write leaves the previous
    // image in place.
    std::string tmp = cfg_.imageOut + ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(memory_.data()), static_cast<std::streamsize>(memory_.size()));
        if (!out) {
            Note("cannot write " + cfg_.imageOut);
            return;
        }
    }
    std::rename(tmp.c_str(), cfg_.imageOut.c_str());
    dirty_ = false;
    Note("memory saved to " + cfg_.imageOut);
}

}  // namespace t58k
