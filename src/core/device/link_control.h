#pragma once
// What every operation of the instrument link shares: its result, the wait that keeps the
// caller's display alive, and the per-port state that keeps two operations off one port.
//
// An operation reports through the progress sink it is given and nothing else: SetStatusText
// for what it does now, SetMaximum / SetPosition for how far it is, and it asks StopRequested()
// at every wait (the GUI processes its events there), so a Cancel of the display or of the
// sink's token ends it with LinkResult::Cancelled.
#include <atomic>
#include <iosfwd>
#include <string>

#include "app/interaction.h"
#include "device/link_clock.h"

namespace vmx::device {

// Results of link operations; the numbers are the codes shown and logged.
enum class LinkResult : int {
    Ok = 0,
    ProtocolError = -1,
    CrcError = -2,
    TimeOut = -3,
    OutOfMemory = -4,
    Cancelled = -5,
    PortBusy = -7,  // also a port number outside 1 to 4
    NotFound = -8,
};
constexpr int Code(LinkResult r) { return static_cast<int>(r); }
std::ostream& operator<<(std::ostream& out, LinkResult r);

// Waits `d` of link time while asking `progress`; false as soon as a stop is requested.
bool PauseLink(Duration d, app::ProgressSink& progress);

// State of one serial port, shared by every operation of the run.
struct PortState {
    std::atomic<bool> PortBusy{false};
};
// The entry of a port by its device path; entries live for the whole run.
PortState& StateOfPort(const std::string& devicePath);

}  // namespace vmx::device
