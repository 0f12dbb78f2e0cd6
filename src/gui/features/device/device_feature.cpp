/*
 * Carries out the exchange with measuring devices: reading, writing, placing what was read,
 * loading and saving the buffer, and showing device information. The work goes through the
 * workbench's Run, and reading, placing and loading look at the outcome of an inner Guard before
 * they reload or select a tree. The read data live in the workbench's device contents, which the
 * commands share. The wait window is shared too: transferOpen_ tells whether a transfer has it
 * open, and EndTransfer closes it before questions, on leaving the guarded work and after it.
 * Reading, writing and loading end with NoteDeviceDataChanged.
 */
#include "features/device/device_feature.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <functional>

#include "render/qt_text.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/error.h"
#include "device/device_information.h"
#include "device/device_kinds.h"
#include "device/drives.h"
#include "device/image_placing.h"
#include "base/plant_levels.h"
#include "features/device/device_rules.h"
#include "features/device/routes_file_dialog.h"
#include "device/route_writing.h"
#include "gui_device_chooser.h"
#include "shell/tree_icons.h"
#include "storage/session.h"
#include "tree/checking.h"
#include "wait_window.h"

namespace vmx::gui {

namespace {


// The status-bar gauge runs to its end in this many steps after a serial transfer.
constexpr int kGaugeSteps = 120;

// The hourglass over a command that does not pump; dropped for good once the user is asked.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Drop(); }
    // A copy would restore the cursor a second time when it is destroyed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // May be called again, and the destructor does so. Qt keeps override cursors on a stack, so a
    // second restore would take away an hourglass set by an outer caller.
    void Drop() {
        if (!on_) return;
        QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

}  // namespace

// Copies the core's figures into the dialog's own structure, page by page in the same order, with
// the texts turned into Qt strings. The dialog therefore needs nothing from the probe afterwards.
DeviceInfoContent ToDialogInformation(const vmx::device::DeviceInformation& info) {
    DeviceInfoContent out;
    for (const vmx::device::InstrumentFigures& page : info.pages) {
        DeviceFamilyInfo f;
        f.title = Q(page.title);
        f.kinds = page.kinds;
        f.serial = page.serial;
        f.detected = page.detected;
        f.foundKind = page.kind;
        f.notDetectedText = Q(page.notDetectedText);
        f.serialNumber = Q(page.serialNumber);
        f.memorySize = Q(page.memorySize);
        f.memoryFree = Q(page.memoryFree);
        f.usedForData = Q(page.usedForData);
        f.battery = Q(page.battery);
        f.lithiumBattery = Q(page.lithiumBattery);
        f.time = Q(page.time);
        out.families.push_back(std::move(f));
    }
    // Routes are called paths on the dialog's side. The counts are cast to the signed type the
    // dialog uses.
    out.selection.paths = static_cast<std::int64_t>(info.selection.routes);
    out.selection.points = static_cast<std::int64_t>(info.selection.points);
    out.selection.records = static_cast<std::int64_t>(info.selection.records);
    return out;
}

DeviceFeature::DeviceFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    setObjectName(QStringLiteral("deviceCommands"));
    // A null icon leaves the action without a picture, as for the two buffer commands. The action
    // belongs to the feature and is deleted with it.
    auto make = [this](const char* name, const char* icon, auto handler) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (icon != nullptr) a->setIcon(TreeIcons::Command(QString::fromLatin1(icon)));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    readData_ = make("actReadData", "read_data", [this] { ReadData(false); });
    readData_->setShortcut(QKeySequence(Qt::Key_F3));
    readRoutes_ = make("actReadRoutes", "read_routes", [this] { ReadData(true); });
    placeData_ = make("actPlaceData", "place_data", [this] { PlaceData(); });
    loadBuffer_ = make("actLoadBuffer", nullptr, [this] { LoadBuffer(); });
    saveBuffer_ = make("actSaveBuffer", nullptr, [this] { SaveBuffer(); });
    information_ = make("actInformation", "information", [this] { ShowInformation(); });
    writeData_ = make("actWriteData", "write_data", [this] { WriteData(); });
    // These commands depend on the current tree or on data already read, so they stay off until
    // UpdateEnabling brings the first computed state.
    writeData_->setEnabled(false);
    placeData_->setEnabled(false);
    saveBuffer_->setEnabled(false);
}

DeviceFeature::~DeviceFeature() = default;

void DeviceFeature::Contribute(ShellBuilder& shell) {
    // The same action objects go into the menus and the tool bar, so one setEnabled or setText
    // shows in each place. Placing data, for example, appears in the device menu, the tree's menu
    // and as a tool button.
    for (QAction* a : {readData_, writeData_, placeData_, loadBuffer_, saveBuffer_}) shell.Add(DeviceGroup::Exchange, a);
    shell.Add(DeviceGroup::Information, information_);
    shell.Add(TreeMenuGroup::Clipboard, placeData_);
    shell.AddToolButton(ToolPlace::DeviceInformation, information_);
    shell.AddToolButton(ToolPlace::PlaceData, placeData_);
    shell.AddToolButton(ToolPlace::ReadData, readData_);
    shell.AddToolButton(ToolPlace::ReadRoutes, readRoutes_);
    shell.AddToolButton(ToolPlace::WriteData, writeData_);
    workbench_.Commands().Register(CommandId::ReadData, readData_);
    workbench_.Commands().Register(CommandId::DeviceInformation, information_);

    // Null until this call, which is why EndTransfer tests it.
    gauge_ = shell.Gauge();
    // A double click on the status bar shows "Information".
    QStatusBar* bar = shell.StatusBar();
    bar->installEventFilter(this);
    // A child that accepts a double click keeps it from the bar, so each child gets the filter as
    // well. Widgets added to the bar later have none of their own.
    for (QWidget* w : bar->findChildren<QWidget*>()) w->installEventFilter(this);
}

void DeviceFeature::Retranslate() {
    auto set = [](QAction* a, const QString& text, const QString& tip) {
        a->setText(text);
        a->setToolTip(tip);
    };
    set(readData_, tr("Read data from device"), tr("Download data from the device"));
    set(readRoutes_, tr("Read routes"), tr("Read routes from the device"));
    set(placeData_, tr("Place data here"), tr("Place read data to the current mode"));
    set(loadBuffer_, tr("Load buffer"), tr("Load buffer"));
    set(saveBuffer_, tr("Save buffer"), tr("Save buffer"));
    set(information_, tr("Information"), tr("Information"));
    set(writeData_, tr("Write data to device"), tr("Upload selected data to the device"));
}

void DeviceFeature::UpdateEnabling(const EnablingState& state) {
    const DeviceCommandStates c = ComputeDeviceCommands(state);
    // Reading, loading a buffer and information share one flag, so these four are switched
    // together.
    for (QAction* a : {readData_, readRoutes_, loadBuffer_, information_}) a->setEnabled(c.read);
    placeData_->setEnabled(c.placeData);
    saveBuffer_->setEnabled(c.saveBuffer);
    writeData_->setEnabled(c.writeData);
}

bool DeviceFeature::eventFilter(QObject* watched, QEvent* event) {
    // While a command is running the double click is passed on as usual, so that no second command
    // starts over it.
    if (event->type() == QEvent::MouseButtonDblClick && !workbench_.Busy()) {
        // After the click has been handled, so that the dialog does not open inside it.
        QMetaObject::invokeMethod(this, [this] { ShowInformation(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

device::DeviceChooser& DeviceFeature::Chooser() {
    // A chooser set from elsewhere goes first. Otherwise the dialog one is made at the first need
    // and kept, so the returned reference stays good for later calls.
    if (chooser_ != nullptr) return *chooser_;
    if (!dialogChooser_) dialogChooser_ = std::make_unique<GuiDeviceChooser>(workbench_.DialogParent());
    return *dialogChooser_;
}

void DeviceFeature::EndTransfer() {
    // Questions, the exit from the guarded work and the end of a command all call this, so a
    // repeated call must do nothing. The flag is cleared before events are processed below, so a
    // call from inside them returns at once.
    if (!transferOpen_) return;
    transferOpen_ = false;
    if (serialTransfer_ && gauge_ != nullptr) {
        const int from = gauge_->value();
        const int to = gauge_->maximum();
        for (int i = 1; i <= kGaugeSteps; ++i) {
            // Multiplying before dividing keeps the small steps: from 30 to 100, step 60 gives 30
            // + 70 * 60 / 120 = 65, and step 120 gives exactly 100. With i / kGaugeSteps worked
            // out first, every step but the last would add 0.
            gauge_->setValue(from + (to - from) * i / kGaugeSteps);
            // Lets each step be painted; clicks and keys wait in the queue until the gauge is
            // done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    workbench_.Wait().HideWait();
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// The wait window as the sink of a read, with the status texts shown where the read wants them
// (the window's own line when `showStatus` is empty).
class ReadProgress final : public app::ProgressSink {
public:
    ReadProgress(WaitWindow& wait, std::function<void(const std::string&)> showStatus)
        : wait_(wait), showStatus_(std::move(showStatus)) {}
    void SetCaption(const std::string& caption) override { wait_.SetCaption(caption); }
    void SetStatusText(const std::string& text) override {
        // Drive and folder reads give a function that writes to the status bar; a serial read
        // gives an empty one, and its texts replace the wait window's caption.
        if (showStatus_) showStatus_(text);
        else wait_.SetCaption(text);
    }
    void SetMaximum(std::int64_t maximum) override { wait_.SetMaximum(maximum); }
    void SetPosition(std::int64_t position) override { wait_.SetPosition(position); }
    void Step(std::int64_t n) override { wait_.Step(n); }
    bool Cancelled() override { return wait_.Cancelled(); }

private:
    WaitWindow& wait_;
    std::function<void(const std::string&)> showStatus_;
};

}  // namespace

void DeviceFeature::ReadData(bool routes) {
    workbench_.Run({.postEdits = true}, [&] { Read(routes); });
}

// Searches for devices, has one chosen, reads it under the wait window and then brings the
// window's trees up to date. No device or no choice ends the command before the device contents or
// a tree is touched. After the read the order counts: first the wait window goes, then trees are
// loaded and selected, then the summary is shown, and message boxes come last.
void DeviceFeature::Read(bool routes) {
    app::ProgramSettings& settings = workbench_.Settings();
    device::DeviceContents& contents = workbench_.DeviceData();
    const device::ProbeOptions probe = device::ProbeOptions::FromSettings(settings);
    // Kept outside the block below because the reading environment takes its address: the search
    // and the read work with the same object.
    device::MountedVolumes volumes;
    device::ProbeResult found;
    {
        // The block ends the hourglass before a message or the chooser appears.
        WaitCursor cursor;
        found = device::ProbeDevices(device::ProbePurpose::Reading, probe, volumes);
    }
    if (found.found.empty()) {
        // Otherwise the command would end without a word.
        workbench_.Prompter().ShowInfo(
            "guiNoDeviceFound", tr("No device was found. Check that the instrument is connected and switched on, and "
                                   "which devices and folders the settings let the program search.")
                                    .toStdString());
        return;
    }
    const device::DeviceChoice choice = device::ChooseDevice(Chooser(), found.found, false);
    if (!choice.Chosen()) return;

    WaitWindow& wait = workbench_.Wait();
    // This flag decides three things: the wait window's maximum and bar, where the status texts
    // go, and whether the gauge runs to its end in EndTransfer.
    serialTransfer_ = choice.kind == device::DeviceKindT58K;
    if (serialTransfer_) {
        wait.ShowWait(Q(app::Tr("strReadEstablishing")), static_cast<std::int64_t>(contents.ImageSize()),
                      WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::ProgressBar);
        // Set only where ShowWait was called. A kind that is neither serial nor a drive nor a
        // folder opens no window, and EndTransfer then has nothing to close.
        transferOpen_ = true;
    } else if (device::IsDriveKind(choice.kind) || device::IsFolderKind(choice.kind)) {
        // A scan starts with a maximum of 0 and asks for the system animation in place of the
        // progress bar.
        wait.ShowWait(Q(app::Tr("strReadScanning")), 0,
                      WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::SystemAnimation);
        transferOpen_ = true;
    }
    // A question never sits under the wait window or the hourglass.
    app::ForwardingPrompter prompter(workbench_.Prompter(), [this] { EndTransfer(); });
    // The folder being scanned shows under the wait window's caption.
    ReadProgress progress(wait, serialTransfer_ ? std::function<void(const std::string&)>{}
                                                : [this](const std::string& folder) {
                                                      workbench_.SetStatus(Q(app::Tr("strReadScanning")) +
                                                                           QLatin1Char('\n') + Q(folder));
                                                  });
    // The initialisers follow the field order of ReadingEnvironment. It points to locals of this
    // method, so it must not be kept beyond the call.
    device::ReadingEnvironment env{probe,
                                   &volumes,
                                   Chooser(),
                                   prompter,
                                   progress,
                                   [this](const std::string& s) { workbench_.SetStatus(Q(s)); },
                                   settings.NoiseReduction};
    device::ReadOutcome outcome;
    // The outcome has two sources: the guard tells whether the work ran through, and the structure
    // filled inside tells what was read. After an exception the structure still holds its initial
    // values.
    const Workbench::Outcome read = workbench_.Guard([&] {
        // The wait ends before a failure is shown.
        struct EndOnExit {
            DeviceFeature& owner;
            ~EndOnExit() { owner.EndTransfer(); }
        } end{*this};
        // The search results are indexed by device kind, so the chosen kind picks its own record.
        outcome = contents.ReadChosen(choice, found.records[static_cast<std::size_t>(choice.kind)], routes, env,
                                      &workbench_.Session().DeviceMemory());
    });
    // Does nothing when the guard's exit object has already closed the window.
    EndTransfer();
    // Must come before SelectTree below, while the current tree is still the one the user was in.
    if (outcome.collapseCurrentTree) tree::CollapseLevel(workbench_.CurrentTree(), kLevelWorkshop);
    // The device memory was emptied and filled anew (or may have been, when something failed).
    if (outcome.deviceMemoryChanged || read != Workbench::Outcome::Done) workbench_.LoadTree(Workbench::kDeviceSlot);
    const bool gotData = outcome.status == device::ReadStatus::Image || outcome.status == device::ReadStatus::Files;
    // Only a completed read that brought an image or files moves the user to the device tree; in
    // other cases the current tree stays.
    if (read == Workbench::Outcome::Done && gotData) workbench_.SelectTree(Workbench::kDeviceSlot);
    workbench_.NoteDeviceDataChanged();
    // Said once the wait window is gone, so that it stays in the status bar.
    if (!outcome.summary.empty()) workbench_.SetStatus(Q(outcome.summary));
    // The chooser can return a kind that is found but not readable, and the user is told its name
    // in a message box.
    if (outcome.status == device::ReadStatus::Unsupported) {
        workbench_.Prompter().ShowInfo("guiReadUnsupported",
                                       tr("%1 was found, but this program cannot read data from it.")
                                           .arg(Q(device::DeviceKindName(choice.kind)))
                                           .toStdString());
    }
    if (read == Workbench::Outcome::Done && outcome.nothingFound)
        workbench_.Prompter().ShowInfo("strReadNothingFound", outcome.summary);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The wait window of a write: it comes up with the first caption (the transfer or the forming
// of the data), after the questions; the bytes sent show in the status bar.
class WriteProgress final : public app::ProgressSink {
public:
    WriteProgress(WaitWindow& wait, bool& open, std::function<void(const std::string&)> showStatus)
        : wait_(wait), open_(open), showStatus_(std::move(showStatus)) {}
    void SetCaption(const std::string& caption) override {
        // open_ refers to the feature's transferOpen_, so EndTransfer closes the window opened
        // here. When a question has closed it in the middle of a write, the next caption opens it
        // again.
        if (!open_) {
            wait_.ShowWait(Q(caption), 0, WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::ProgressBar);
            open_ = true;
        } else {
            wait_.SetCaption(caption);
        }
    }
    void SetStatusText(const std::string& text) override { showStatus_(text); }
    void SetMaximum(std::int64_t maximum) override { wait_.SetMaximum(maximum); }
    void SetPosition(std::int64_t position) override { wait_.SetPosition(position); }
    void Step(std::int64_t n) override { wait_.Step(n); }
    // Before the window is up nobody can have pressed its cancel button, so its state is not asked
    // until then.
    bool Cancelled() override { return open_ && wait_.Cancelled(); }

private:
    WaitWindow& wait_;
    bool& open_;
    std::function<void(const std::string&)> showStatus_;
};

}  // namespace

void DeviceFeature::WriteData() {
    workbench_.Run({.postEdits = true}, [&] { Write(); });
}

void DeviceFeature::Write() {
    // Fixed once, so that the tree checked here is the one written below.
    const Workbench::Slot slot = workbench_.Current();
    if (slot == Workbench::kDeviceSlot) return;
    app::ProgramSettings& settings = workbench_.Settings();
    device::MountedVolumes volumes;
    // Left true by an earlier serial read, it would make EndTransfer run the gauge to its end
    // after this write.
    serialTransfer_ = false;
    // A question never sits under the wait window.
    app::ForwardingPrompter prompter(workbench_.Prompter(), [this] { EndTransfer(); });
    WriteProgress progress(workbench_.Wait(), transferOpen_, [this](const std::string& s) { workbench_.SetStatus(Q(s)); });
    // It holds the address of volumes and the objects above, so it is good for this call only.
    device::WritingEnvironment env{device::ProbeOptions::FromSettings(settings), &volumes, Chooser(), prompter, progress};
    env.relativePaths = settings.USBUploadRelativePathes;
    env.templatesAsRouteFile = settings.USBUploadTemplatesAsRouteFile;
    // This question does not go through the prompter above, so the wait window is closed here by
    // hand before the dialog opens.
    env.routeFileAction = [this](const std::string& text) {
        EndTransfer();
        return RoutesFileDialog::Ask(Q(text), workbench_.DialogParent());
    };
    workbench_.Guard([&] {
        // Its destructor runs on a normal return and on an exception alike, so the wait window is
        // gone before the guard deals with a failure.
        struct EndOnExit {
            DeviceFeature& owner;
            ~EndOnExit() { owner.EndTransfer(); }
        } end{*this};
        device::WriteDataToDevice(workbench_.Tree(slot), env, &workbench_.DeviceData());
    });
    EndTransfer();
    // Clears the progress text that the write left in the status bar.
    workbench_.SetStatus(QString());
    // The image written is the buffer now: "Save buffer" saves it.
    workbench_.NoteDeviceDataChanged();
}

// ---------------------------------------------------------------------------------------------
// Placing and buffers

QString DeviceFeature::PlacedText(const device::PlacingResult& result) {
    // A cancelled placing is told first and its counts are not shown. Otherwise 12 added, 3
    // replaced, 0 skipped and 2 new nodes read "Placed: 12 measurements added, 3 replaced, 0
    // skipped; 2 nodes created."
    if (result.cancelled) return tr("Placing cancelled: nothing was written.");
    return tr("Placed: %1 measurements added, %2 replaced, %3 skipped; %4 nodes created.")
        .arg(result.measurementsAdded)
        .arg(result.measurementsReplaced)
        .arg(result.measurementsSkipped)
        .arg(result.nodesCreated);
}

void DeviceFeature::PlaceData() {
    if (!DataRead()) return;
    const Workbench::Slot slot = workbench_.Current();
    if (slot == Workbench::kDeviceSlot) return;
    tree::PlantTree& tree = workbench_.Tree(slot);
    storage::TdmData& ctx = tree.Context();
    // Refused before the run begins, with the reason in the status bar, so no selection is worked
    // out for a database that cannot be written.
    if (ctx.ReadOnly()) {
        workbench_.SetStatus(tr("The database is read only: nothing was placed."));
        return;
    }
    workbench_.Run({.postEdits = true}, [&] {
        const tree::TreeNode* node = tree.Selected();
        // With nothing selected the first root stands in. An empty tree leaves the pointer null,
        // and SelectionFromTree is called with that.
        if (node == nullptr && !tree.Roots().empty()) node = tree.Roots().front().get();
        const device::PlacingSelection selection = device::SelectionFromTree(node);
        device::PlacingResult result;
        // Placing is all or nothing: after a failure the database is as it was, so the tree stays.
        const Workbench::Outcome placed = workbench_.Guard([&] {
            WaitCursor cursor;
            // The first question takes the hourglass away, and it does not come back for the rest
            // of the placing.
            app::ForwardingPrompter prompter(workbench_.Prompter(), [&cursor] { cursor.Drop(); });
            result = workbench_.DeviceData().PlaceInto(ctx, selection, prompter, workbench_.Settings().NoiseReduction);
        });
        // The tree is loaded again only when something was placed, while the status text is set
        // for a cancelled placing too. After a failure neither happens.
        if (placed == Workbench::Outcome::Done && result.placed && !result.cancelled) workbench_.LoadTree(slot);
        if (placed == Workbench::Outcome::Done) workbench_.SetStatus(PlacedText(result));
    });
}

void DeviceFeature::LoadBuffer() {
    workbench_.Run({.postEdits = true}, [&] {
        device::DeviceContents& contents = workbench_.DeviceData();
        bool changed = false;
        const Workbench::Outcome loaded = workbench_.Guard([&] {
            // The return value tells whether the device tree has to be loaded again. An exception
            // leaves the flag false, so the failure is handled separately below.
            changed = contents.LoadBuffer(workbench_.Prompter(), &workbench_.Session().DeviceMemory(),
                                          workbench_.Settings().NoiseReduction);
        });
        // The image was loaded but placing it failed: the tree shows what the database holds.
        if (loaded == Workbench::Outcome::Failed) changed = true;
        if (changed) workbench_.LoadTree(Workbench::kDeviceSlot);
        // The flag can also be true after a failure, so the image itself is asked: without a valid
        // one the current tree stays and no count is shown.
        if (changed && contents.ImageValid()) workbench_.SelectTree(Workbench::kDeviceSlot);
        // The same count of nodes and records as after a serial read.
        if (changed && contents.ImageValid()) workbench_.SetStatus(Q(device::CheckImage(contents.Image()).StatusText()));
        workbench_.NoteDeviceDataChanged();
    });
}

void DeviceFeature::SaveBuffer() {
    // Without a valid image there is nothing to save, and the command ends without a message.
    if (!workbench_.DeviceData().ImageValid()) return;
    workbench_.Run({}, [&] { workbench_.DeviceData().SaveBuffer(workbench_.Prompter()); });
}

// ---------------------------------------------------------------------------------------------
// Information

DeviceInfoContent DeviceFeature::CollectInformation() {
    device::ProbeResult probe;
    {
        // Limited to the search, so that the dialog opens without the hourglass. The volumes are
        // needed for no longer than that either, unlike in Read.
        WaitCursor cursor;
        const device::MountedVolumes volumes;
        probe = device::ProbeDevices(device::ProbePurpose::Information,
                                     device::ProbeOptions::FromSettings(workbench_.Settings()), volumes);
    }
    device::SelectionSummary selection;
    // The guard covers only the counting in the current tree. If it fails, the summary keeps its
    // initial values and the device figures are still returned.
    workbench_.Guard([&] {
        const tree::WorkingSet set = tree::BuildWorkingSet(workbench_.CurrentTree());
        // Each level of the working set is counted by itself: the routes, the points and, as
        // records, the measurements.
        selection.routes = set[kLevelRoute].size();
        selection.points = set[kLevelPoint].size();
        selection.records = set[kLevelMeasurement].size();
    });
    return ToDialogInformation(device::CollectInformation(probe, selection));
}

void DeviceFeature::ShowInformation() {
    workbench_.Run({}, [&] {
        // The figures are collected before the dialog is made and are not renewed while it is
        // open.
        DeviceInfoDialog dialog(CollectInformation(), workbench_.DialogParent());
        dialog.exec();
    });
}

}  // namespace vmx::gui
