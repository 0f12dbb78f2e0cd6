#pragma once
// The GUI's device pick before a read: the "Device choice" dialog over the kinds that answered,
// with the folder kind chosen by browsing or from the recently chosen folders.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "device/device_probe.h"
#include "device_choice_dialog.h"

namespace vmx::gui {

// Rows of the dialog: the kinds in the order given, with their names in the active language.
std::vector<DeviceKindRow> DeviceKindRows(const std::vector<int>& kinds);

class GuiDeviceChooser final : public vmx::device::DeviceChooser {
public:
    explicit GuiDeviceChooser(QWidget* parent = nullptr, RecentDeviceFolders recent = RecentDeviceFolders());

    // Shows the dialog modally; -1 when it is cancelled or nothing is offered.
    vmx::device::DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool automatic) override;

private:
    QPointer<QWidget> parent_;
    RecentDeviceFolders recent_;
};

}  // namespace vmx::gui
