#include "device/link_control.h"

#include <map>
#include <mutex>
#include <thread>

namespace vmx::device {
namespace {

std::mutex gHookMutex;
ProgressHookFn gHook;

std::mutex gCancelMutex;
CancelTarget* gCancelTarget = nullptr;

std::atomic<app::ProgressSink*> gPumpSink{nullptr};

}  // namespace

ProgressHookFn SetProgressHook(ProgressHookFn hook) {
    std::lock_guard lock(gHookMutex);
    std::swap(gHook, hook);
    return hook;
}

void ReportProgress(const std::string& text, int kind, std::int64_t total, std::int64_t done) {
    ProgressHookFn hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    if (hook) hook(text, kind, total, done);
}

CancelTarget::CancelTarget(std::atomic<bool>& flag) : flag_(flag) {
    std::lock_guard lock(gCancelMutex);
    previous_ = gCancelTarget;
    gCancelTarget = this;
}

CancelTarget::~CancelTarget() {
    std::lock_guard lock(gCancelMutex);
    gCancelTarget = previous_;
}

void CancelTarget::Post() {
    std::lock_guard lock(gCancelMutex);
    if (gCancelTarget) gCancelTarget->flag_ = true;
}

app::ProgressSink* SetPumpSink(app::ProgressSink* sink) { return gPumpSink.exchange(sink); }

void PumpMessages() {
    app::ProgressSink* sink = gPumpSink.load();
    if (sink && sink->Cancelled()) CancelTarget::Post();
}

void PauseLink(Duration d) {
    Clock& clock = LinkClock();
    const Duration end = clock.Now() + d;
    for (;;) {
        PumpMessages();
        Duration left = end - clock.Now();
        if (left <= Duration::zero()) return;
        std::this_thread::sleep_for(std::min<Duration>(clock.ToReal(left), std::chrono::milliseconds(10)));
    }
}

PortState& StateOfPort(const std::string& devicePath) {
    static std::mutex mutex;
    static std::map<std::string, PortState> states;
    std::lock_guard lock(mutex);
    return states[devicePath];
}

}  // namespace vmx::device
