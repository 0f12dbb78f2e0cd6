/*
 * Turns probe results into ready-made text pages, one for each entry in the Pages table, detected
 * or not. CollectInformation walks the table, picks the record of a found kind and lets
 * SerialFigures or DriveFigures format it, then adds the page's title and not-detected text and
 * notes which page should be active.
 */
#include "device/device_information.h"

#include "app/texts.h"

namespace vmx::device {
namespace {

struct PageDef {
    const char* title;
    // Order matters: the last found kind gives the figures, and the first one selects the
    // not-detected wording.
    std::vector<int> kinds;
    bool serial;
};

const std::vector<PageDef>& Pages() {
    static const std::vector<PageDef> pages = {
        {"T58K", {DeviceKindT58K, DeviceKindT58K2}, true},
        {"QTL-520", {DeviceKindQtl520}, false},
        {"407B", {DeviceKind407B}, false},
        {"R4Q82", {DeviceKindR4Q82}, false},
        {"M356(A)", {DeviceKindM356A, DeviceKindM356V2A}, false},
        {"M356(B)", {DeviceKindM356B, DeviceKindM356V2B}, false},
        {"407BI", {DeviceKind407Bi}, false},
        {"Kalvex", {DeviceKindQtl530}, false},
    };
    return pages;
}

std::string Kb(std::int64_t value) { return app::TrF("strInfoKb", {value}); }

std::string SerialText(const DeviceInfoRecord& record) {
    return app::TrF("strInfoSerial", {SerialNumberText(record.SerialNumber())});
}

// Free memory in percent of the memory that can hold measurements; "" when there is none.
std::string FreePercent(std::int64_t free128, std::int64_t memoryKb, std::int64_t reservedPages) {
    // One KB is eight units of 128 bytes and a reserved page takes 32 KB. With 1024 KB, two
    // reserved pages and 1920 free units, 960 KB make 7680 units, so 25 percent is free.
    const std::int64_t units = (memoryKb - 32 * reservedPages) * 8;
    if (units <= 0) return {};
    return app::TrF("strInfoPercent", {static_cast<double>(free128) * 100.0 / static_cast<double>(units)});
}

}  // namespace

InstrumentFigures SerialFigures(const DeviceInfoRecord& record) {
    InstrumentFigures f;
    f.serial = true;
    f.serialNumber = SerialText(record);
    const std::int64_t reserved = record.ReservedPages();
    const std::int64_t free128 = record.FreeMemory128();
    if (record.NewerLayout() != 0) {
        f.memorySize = Kb(record.NewerMemorySizeKb());
        f.memoryFree = FreePercent(free128, record.NewerMemorySizeKb(), reserved);
        // Only the newer layout fills this: 2048 KB with two reserved pages gives 2048 - 64 - 32 =
        // 1952 KB.
        f.usedForData = Kb(std::int64_t{record.MemorySizeKb()} - 32 * reserved - 32);
    } else {
        f.memorySize = Kb(record.MemorySizeKb());
        f.memoryFree = FreePercent(free128, record.MemorySizeKb(), reserved);
    }
    f.battery = app::TrF("strInfoVolts", {record.MainBattery() / 10.0});
    f.lithiumBattery = app::TrF("strInfoVolts", {record.BackupBattery() / 10.0});
    f.time = record.ClockText();
    return f;
}

InstrumentFigures DriveFigures(const DeviceInfoRecord& record) {
    InstrumentFigures f;
    f.serialNumber = SerialText(record);
    f.memorySize = Kb(record.driveSizeKb);
    f.memoryFree = Kb(record.driveFreeKb);
    return f;
}

std::string SelectionSummary::Volume() const {
    // The count is widened before the multiplication, so a large selection is multiplied in 64
    // bits; 10 records give 1280 bytes.
    return app::TrF("strInfoBytes", {static_cast<std::int64_t>(records) * 128});
}

DeviceInformation CollectInformation(const ProbeResult& probe, const SelectionSummary& selection) {
    DeviceInformation info;
    info.selection = selection;
    int lastFound = 0;
    for (int kind : probe.found) {
        // Keeps the highest found kind from DeviceKindT58K to DeviceKindT58K2; others do not
        // affect the active page. 0 means none.
        if (kind >= DeviceKindT58K && kind <= DeviceKindT58K2 && kind > lastFound) lastFound = kind;
    }
    for (const PageDef& def : Pages()) {
        InstrumentFigures page;
        int shown = 0;
        // The last kind found of the page's kinds gives its figures.
        for (int kind : def.kinds) {
            if (probe.Found(kind)) shown = kind;
        }
        if (shown != 0) {
            const DeviceInfoRecord& record = probe.records[static_cast<std::size_t>(shown)];
            page = def.serial ? SerialFigures(record) : DriveFigures(record);
            // Set after the assignment above, which replaces the whole page.
            page.detected = true;
            page.kind = shown;
        }
        page.title = def.title;
        page.kinds = def.kinds;
        page.serial = def.serial;
        page.notDetectedText = def.kinds.front() == DeviceKindQtl530  // this page words it its own way
                                   ? app::Tr("strInfoKalvexNotDetected")
                                   : std::string(def.title) + " " + app::Tr("strNotDetected");
        for (int kind : def.kinds) {
            // The page is not appended yet, so the current size is its index.
            if (kind == lastFound) info.activePage = static_cast<int>(info.pages.size());
        }
        info.pages.push_back(std::move(page));
    }
    return info;
}

}  // namespace vmx::device
