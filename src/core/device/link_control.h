#pragma once
// The program-wide plumbing of long device operations: the progress hook, the cancel target the
// wait window's Cancel goes to, the message pump that every wait of the link calls, and the
// per-port state that keeps two operations off one port.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/interaction.h"
#include "device/link_clock.h"

namespace vmx::device {

// Kinds of progress notification.
inline constexpr int kProgressMemoryRead = 2;   // total: image size, done: bytes stored
inline constexpr int kProgressMemoryWrite = 3;  // total: image size, done: bytes sent
inline constexpr int kProgressPortScan = 5;     // total: 20 (45 on the first call), done: pairs tried
inline constexpr int kProgressFolderScan = 6;   // text: the folder being scanned

using ProgressHookFn = std::function<void(const std::string& text, int kind, std::int64_t total, std::int64_t done)>;

// Replaces the hook; returns the previous one so that it can be put back.
ProgressHookFn SetProgressHook(ProgressHookFn hook);
void ReportProgress(const std::string& text, int kind, std::int64_t total, std::int64_t done);

class ScopedProgressHook {
public:
    explicit ScopedProgressHook(ProgressHookFn hook) : previous_(SetProgressHook(std::move(hook))) {}
    ~ScopedProgressHook() { SetProgressHook(std::move(previous_)); }
    ScopedProgressHook(const ScopedProgressHook&) = delete;
    ScopedProgressHook& operator=(const ScopedProgressHook&) = delete;

private:
    ProgressHookFn previous_;
};

// Where Cancel goes: each operation binds a target to its own flag and puts the previous target
// back when it ends, so nested operations cancel the innermost one.
class CancelTarget {
public:
    explicit CancelTarget(std::atomic<bool>& flag);
    ~CancelTarget();
    CancelTarget(const CancelTarget&) = delete;
    CancelTarget& operator=(const CancelTarget&) = delete;
    // The Cancel button: sets the flag of the current target, if any. Safe from any thread.
    static void Post();

private:
    std::atomic<bool>& flag_;
    CancelTarget* previous_;
};

// The progress sink whose Cancelled() is polled by every wait of the link (the GUI keeps its
// window alive there). Returns the previous sink.
app::ProgressSink* SetPumpSink(app::ProgressSink* sink);
class ScopedPumpSink {
public:
    explicit ScopedPumpSink(app::ProgressSink* sink) : previous_(SetPumpSink(sink)) {}
    ~ScopedPumpSink() { SetPumpSink(previous_); }
    ScopedPumpSink(const ScopedPumpSink&) = delete;
    ScopedPumpSink& operator=(const ScopedPumpSink&) = delete;

private:
    app::ProgressSink* previous_;
};
// One pass of a wait loop: a Cancel seen by the sink goes to the current cancel target.
void PumpMessages();
// Waits `d` of link time while pumping.
void PauseLink(Duration d);

// State of one serial port, shared by every operation of the run.
struct PortState {
    std::atomic<bool> PortBusy{false};
    std::atomic<bool> CancelRequested{false};
};
// The entry of a port by its device path; entries live for the whole run.
PortState& StateOfPort(const std::string& devicePath);

}  // namespace vmx::device
