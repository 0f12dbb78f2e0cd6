/*
 * Runs a request-and-answer dialogue that reads or writes a device's memory in 4096-byte blocks
 * over a serial port. The whole operations take a PortLease, open the port inside a try block and
 * build on ReadBlock or WriteBlock, which in turn use SendCommand and the wait helpers. A block
 * exchange opens with SOH answered by SYN, then comes a command frame, then data with a CRC. The
 * busy flag in PortState is shared by operations on the same path, so it is tested before a lease
 * is taken.
 */
#include "device/serial_link.h"

#include <algorithm>
#include <fmt/format.h>
#include <new>
#include <optional>

#include "app/log.h"
#include "app/texts.h"
#include "base/crc.h"

namespace vmx::device {
namespace {

using std::chrono::milliseconds;

void LinkLog(const std::string& message) { app::Log("Device link: " + message); }

// Time the line needs for `bytes` at the port's rate (8N1: ten bits a byte).
Duration LineTime(const SerialPort& port, std::size_t bytes) {
    // A rate of zero or less counts as 1, which keeps the division below defined.
    int baud = std::max(port.BaudRate(), 1);
    // Two bytes at 9600 baud give 20 bits, about 2.08 ms; a 4096-byte block takes about 4.27 s.
    return Duration(static_cast<Duration::rep>(bytes) * 10 * 1'000'000'000LL / baud);
}

// One pass of a wait loop: pump, then sleep on the port until something happens or `left` (link
// time) is over, never long enough to make Cancel sluggish.
void WaitPass(SerialPort& port, Duration left, app::ProgressSink& progress) {
    progress.StopRequested();  // the display stays alive; the callers decide when to stop
    // The lower bound of 1 ms keeps a nearly expired wait from spinning; the upper bound of 10 ms
    // makes the caller look at its condition again soon.
    Duration real = LinkClock().ToReal(left);
    port.WaitIo(std::clamp<Duration>(real, milliseconds(1), milliseconds(10)));
}

// Waits up to `limit` until at least `count` bytes are queued.
bool WaitQueued(SerialPort& port, std::size_t count, Duration limit, app::ProgressSink& progress) {
    Clock& clock = LinkClock();
    // The deadline is fixed once, so bytes that trickle in do not extend it. The queue is looked
    // at before the time, so even a zero limit gets one check.
    const Duration end = clock.Now() + limit;
    for (;;) {
        if (port.InBuffUsed() >= count) return true;
        Duration left = end - clock.Now();
        if (left <= Duration::zero()) return false;
        WaitPass(port, left, progress);
    }
}

// Same loop as WaitQueued, with the condition supplied by the caller. `done` runs on every pass
// and may therefore flush or poll the port itself.
template <typename Pred>
bool WaitOutput(SerialPort& port, Duration limit, app::ProgressSink& progress, Pred done) {
    Clock& clock = LinkClock();
    const Duration end = clock.Now() + limit;
    for (;;) {
        if (done()) return true;
        Duration left = end - clock.Now();
        if (left <= Duration::zero()) return false;
        WaitPass(port, left, progress);
    }
}

// Low byte first: 0x34 then 0x12 gives 0x1234. Two separate statements fix the order of the reads.
// Both bytes must already be queued, since GetChar throws on an empty queue.
std::uint16_t ReadCrc(SerialPort& port) {
    std::uint8_t lo = port.GetChar();
    std::uint8_t hi = port.GetChar();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

void PutCrc(SerialPort& port, std::uint16_t crc) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
    port.PutBlock(bytes);
}

// The view points at the caller's byte and copies nothing, so that byte has to outlive it; the
// control characters passed here are namespace constants.
std::string_view Char(const std::uint8_t& c) { return {reinterpret_cast<const char*>(&c), 1}; }

// Sends SOH, then the end-of-transfer command; false when SYN or ACK did not come.
bool CloseTransfer(SerialPort& port, int ticks, app::ProgressSink& progress) {
    port.PutChar(kSOH);
    // `ticks` applies to each of the two waits, so 20 ticks can add up to 2.2 s of link time.
    if (!WaitForString(port, Char(kSYN), ticks, progress)) return false;
    SendCommand(port, kCmdEndTransfer, kInfoBlockSize, 0);
    return WaitForString(port, Char(kACK), ticks, progress);
}

// Owns a port for one operation: busy while it lives, closed and released on every way out.
class PortLease {
public:
    // Opening is left to the caller, so that a PortError from Open is caught with the lease
    // already in place and its destructor still clears the flag.
    PortLease(PortState& state, const std::string& path, int baud) : state_(state), port_(path, baud) {
        state_.PortBusy = true;
    }
    ~PortLease() {
        // Close comes before the flag is cleared; the other way round, the port would look free
        // while its descriptor is still open and locked.
        port_.Close();
        state_.PortBusy = false;
    }
    // A copy would clear the busy flag a second time, possibly while another lease holds the port.
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;
    PosixSerialPort& Port() { return port_; }

private:
    // Held by reference, so the state must outlive the lease.
    PortState& state_;
    PosixSerialPort port_;
};

}  // namespace

std::array<std::uint8_t, 6> CommandFrame(std::uint8_t code, std::size_t length, std::uint16_t parameter) {
    // The length travels in units of 32 bytes, so it should be a multiple of 32 and at most 8160.
    // Code 14, length 4096 and parameter 300 give the bytes 0E 80 2C 01 before the CRC.
    std::array<std::uint8_t, 6> f{code, static_cast<std::uint8_t>(length >> 5),
                                  static_cast<std::uint8_t>(parameter & 0xFF),
                                  static_cast<std::uint8_t>(parameter >> 8), 0, 0};
    std::uint16_t crc = base::Crc16Arc(std::span<const std::uint8_t>(f.data(), 4));
    f[4] = static_cast<std::uint8_t>(crc & 0xFF);
    f[5] = static_cast<std::uint8_t>(crc >> 8);
    return f;
}

std::vector<int> MemoryBlockOrder(int memoryKb, int reservedPages) {
    std::vector<int> order;
    // 512 KB makes 128 blocks, numbered 0 to 127. Negative sizes give no blocks.
    const int blocks = std::max(memoryKb, 0) * 1024 / static_cast<int>(kMemoryBlockSize);
    // Three reserved pages give 23, so 512 KB yields blocks 0 to 7 and 23 to 127, 113 in all. With
    // one page or none the result is at most 7, the jump below does not happen and the order has
    // no gap.
    const int firstAfterReserved = 8 * reservedPages - 1;
    for (int i = 0; i <= blocks - 1; ++i) {
        if (i > 7 && i < firstAfterReserved) i = firstAfterReserved;
        // Reserved pages reaching past the end leave nothing more to read.
        if (i > blocks - 1) break;
        order.push_back(i);
    }
    return order;
}

std::size_t MemoryImageSize(int memoryKb, int reservedPages) {
    // Signed 64-bit on purpose, as the result can be negative. 512 KB with 3 pages gives 522752,
    // more than the 462848 bytes of its 113 blocks. 128 KB with 8 pages gives -34304, and the 8
    // blocks read then set the size to 32768.
    long long size = (static_cast<long long>(memoryKb) - (static_cast<long long>(reservedPages) - 1) * 32) * 1024 + 64000;
    // The instrument's own formula can fall short of the blocks actually read (many reserved
    // pages on a small memory): never let the blocks run past the buffer.
    long long needed = static_cast<long long>(MemoryBlockOrder(memoryKb, reservedPages).size()) *
                       static_cast<long long>(kMemoryBlockSize);
    return static_cast<std::size_t>(std::max(size, needed));
}

void SendCommand(SerialPort& port, std::uint8_t code, std::size_t length, std::uint16_t parameter) {
    // Without this test a closed port would make PutBlock throw.
    if (!port.IsOpen()) return;
    auto frame = CommandFrame(code, length, parameter);
    port.PutBlock(frame);
}

bool WaitForString(SerialPort& port, std::string_view text, int ticks, app::ProgressSink& progress) {
    if (text.empty()) return true;
    Clock& clock = LinkClock();
    const Duration end = clock.Now() + ticks * kTick;
    // Holds the last text.size() bytes received. Comparing this sliding window finds `text` at any
    // position, even when its bytes arrive in separate passes.
    std::string seen;
    for (;;) {
        while (port.InBuffUsed() > 0) {
            seen.push_back(static_cast<char>(port.GetChar()));
            if (seen.size() > text.size()) seen.erase(seen.begin());
            // Returns right at the match and leaves the following bytes queued. ReadBlock relies
            // on this: the data begins directly after STX.
            if (seen == text) return true;
        }
        Duration left = end - clock.Now();
        if (left <= Duration::zero()) return false;
        WaitPass(port, left, progress);
    }
}

bool WakeDevice(SerialPort& port, app::ProgressSink& progress) {
    port.PutString(std::string(10, static_cast<char>(kBEL)));
    return WaitForString(port, Char(kSYN), 10, progress);
}

LinkResult ReadBlock(SerialPort& port, app::ProgressSink& progress, std::size_t length, int block,
                     std::span<std::uint8_t> dest) {
    // Returns Ok with `dest` untouched, so callers must open the port before they trust the
    // result.
    if (!port.IsOpen()) return LinkResult::Ok;
    // The shortened length is used for the command, the receive loop and the CRC alike, so nothing
    // is written past `dest`.
    length = std::min(length, dest.size());
    WaitTimer seconds(std::chrono::seconds(1));
    seconds.Start();
    LinkResult result = LinkResult::ProtocolError;
    // Every attempt repeats the dialogue from SOH and refills `dest` from its start, so bytes of a
    // failed attempt do not mix with the next. `dest` is meaningful only when the result is Ok.
    for (int attempt = 1; attempt <= kBlockAttempts && !progress.StopRequested(); ++attempt) {
        seconds.ResetTicks();
        port.PutChar(kSOH);
        if (!WaitForString(port, Char(kSYN), 1, progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        SendCommand(port, kCmdReadBlock, length, static_cast<std::uint16_t>(block));
        if (!WaitForString(port, Char(kACK), 1, progress) || !WaitForString(port, Char(kSTX), 1, progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        // Take whatever is queued in one go; the inactivity limit restarts with every piece, so a
        // slow but steady line never times out.
        std::size_t got = 0;
        while (got < length && !progress.StopRequested() && seconds.Ticks() < 3) {
            std::size_t queued = port.InBuffUsed();
            if (queued > 0) {
                // Taking no more than the missing bytes leaves the CRC in the queue. With 4000 of
                // 4096 bytes received and 98 queued, 96 are taken and 2 remain for ReadCrc.
                got += port.GetBlock(dest.subspan(got, std::min(queued, length - got)));
                seconds.ResetTicks();
            } else {
                WaitPass(port, milliseconds(10), progress);
            }
        }
        // A stop request also lands here; `continue` then ends the loop through its condition, and
        // Cancelled is returned below.
        if (got < length) {
            result = LinkResult::TimeOut;
            if (!progress.StopRequested()) LinkLog(fmt::format("block {} arrived incomplete ({} of {} bytes)", block, got, length));
            continue;
        }
        if (!WaitQueued(port, 2, milliseconds(20) + LineTime(port, 2), progress)) {
            result = LinkResult::TimeOut;
            continue;
        }
        std::uint16_t crc = ReadCrc(port);
        // The ETX is consumed before the CRC is judged, so a block with a bad CRC is taken off the
        // line completely before the next attempt. If ETX is missing, the result is ProtocolError
        // whatever the CRC says.
        if (!WaitForString(port, Char(kETX), 10, progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        if (crc != base::Crc16Arc(std::span<const std::uint8_t>(dest.data(), length))) {
            result = LinkResult::CrcError;
            LinkLog(fmt::format("block {} CRC error, attempt {}", block, attempt));
            continue;
        }
        return LinkResult::Ok;
    }
    // A stop outranks the error of the last attempt, which it may have caused itself.
    if (progress.StopRequested()) return LinkResult::Cancelled;
    return result;
}

LinkResult WriteBlock(SerialPort& port, app::ProgressSink& progress, std::size_t length, int block,
                      std::span<const std::uint8_t> source) {
    if (!port.IsOpen()) return LinkResult::Ok;
    length = std::min(length, source.size());
    WaitTimer seconds(std::chrono::seconds(1));
    seconds.Start();
    // PutBlock refuses data larger than the output queue and waits when there is no room.
    // Half-queue pieces, sent once they fit, keep the waiting in this loop, where the sink is
    // asked.
    const std::size_t piece = kPortQueueSize / 2;
    // Computed once, since each attempt sends the same bytes.
    const std::uint16_t crc = base::Crc16Arc(source.first(length));
    LinkResult result = LinkResult::ProtocolError;
    for (int attempt = 1; attempt <= kBlockAttempts; ++attempt) {
        seconds.ResetTicks();
        port.PutChar(kSOH);
        if (!WaitForString(port, Char(kSYN), 10, progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        SendCommand(port, kCmdWriteBlock, length, static_cast<std::uint16_t>(block));
        if (!WaitForString(port, Char(kACK), 10, progress) || !WaitForString(port, Char(kSTX), 10, progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        std::size_t sent = 0;
        while (sent < length && !progress.StopRequested() && seconds.Ticks() < 3) {
            std::size_t n = std::min(piece, length - sent);
            if (port.OutBuffFree() >= n) {
                port.PutBlock(source.subspan(sent, n));
                sent += n;
            } else {
                WaitPass(port, milliseconds(10), progress);
            }
        }
        if (progress.StopRequested()) return LinkResult::Cancelled;
        if (sent < length) {
            result = LinkResult::ProtocolError;
            continue;
        }
        // Room for both CRC bytes is awaited here, so that PutCrc does not have to wait inside
        // PutBlock.
        if (!WaitOutput(port, milliseconds(1000), progress, [&] { return port.OutBuffFree() >= 2; })) {
            result = LinkResult::ProtocolError;
            continue;
        }
        PutCrc(port, crc);
        if (progress.StopRequested()) return LinkResult::Cancelled;
        // The outcome is ignored; the point is to start the one-second answer limit after the data
        // has left. A 4096-byte block needs about 4.27 s at 9600 baud, which fits in the five
        // seconds.
        WaitOutput(port, milliseconds(5000), progress, [&] { return port.OutBuffUsed() == 0; });
        if (progress.StopRequested()) return LinkResult::Cancelled;
        if (!WaitQueued(port, 1, milliseconds(1000), progress)) {
            result = LinkResult::ProtocolError;
            continue;
        }
        std::uint8_t answer = port.GetChar();
        if (answer == kACK) return LinkResult::Ok;
        // NAK is taken as a checksum complaint, any other byte as a broken dialogue. Both lead to
        // another attempt while some remain.
        result = answer == kNAK ? LinkResult::CrcError : LinkResult::ProtocolError;
        LinkLog(fmt::format("block {} rejected, attempt {}", block, attempt));
    }
    return result;
}

LinkResult ReadDeviceInfo(const PortId& portId, int baud, DeviceInfoRecord& record, app::ProgressSink& progress) {
    if (!portId.Valid()) return LinkResult::PortBusy;
    const std::string path = portId.DevicePath();
    PortState& state = StateOfPort(path);
    if (state.PortBusy) return LinkResult::Ok;
    // Cleared first, so that bytes left from an earlier call cannot pass for this device's answer.
    record.info.fill(0);
    // Empty means that no CRC arrived, which a plain zero could not tell from a received CRC of
    // zero.
    std::optional<std::uint16_t> crc;
    {
        // The inner scope closes and releases the port before the record is examined.
        PortLease lease(state, path, baud);
        PosixSerialPort& port = lease.Port();
        try {
            port.Open();
            // Every step needs its character; the first one missing ends the exchange.
            [&] {
                port.PutString(std::string(10, static_cast<char>(kBEL)));
                if (!WaitForString(port, Char(kSYN), 10, progress)) return;
                port.PutChar(kSOH);
                if (!WaitForString(port, Char(kSYN), 10, progress)) return;
                SendCommand(port, kCmdReadInfo, kInfoBlockSize, 0);
                if (!WaitForString(port, Char(kACK), 20, progress)) return;
                if (!WaitForString(port, Char(kSTX), 10, progress)) return;
                // The block follows STX at once; allow for the time the line needs at slow rates.
                if (WaitQueued(port, kInfoBlockSize, milliseconds(30) + LineTime(port, kInfoBlockSize), progress)) {
                    // Reached once the whole block is queued; a partial block is not copied, and
                    // the record keeps its zeros.
                    port.GetBlock(record.info);
                    if (WaitQueued(port, 2, milliseconds(10) + LineTime(port, 2), progress)) crc = ReadCrc(port);
                }
                if (!WaitForString(port, Char(kETX), 10, progress)) return;
                // The result does not matter here, because the record has already been received.
                CloseTransfer(port, 10, progress);
            }();
        } catch (const PortError& e) {
            LinkLog(e.what());
        }
    }
    // A mismatch is logged but does not fail the call; the serial number below decides.
    if (crc && *crc != base::Crc16Arc(record.info)) LinkLog("information block CRC error on " + path);
    if (record.SerialNumber() != 0) {
        record.found = 1;
        return LinkResult::Ok;
    }
    return LinkResult::ProtocolError;
}

LinkResult ReadMemoryImage(const PortId& portId, int baud, std::size_t& imageSize, std::vector<std::uint8_t>& image,
                           app::ProgressSink& progress) {
    // Both outputs are emptied before the first possible return, so early failures leave nothing
    // stale behind.
    imageSize = 0;
    image.clear();
    if (!portId.Valid()) return LinkResult::PortBusy;
    const std::string path = portId.DevicePath();
    PortState& state = StateOfPort(path);
    // Must come before ReadDeviceInfo, which answers Ok for a busy port without filling the
    // record.
    if (state.PortBusy) return LinkResult::PortBusy;
    progress.SetStatusText(app::Tr("strReadEstablishing"));
    std::vector<std::uint8_t> block;
    try {
        // Allocated before any traffic, so a lack of memory shows up while the device is still
        // undisturbed.
        block.resize(kMemoryBlockSize);
    } catch (const std::bad_alloc&) {
        return LinkResult::OutOfMemory;
    }
    if (!PauseLink(milliseconds(500), progress)) return LinkResult::Cancelled;
    DeviceInfoRecord info;
    // This call takes and releases its own lease, so the lease for the transfer may be created
    // only after it has returned.
    if (LinkResult rc = ReadDeviceInfo(portId, baud, info, progress); rc != LinkResult::Ok) return rc;
    if (!PauseLink(milliseconds(500), progress)) return LinkResult::Cancelled;

    const int memoryKb = info.MemorySizeKb();
    const int reserved = info.ReservedPages();
    const std::vector<int> order = MemoryBlockOrder(memoryKb, reserved);
    const std::size_t size = MemoryImageSize(memoryKb, reserved);
    try {
        // Bytes beyond the fetched blocks stay zero. For 512 KB and 3 pages that is the last 59904
        // of 522752 bytes.
        image.assign(size, 0);
    } catch (const std::bad_alloc&) {
        image.clear();
        return LinkResult::OutOfMemory;
    }
    LinkLog(fmt::format("reading {} KB of memory from {} at {} baud", memoryKb, path, baud));

    progress.SetMaximum(static_cast<std::int64_t>(size));
    LinkResult result = LinkResult::Ok;
    {
        PortLease lease(state, path, baud);
        PosixSerialPort& port = lease.Port();
        try {
            port.Open();
            // A missing answer to the wake-up shows in the block reads that follow.
            if (!WakeDevice(port, progress)) LinkLog("no answer to the wake-up");
            std::size_t offset = 0;
            int failures = 0;
            // Cleared when the failure limit is hit, so that a line which has stopped working is
            // not asked to close the transfer as well.
            bool closing = true;
            // `k` moves on only after a good block, so a failed one is requested again after the
            // wake-up.
            for (std::size_t k = 0; k < order.size();) {
                if (progress.StopRequested()) {
                    result = LinkResult::Cancelled;
                    break;
                }
                LinkResult rc = ReadBlock(port, progress, kMemoryBlockSize, order[k], block);
                // Tested before `rc`, so a stop during the read counts as a cancel and not as a
                // failed block.
                if (progress.StopRequested()) {
                    result = LinkResult::Cancelled;
                    break;
                }
                if (rc != LinkResult::Ok) {
                    // ReadBlock makes up to 15 attempts of its own, so one block can be tried 225
                    // times before the read gives up.
                    if (++failures >= kFailedBlocksLimit) {
                        result = rc;
                        closing = false;
                        break;
                    }
                    WakeDevice(port, progress);
                    continue;
                }
                // Blocks are packed in reading order, not placed at their device address. With 3
                // reserved pages, block 23 is the ninth one read and lands at offset 32768.
                std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
                offset += kMemoryBlockSize;
                progress.SetStatusText(app::TrF("strDeviceProgressReceived", {offset, size}));
                progress.SetPosition(static_cast<std::int64_t>(offset));
                ++k;
                // The limit counts failures in a row, so a good block starts the count afresh.
                failures = 0;
            }
            if (result != LinkResult::Cancelled && closing && port.IsOpen() && !CloseTransfer(port, 20, progress))
                result = LinkResult::TimeOut;
        } catch (const PortError& e) {
            LinkLog(e.what());
            result = e.Busy() ? LinkResult::PortBusy : LinkResult::TimeOut;
        }
    }
    LinkLog(fmt::format("memory read from {} ended with code {}", path, Code(result)));
    // A partial image is dropped, and `imageSize` still holds the zero set at the start. This
    // includes a complete read whose closing exchange went unanswered.
    if (result != LinkResult::Ok) {
        image.clear();
        return result;
    }
    imageSize = size;
    return LinkResult::Ok;
}

LinkResult WriteMemoryImage(const PortId& portId, int baud, std::span<const std::uint8_t> image,
                            app::ProgressSink& progress) {
    if (!portId.Valid()) return LinkResult::PortBusy;
    const std::string path = portId.DevicePath();
    PortState& state = StateOfPort(path);
    if (state.PortBusy) return LinkResult::PortBusy;
    if (image.empty()) return LinkResult::Ok;
    if (!PauseLink(milliseconds(300), progress)) return LinkResult::Cancelled;
    const std::size_t size = image.size();
    // Rounds up: 10000 bytes need 3 blocks, the last with 1808 image bytes and 2288 zeros.
    const std::size_t blocks = (size + kMemoryBlockSize - 1) / kMemoryBlockSize;
    LinkLog(fmt::format("writing {} bytes to {} at {} baud", size, path, baud));

    progress.SetMaximum(static_cast<std::int64_t>(size));
    LinkResult result = LinkResult::Ok;
    {
        PortLease lease(state, path, baud);
        PosixSerialPort& port = lease.Port();
        try {
            port.Open();
            port.PutString(std::string(10, static_cast<char>(kBEL)));
            // Unlike the memory read, a missing wake-up answer ends the operation here, before any
            // block is sent.
            if (!WaitForString(port, Char(kSYN), 20, progress)) {
                result = LinkResult::TimeOut;
            } else {
                // The last block of an image that does not fill it is sent padded with zeros.
                std::vector<std::uint8_t> block(kMemoryBlockSize);
                for (std::size_t i = 0; i < blocks && !progress.StopRequested(); ++i) {
                    std::size_t offset = i * kMemoryBlockSize;
                    std::size_t n = std::min(kMemoryBlockSize, size - offset);
                    // `block` is reused, so without the fill a short last block would carry the
                    // tail of the one before it.
                    std::fill(std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, block.begin()),
                              block.end(), 0);
                    // The index is the device's block number; writing runs without the gap that
                    // MemoryBlockOrder leaves for reserved pages.
                    LinkResult rc = WriteBlock(port, progress, kMemoryBlockSize, static_cast<int>(i), block);
                    if (progress.StopRequested()) break;
                    if (rc != LinkResult::Ok) {
                        LinkLog(fmt::format("block {} could not be written ({})", i, Code(rc)));
                        // WriteBlock has used up its attempts by now. Its own code goes to the
                        // log, while the caller sees TimeOut.
                        result = LinkResult::TimeOut;
                        break;
                    }
                    progress.SetStatusText(app::TrF("strDeviceProgressSent", {offset + n, size}));
                    progress.SetPosition(static_cast<std::int64_t>(offset + n));
                }
                // After a stop no closing exchange is sent; the lease just closes the port.
                if (progress.StopRequested()) {
                    result = LinkResult::Cancelled;
                } else if (result == LinkResult::Ok && !CloseTransfer(port, 20, progress)) {
                    result = LinkResult::TimeOut;
                }
            }
        } catch (const PortError& e) {
            LinkLog(e.what());
            result = e.Busy() ? LinkResult::PortBusy : LinkResult::TimeOut;
        }
    }
    LinkLog(fmt::format("memory write to {} ended with code {}", path, Code(result)));
    return result;
}

bool ProbePort(const PortId& port, int baud, app::ProgressSink& progress) {
    // A port in use by another operation counts as answering and is not opened a second time.
    if (port.Valid() && StateOfPort(port.DevicePath()).PortBusy) return true;
    DeviceInfoRecord record;
    return ReadDeviceInfo(port, baud, record, progress) == LinkResult::Ok;
}

bool ScanPorts(int& port, int& baud, app::ProgressSink& progress) {
    // If the given pair answers, both references keep their values and no scan takes place.
    if (ProbePort(PortId::Number(port), baud, progress)) return true;
    progress.SetStatusText(app::Tr("strProgressMSGCOMScanning"));
    progress.SetMaximum(45);
    progress.SetPosition(0);
    progress.SetMaximum(20);
    for (int p = kFirstPort; p <= kLastPort; ++p) {
        for (std::size_t index = 0; index < kBaudRates.size(); ++index) {
            // Asked before each pair, so a stop takes effect between probes. `port` and `baud`
            // change only when a pair answers.
            if (progress.StopRequested()) return false;
            if (ProbePort(PortId::Number(p), kBaudRates[index], progress)) {
                port = p;
                baud = kBaudRates[index];
                return true;
            }
            // Five positions per port: port 2 at 38400 baud gives 5 + 2 + 1 = 8, and port 4 at
            // 115200 gives 20.
            progress.SetPosition((p - 1) * 5 + static_cast<int>(index) + 1);
        }
    }
    return false;
}

std::string LinkErrorText(LinkResult result) {
    switch (result) {
        case LinkResult::ProtocolError: return app::Tr("strErrorsListProtocol");
        case LinkResult::CrcError: return app::Tr("strErrorsListCRC");
        case LinkResult::TimeOut: return app::Tr("strErrorsListTimeOut");
        case LinkResult::OutOfMemory: return app::Tr("strErrorsListOutOfMemory");
        case LinkResult::NotFound: return app::Tr("strErrorsListNotFound");
        default: return {};
    }
}

}  // namespace vmx::device
