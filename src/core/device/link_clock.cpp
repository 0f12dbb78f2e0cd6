/*
 * Supplies the clocks that link waits are measured on, and a timer that works by being asked. One
 * atomic pointer names the clock in force, which is real time until another is installed. A timer
 * binds to a clock when it is constructed and works out its events from the time passed at each
 * query, so no thread or callback drives it.
 */
#include "device/link_clock.h"

#include <atomic>
#include <stdexcept>

namespace vmx::device {

Duration SteadyClock::Now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

ScaledClock::ScaledClock(double speed) : speed_(speed), start_(std::chrono::steady_clock::now()) {
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds.
    if (!(speed > 0)) throw std::invalid_argument("clock speed must be positive");
}

Duration ScaledClock::Now() const {
    auto real = std::chrono::steady_clock::now() - start_;
    return Duration(static_cast<Duration::rep>(static_cast<double>(Duration(real).count()) * speed_));
}

Duration ScaledClock::ToReal(Duration d) const {
    return Duration(static_cast<Duration::rep>(static_cast<double>(d.count()) / speed_));
}

namespace {
SteadyClock gSteady;
std::atomic<Clock*> gClock{&gSteady};
}  // namespace

Clock& LinkClock() { return *gClock.load(); }

// Null is replaced here, so the stored pointer is never null and LinkClock can dereference it
// unchecked.
Clock* SetLinkClock(Clock* clock) { return gClock.exchange(clock ? clock : &gSteady); }

WaitTimer::WaitTimer(Duration interval, const Clock& clock) : interval_(interval), clock_(clock) {
    // Update divides by the interval, so zero must not get through.
    if (interval_ <= Duration::zero()) throw std::invalid_argument("timer interval must be positive");
}

void WaitTimer::Start() {
    enabled_ = true;
    start_ = clock_.Now();
    eventsSeen_ = 0;
}

void WaitTimer::Stop() {
    // Takes in the events due up to now, because Update does nothing once the timer is disabled.
    Update();
    enabled_ = false;
}

void WaitTimer::Update() {
    if (!enabled_) return;
    // Whole intervals since Start: with 55 ms, a look after 180 ms gives 3, and if 1 was already
    // seen, 2 ticks are added.
    long long events = (clock_.Now() - start_) / interval_;
    if (events > eventsSeen_) {
        ticks_ += static_cast<int>(events - eventsSeen_);
        eventsSeen_ = events;
        elapsed_ = true;
    }
}

bool WaitTimer::Elapsed() {
    Update();
    return elapsed_;
}

int WaitTimer::Ticks() {
    Update();
    return ticks_;
}

void WaitTimer::ResetTicks() {
    Update();
    // eventsSeen_ stays as it is, so events already counted do not come back.
    ticks_ = 0;
}

void WaitTimer::ClearElapsed() {
    Update();
    elapsed_ = false;
}

}  // namespace vmx::device
