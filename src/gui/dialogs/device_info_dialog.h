#pragma once
// "Information": one page per instrument family with what it reported, and a summary page of the
// plant-tree selection. Filled from plain values: the caller probes and formats.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QTabWidget;

namespace vmx::gui {

struct DeviceFamilyInfo {
    QString title;             // page title ("T58K", ...)
    std::vector<int> kinds;    // device kinds of the family
    bool serial = false;       // serial family: also "Used for data", batteries and time
    bool detected = false;     // false shows the "<title> not detected" panel
    int foundKind = 0;         // the kind that answered (0: the family's first kind)
    QString notDetectedText;   // empty: title + " not detected"
    QString serialNumber, memorySize, memoryFree, usedForData, battery, lithiumBattery, time;
};

struct SelectionSummary {
    std::int64_t paths = 0, points = 0, records = 0;
    // The room the records take in the serial instrument's memory.
    std::int64_t VolumeBytes() const { return records * 128; }
};

struct DeviceInfoContent {
    std::vector<DeviceFamilyInfo> families;
    SelectionSummary selection;
};

// The eight families with their titles and kinds, none detected.
std::vector<DeviceFamilyInfo> DefaultDeviceFamilies();
// The page to activate: the family of the last detected kind in kind order; the summary page
// (index families.size()) when none was detected.
int ActiveInfoPage(const DeviceInfoContent& info);

class DeviceInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeviceInfoDialog(DeviceInfoContent info, QWidget* parent = nullptr);
    QTabWidget* Pages() const { return pages_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Build();
    DeviceInfoContent info_;
    QTabWidget* pages_ = nullptr;
};

}  // namespace vmx::gui
