#pragma once
// Time as the link sees it. Waits are counted in ticks of 55 ms and in timer intervals; both are
// measured on a replaceable clock so that tests can let long time-outs pass quickly.
#include <chrono>

namespace vmx::device {

using Duration = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary start.
    virtual Duration Now() const = 0;
    // The real time that `d` of this clock takes (for sleeping and waiting on the port).
    virtual Duration ToReal(Duration d) const = 0;
};

// Real time.
class SteadyClock final : public Clock {
public:
    Duration Now() const override;
    Duration ToReal(Duration d) const override { return d; }
};

// Runs `speed` times faster than real time.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double speed);
    Duration Now() const override;
    Duration ToReal(Duration d) const override;

private:
    double speed_;
    std::chrono::steady_clock::time_point start_;
};

// The clock of every link wait; real time unless replaced.
Clock& LinkClock();
// Installs `clock` (nullptr: real time again); returns the previous one.
Clock* SetLinkClock(Clock* clock);

class ScopedLinkClock {
public:
    explicit ScopedLinkClock(Clock& clock) : previous_(SetLinkClock(&clock)) {}
    ~ScopedLinkClock() { SetLinkClock(previous_); }
    ScopedLinkClock(const ScopedLinkClock&) = delete;
    ScopedLinkClock& operator=(const ScopedLinkClock&) = delete;

private:
    Clock* previous_;
};

// The unit of the time-outs of the calls that wait for a character (18.2 per second).
inline constexpr Duration kTick = std::chrono::milliseconds(55);

// A timer whose events are counted when it is looked at: each interval that has passed since it
// was started sets Elapsed and adds one to Ticks. Resetting Ticks keeps the timer's phase, as a
// running window timer would.
class WaitTimer {
public:
    explicit WaitTimer(Duration interval, const Clock& clock = LinkClock());
    void Start();  // enables the timer from now
    void Stop();
    bool Enabled() const { return enabled_; }
    bool Elapsed();
    int Ticks();
    void ResetTicks();
    void ClearElapsed();

private:
    void Update();
    Duration interval_;
    const Clock& clock_;
    bool enabled_ = false;
    Duration start_{};
    long long eventsSeen_ = 0;
    bool elapsed_ = false;
    int ticks_ = 0;
};

}  // namespace vmx::device
