/*
 * Prints link results as numbers, waits in link time while watching for a stop, and keeps one
 * shared state per device path.
 */
#include "device/link_control.h"

#include <map>
#include <mutex>
#include <ostream>
#include <thread>

namespace vmx::device {

std::ostream& operator<<(std::ostream& out, LinkResult r) { return out << Code(r); }

bool PauseLink(Duration d, app::ProgressSink& progress) {
    Clock& clock = LinkClock();
    const Duration end = clock.Now() + d;
    for (;;) {
        if (progress.StopRequested()) return false;
        Duration left = end - clock.Now();
        if (left <= Duration::zero()) return true;
        // Short slices let a stop be noticed within about 10 ms of real time, however long the
        // wait.
        std::this_thread::sleep_for(std::min<Duration>(clock.ToReal(left), std::chrono::milliseconds(10)));
    }
}

PortState& StateOfPort(const std::string& devicePath) {
    static std::mutex mutex;
    static std::map<std::string, PortState> states;
    std::lock_guard lock(mutex);
    // A std::map never moves its elements, so the reference stays valid after the lock is
    // released.
    return states[devicePath];
}

}  // namespace vmx::device
