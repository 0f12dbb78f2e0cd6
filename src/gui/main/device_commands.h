#pragma once
// The main window's instrument commands: "Read data from device" and the route reading button,
// "Place data here", "Load buffer", "Save buffer" and "Information". Keeps what was read last
// (memory image or file list) for the whole run, so that it can be placed any number of times.
#include <QList>
#include <QObject>
#include <memory>

#include "device/device_contents.h"
#include "device/device_information.h"
#include "device/device_probe.h"
#include "device_info_dialog.h"
#include "main/command_enabling.h"

class QAction;
class QMenu;

namespace vmx::gui {

class MainWindow;
class WaitWindow;

// The dialog's pages from what the instruments reported and the tree's selection.
DeviceInformation ToDialogInformation(const vmx::device::DeviceInformation& info);

class DeviceCommands : public QObject {
    Q_OBJECT
public:
    // The actions are added to `window` (their shortcuts work anywhere in it) and found by name
    // through MainWindow::Action: actReadData, actReadRoutes, actPlaceData, actLoadBuffer,
    // actSaveBuffer, actInformation.
    explicit DeviceCommands(MainWindow& window);
    ~DeviceCommands() override;

    // For the menu: read, place, load buffer, save buffer, a separator, information.
    QList<QAction*> MenuActions() const;
    // The menu holding MenuActions ("&Device"), owned here.
    QMenu* Menu() const { return menu_; }
    // The tool-bar buttons that sit together: information, place data, read data.
    QList<QAction*> ToolBarActions() const;
    // The route reading button (last on the tool bar).
    QAction* RouteReadAction() const { return readRoutes_; }

    // The enabling pass: "Place data here" by the window's rules with what was read here;
    // "Save buffer" while an image is valid; nothing while a command of these runs.
    void UpdateEnabled(EnablingState state);
    // Something was read and can be placed.
    bool DataRead() const { return contents_.ImageValid() || contents_.FileListValid(); }
    // Texts of the actions and the menu; the device panel's title.
    void Retranslate();
    // Closing the window: forgets what was read.
    void Release();

    const vmx::device::DeviceContents& Contents() const { return contents_; }
    vmx::device::DeviceContents& Contents() { return contents_; }
    // Who picks the device; nullptr: the "Device choice" dialog.
    void SetChooser(vmx::device::DeviceChooser* chooser) { chooser_ = chooser; }

    // The commands.
    void ReadData(bool routes);
    void PlaceData();
    void LoadBuffer();
    void SaveBuffer();
    void ShowInformation();
    // What "Information" shows: probes the enabled kinds 1..11 and sums up the current tree's
    // working set. Failures while summing are shown; the rest is still returned.
    DeviceInformation CollectInformation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Busy;
    vmx::device::DeviceChooser& Chooser();
    WaitWindow& Wait();
    void SetStatus(const QString& text);
    // Ends the wait of a transfer (once): the status-bar gauge runs to its end after a serial
    // read, then the wait window goes.
    void EndTransfer();
    void CollapseWorkshops();
    void ShowCaption();
    void SetAllEnabled(bool on);

    MainWindow& window_;
    vmx::device::DeviceContents contents_;
    vmx::device::DeviceChooser* chooser_ = nullptr;
    std::unique_ptr<vmx::device::DeviceChooser> dialogChooser_;
    QMenu* menu_ = nullptr;
    QAction* readData_ = nullptr;
    QAction* readRoutes_ = nullptr;
    QAction* placeData_ = nullptr;
    QAction* loadBuffer_ = nullptr;
    QAction* saveBuffer_ = nullptr;
    QAction* information_ = nullptr;
    QAction* separator_ = nullptr;
    bool busy_ = false;
    bool transferOpen_ = false;
    bool serialTransfer_ = false;
};

}  // namespace vmx::gui
