#pragma once
// A serial port as the link uses it: byte queues in both directions, the line set to 8N1 without
// flow control and with DTR and RTS raised. The POSIX port opens any tty path, pseudo-terminals
// included.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vmx::device {

// Opening or using the port failed; `busy` when another user holds it.
class PortError : public std::runtime_error {
public:
    PortError(const std::string& what, bool busy) : std::runtime_error(what), busy_(busy) {}
    bool Busy() const { return busy_; }

private:
    bool busy_;
};

inline constexpr std::size_t kPortQueueSize = 8192;

class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual void Open() = 0;   // PortError when it cannot be opened
    virtual void Close() = 0;  // harmless when closed
    virtual bool IsOpen() const = 0;
    virtual int BaudRate() const = 0;

    // Puts bytes into the output queue; PortError when they do not fit in time.
    virtual void PutBlock(std::span<const std::uint8_t> data) = 0;
    void PutChar(std::uint8_t c) { PutBlock({&c, 1}); }
    void PutString(std::string_view s) {
        PutBlock({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    }
    // Bytes waiting in the input queue.
    virtual std::size_t InBuffUsed() = 0;
    // Room in the output queue (the whole queue while closed) and bytes not yet on the line.
    virtual std::size_t OutBuffFree() = 0;
    virtual std::size_t OutBuffUsed() = 0;
    // Reads one byte; PortError when none is waiting.
    virtual std::uint8_t GetChar() = 0;
    // Reads up to dest.size() waiting bytes; returns how many.
    virtual std::size_t GetBlock(std::span<std::uint8_t> dest) = 0;
    // Sleeps until input may have arrived or output drained, at most `limit` of real time.
    virtual void WaitIo(std::chrono::nanoseconds limit) = 0;
};

class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort(std::string path, int baud, std::size_t inSize = kPortQueueSize,
                    std::size_t outSize = kPortQueueSize);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    int BaudRate() const override { return baud_; }
    void PutBlock(std::span<const std::uint8_t> data) override;
    std::size_t InBuffUsed() override;
    std::size_t OutBuffFree() override;
    std::size_t OutBuffUsed() override;
    std::uint8_t GetChar() override;
    std::size_t GetBlock(std::span<std::uint8_t> dest) override;
    void WaitIo(std::chrono::nanoseconds limit) override;

    const std::string& Path() const { return path_; }

private:
    void Fill();   // moves what the driver holds into the input queue
    void Flush();  // hands as much of the output queue to the driver as it takes
    std::size_t DriverOutput() const;

    std::string path_;
    int baud_;
    std::size_t inSize_;
    std::size_t outSize_;
    int fd_ = -1;
    std::deque<std::uint8_t> in_;
    std::deque<std::uint8_t> out_;
};

// The baud rates a port can be set to.
bool SupportedBaudRate(int baud);

}  // namespace vmx::device
