#pragma once
// The instrument commands: "Read data from device" and the route reading button, "Place data
// here", "Load buffer", "Save buffer" and "Information". What was read is kept by the workbench
// for the whole run, so that it can be placed any number of times.
#include <memory>

#include "device/device_contents.h"
#include "device/device_information.h"
#include "device/device_probe.h"
#include "device_info_dialog.h"
#include "shell/feature.h"

class QProgressBar;

namespace vmx::gui {

// The dialog's pages from what the instruments reported and the tree's selection.
DeviceInfoContent ToDialogInformation(const vmx::device::DeviceInformation& info);

class DeviceFeature : public Feature {
    Q_OBJECT
public:
    // Actions by object name: actReadData, actReadRoutes, actPlaceData, actLoadBuffer,
    // actSaveBuffer, actInformation, actWriteData.
    explicit DeviceFeature(Workbench& workbench, QObject* parent = nullptr);
    ~DeviceFeature() override;

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

    // Something was read and can be placed.
    bool DataRead() const {
        return workbench_.DeviceData().ImageValid() || workbench_.DeviceData().FileListValid();
    }
    // Who picks the device; nullptr: the "Device choice" dialog.
    void SetChooser(vmx::device::DeviceChooser* chooser) { chooser_ = chooser; }

    // The commands.
    void ReadData(bool routes);
    // "Write data to device": the current tree's marked nodes to the instrument.
    void WriteData();
    void PlaceData();
    void LoadBuffer();
    void SaveBuffer();
    void ShowInformation();
    // What "Information" shows: probes the enabled kinds 1..11 and sums up the current tree's
    // working set. Failures while summing are shown; the rest is still returned.
    DeviceInfoContent CollectInformation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    vmx::device::DeviceChooser& Chooser();
    void Read(bool routes);
    // The status line after "Place data here": what went where, or that nothing was written.
    static QString PlacedText(const vmx::device::PlacingResult& result);
    void Write();
    // Ends the wait of a transfer (once): the status-bar gauge runs to its end after a serial
    // read, then the wait window goes.
    void EndTransfer();

    vmx::device::DeviceChooser* chooser_ = nullptr;
    std::unique_ptr<vmx::device::DeviceChooser> dialogChooser_;
    QProgressBar* gauge_ = nullptr;
    QAction* readData_ = nullptr;
    QAction* readRoutes_ = nullptr;
    QAction* placeData_ = nullptr;
    QAction* loadBuffer_ = nullptr;
    QAction* saveBuffer_ = nullptr;
    QAction* information_ = nullptr;
    QAction* writeData_ = nullptr;
    bool transferOpen_ = false;
    bool serialTransfer_ = false;
};

}  // namespace vmx::gui
