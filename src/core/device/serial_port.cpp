/*
 * Implements a non-blocking serial port with byte queues of its own on top of a POSIX terminal
 * descriptor. PutBlock appends to the output queue and Flush hands the driver what it accepts;
 * Fill moves received bytes into the input queue, from which GetChar and GetBlock take them. There
 * is no background thread, so data moves only while one of these methods runs, and WaitIo is the
 * place to sleep between them. Open must succeed before data can be sent.
 */
#include "device/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace vmx::device {
namespace {

// B0 serves as the mark for an unsupported rate; in termios it means hang up, so it is not a
// usable speed.
speed_t SpeedOf(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        default: return B0;
    }
}

std::string SystemText(int err) { return std::strerror(err); }

}  // namespace

bool SupportedBaudRate(int baud) { return SpeedOf(baud) != B0; }

PosixSerialPort::PosixSerialPort(std::string path, int baud, std::size_t inSize, std::size_t outSize)
    : path_(std::move(path)), baud_(baud), inSize_(inSize), outSize_(outSize) {}

PosixSerialPort::~PosixSerialPort() { Close(); }

void PosixSerialPort::Open() {
    if (IsOpen()) return;
    speed_t speed = SpeedOf(baud_);
    if (speed == B0) throw PortError(path_ + ": unsupported baud rate " + std::to_string(baud_), false);
    // O_NONBLOCK keeps open from waiting for a carrier and lets read and write return at once,
    // which Fill and Flush depend on.
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw PortError(path_ + ": " + SystemText(err), err == EBUSY);
    }
    auto fail = [&](const std::string& what, bool busy) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        throw PortError(path_ + ": " + what + (err ? ": " + SystemText(err) : std::string()), busy);
    };
    if (!::isatty(fd)) fail("not a serial port", false);
    // One owner at a time, also across programs.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail("in use", true);
    ::ioctl(fd, TIOCEXCL);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) fail("cannot read line settings", false);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With software flow control off, the bytes 0x11 and 0x13 pass through as ordinary data.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) fail("cannot set line settings", false);
    // Pseudo-terminals have no modem lines; that is not an error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);
    // Set last, so any failure above leaves the object closed and Open can be tried again.
    fd_ = fd;
    in_.clear();
    out_.clear();
}

// Bytes still in the output queue are discarded, not sent. A repeated call does nothing, so the
// destructor may follow an explicit Close.
void PosixSerialPort::Close() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    in_.clear();
    out_.clear();
}

void PosixSerialPort::Fill() {
    if (fd_ < 0) return;
    std::uint8_t buf[1024];
    // Once inSize_ bytes are queued, the rest stays with the driver until the caller takes some.
    while (in_.size() < inSize_) {
        std::size_t want = std::min(sizeof buf, inSize_ - in_.size());
        ssize_t n = ::read(fd_, buf, want);
        if (n <= 0) break;
        in_.insert(in_.end(), buf, buf + n);
    }
}

void PosixSerialPort::Flush() {
    if (fd_ < 0) return;
    std::uint8_t buf[1024];
    while (!out_.empty()) {
        std::size_t n = std::min(out_.size(), sizeof buf);
        std::copy_n(out_.begin(), n, buf);
        ssize_t written = ::write(fd_, buf, n);
        // A full driver and an error both end the pass; unsent bytes keep their order for the next
        // Flush.
        if (written <= 0) break;
        out_.erase(out_.begin(), out_.begin() + written);
    }
}

std::size_t PosixSerialPort::DriverOutput() const {
    int pending = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending < 0) return 0;
    return static_cast<std::size_t>(pending);
}

void PosixSerialPort::PutBlock(std::span<const std::uint8_t> data) {
    if (fd_ < 0) throw PortError(path_ + ": port is closed", false);
    // Such a block could not fit even into an empty queue, so waiting would be pointless.
    if (data.size() > outSize_) throw PortError(path_ + ": block larger than the output queue", false);
    // The caller normally checks the room first; a short wait covers a line that is draining.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (OutBuffFree() < data.size()) {
        if (std::chrono::steady_clock::now() >= deadline) throw PortError(path_ + ": output queue full", false);
        WaitIo(std::chrono::milliseconds(5));
    }
    out_.insert(out_.end(), data.begin(), data.end());
    Flush();
}

std::size_t PosixSerialPort::InBuffUsed() {
    Fill();
    return in_.size();
}

std::size_t PosixSerialPort::OutBuffUsed() {
    if (fd_ < 0) return 0;
    Flush();
    // Counts our queue plus the driver's. The cap keeps the unsigned subtraction in OutBuffFree
    // from wrapping.
    return std::min(outSize_, out_.size() + DriverOutput());
}

std::size_t PosixSerialPort::OutBuffFree() {
    if (fd_ < 0) return outSize_;
    return outSize_ - OutBuffUsed();
}

std::uint8_t PosixSerialPort::GetChar() {
    Fill();
    if (in_.empty()) throw PortError(path_ + ": no byte waiting", false);
    std::uint8_t c = in_.front();
    in_.pop_front();
    return c;
}

// Does not wait: it may return fewer bytes than asked for, or 0.
std::size_t PosixSerialPort::GetBlock(std::span<std::uint8_t> dest) {
    Fill();
    std::size_t n = std::min(dest.size(), in_.size());
    std::copy_n(in_.begin(), n, dest.begin());
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void PosixSerialPort::WaitIo(std::chrono::nanoseconds limit) {
    if (fd_ < 0) {
        std::this_thread::sleep_for(limit);
        return;
    }
    Flush();
    pollfd p{fd_, POLLIN, 0};
    // Asked for only with output pending; otherwise a writable line would end every poll at once.
    if (!out_.empty()) p.events |= POLLOUT;
    // Data already queued by us needs no wait for the driver.
    if (in_.size() >= inSize_) p.events &= static_cast<short>(~POLLIN);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    // A limit of 0.5 ms truncates to 0, which would make poll return at once; it is raised to 1
    // ms.
    if (ms <= 0 && limit.count() > 0) ms = 1;
    int rc = ::poll(&p, 1, static_cast<int>(ms));
    // A pseudo-terminal whose other end is gone reports a hang-up at once: do not spin on it.
    if (rc > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) std::this_thread::sleep_for(limit);
    Fill();
}

}  // namespace vmx::device
