#pragma once
// The "Information" command: what each instrument family reports (serial number, memory,
// batteries, clock, drive space) and a summary of the selection in the plant tree, as texts
// ready to show.
#include <string>
#include <vector>

#include "device/device_probe.h"

namespace vmx::device {

// One page of the information dialog.
struct InstrumentFigures {
    std::string title;             // "T58K", "QTL-520", ...
    std::vector<int> kinds;        // the kinds the page stands for
    bool detected = false;
    int kind = 0;                  // the kind whose figures are shown (0 none)
    std::string notDetectedText;   // the title followed by " not detected"
    std::string serialNumber;      // "№ %s"
    std::string memorySize;        // "%d Kb"
    std::string memoryFree;        // serial: "%3.1f %%"; drives: "%d Kb"
    std::string usedForData;       // serial, newer layout only: "%d Kb"
    std::string battery;           // serial: "%3.2f V"
    std::string lithiumBattery;    // serial: "%3.2f V"
    std::string time;              // serial: "%d/%d/%d %d:%d:%d"
    bool serial = false;           // a page with the serial fields
};

struct SelectionSummary {
    std::size_t routes = 0;
    std::size_t points = 0;
    std::size_t records = 0;
    // "%d bytes": the room the records take in the serial analyser's memory (128 bytes each).
    std::string Volume() const;
};

struct DeviceInformation {
    std::vector<InstrumentFigures> pages;  // in dialog order
    int activePage = -1;                   // the page of the last kind found; -1 none
    SelectionSummary selection;
};

// The figures of a serial analyser's information block and of a drive.
InstrumentFigures SerialFigures(const DeviceInfoRecord& record);
InstrumentFigures DriveFigures(const DeviceInfoRecord& record);
// Every page from a probe made for the information purpose.
DeviceInformation CollectInformation(const ProbeResult& probe, const SelectionSummary& selection);

}  // namespace vmx::device
