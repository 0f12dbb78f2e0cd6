/*
 * Turns the offered device kinds into named rows, runs the choice dialog over them and converts
 * its answer from Qt types into the device layer's choice. An incomplete answer goes back as a
 * default-built choice.
 */
#include "gui_device_chooser.h"

#include <filesystem>

#include "device/device_kinds.h"

namespace vmx::gui {

std::vector<DeviceKindRow> DeviceKindRows(const std::vector<int>& kinds) {
    std::vector<DeviceKindRow> rows;
    rows.reserve(kinds.size());
    for (int kind : kinds) rows.push_back({kind, QString::fromStdString(vmx::device::DeviceKindName(kind))});
    return rows;
}

GuiDeviceChooser::GuiDeviceChooser(QWidget* parent, RecentDeviceFolders recent)
    : parent_(parent), recent_(std::move(recent)) {}

vmx::device::DeviceChoice GuiDeviceChooser::ChooseDevice(const std::vector<int>& kinds, bool automatic) {
    const DeviceChoice picked = DeviceChoiceDialog::Choose(DeviceKindRows(kinds), automatic, parent_, recent_);
    vmx::device::DeviceChoice choice;
    // A negative kind means nothing was picked, so neither field of the result is filled in.
    if (picked.kind < 0) return choice;
    // The folder kind is of use only with a folder.
    if (vmx::device::IsFolderKind(picked.kind) && picked.folder.isEmpty()) return choice;
    choice.kind = picked.kind;
    if (!picked.folder.isEmpty()) choice.folder = std::filesystem::path(picked.folder.toStdString());
    return choice;
}

}  // namespace vmx::gui
