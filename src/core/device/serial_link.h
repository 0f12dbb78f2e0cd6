#pragma once
// The block-transfer protocol of the T58K analysers over a serial port. Every operation blocks,
// reports to and asks the progress sink it is given while it waits (see link_control.h), and
// returns a LinkResult instead of throwing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_info.h"
#include "device/link_control.h"
#include "device/port_id.h"
#include "device/serial_port.h"

namespace vmx::device {

// Baud rates in scan order.
inline constexpr std::array<int, 5> kBaudRates{9600, 19200, 38400, 57600, 115200};
inline constexpr std::size_t kMemoryBlockSize = 4096;
inline constexpr int kBlockAttempts = 15;
// A memory read ends when one block has failed this many times in a row.
inline constexpr int kFailedBlocksLimit = 15;

// Control characters.
inline constexpr std::uint8_t kBEL = 0x07;
inline constexpr std::uint8_t kSYN = 0x16;
inline constexpr std::uint8_t kSOH = 0x01;
inline constexpr std::uint8_t kACK = 0x06;
inline constexpr std::uint8_t kSTX = 0x02;
inline constexpr std::uint8_t kETX = 0x03;
inline constexpr std::uint8_t kNAK = 0x15;

// Command codes.
inline constexpr std::uint8_t kCmdReadInfo = 5;
inline constexpr std::uint8_t kCmdReadBlock = 14;
inline constexpr std::uint8_t kCmdWriteBlock = 15;
inline constexpr std::uint8_t kCmdEndTransfer = 23;

// The 6-byte command: code, length / 32, parameter (LE), CRC-16/ARC of the first four bytes (LE).
std::array<std::uint8_t, 6> CommandFrame(std::uint8_t code, std::size_t length, std::uint16_t parameter);

// Size of the memory image read from a device with `memoryKb` of memory and `reservedPages`
// 32-KB pages at its start that hold no measurements; at least the bytes the blocks fill.
std::size_t MemoryImageSize(int memoryKb, int reservedPages);
// The blocks a memory read fetches, in order: 0 to 7, then 8 x P - 1 up to the last one.
std::vector<int> MemoryBlockOrder(int memoryKb, int reservedPages);

// Low-level steps on an open port; every wait asks `progress` (see link_control.h).
void SendCommand(SerialPort& port, std::uint8_t code, std::size_t length, std::uint16_t parameter);
// Waits up to `ticks` ticks of 55 ms for `text`, discarding everything before it.
bool WaitForString(SerialPort& port, std::string_view text, int ticks, app::ProgressSink& progress);
// Ten BEL, then up to 10 ticks for SYN; false when it did not come.
bool WakeDevice(SerialPort& port, app::ProgressSink& progress);
LinkResult ReadBlock(SerialPort& port, app::ProgressSink& progress, std::size_t length, int block,
                     std::span<std::uint8_t> dest);
LinkResult WriteBlock(SerialPort& port, app::ProgressSink& progress, std::size_t length, int block,
                      std::span<const std::uint8_t> source);

// Whole operations on a port they open and close themselves. The transfers report their steps
// as status texts and their bytes as positions of `progress`; a stop requested through it ends
// them with LinkResult::Cancelled.
LinkResult ReadDeviceInfo(const PortId& port, int baud, DeviceInfoRecord& record, app::ProgressSink& progress);
// On success `image` holds `imageSize` bytes; on failure both are emptied.
LinkResult ReadMemoryImage(const PortId& port, int baud, std::size_t& imageSize, std::vector<std::uint8_t>& image,
                           app::ProgressSink& progress);
LinkResult WriteMemoryImage(const PortId& port, int baud, std::span<const std::uint8_t> image,
                            app::ProgressSink& progress);
bool ProbePort(const PortId& port, int baud, app::ProgressSink& progress);
// Ports 1 to 4 at every baud rate, after the given pair; writes the pair found back. The position
// counts the pairs tried (maximum 45 at the start, then 20); false also when stopped.
bool ScanPorts(int& port, int& baud, app::ProgressSink& progress);

// The message of a result; empty for results without one (Ok, Cancelled, PortBusy).
std::string LinkErrorText(LinkResult result);

}  // namespace vmx::device
