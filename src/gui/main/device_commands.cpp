/*
 * Carries out the instrument commands of the main window: it makes their actions and menu, looks
 * for devices, and moves data between a device, the kept contents, a buffer and the databases.
 * ReadData runs from probing through the user's choice to contents_.ReadChosen; PlaceData later
 * puts those contents into the current tree's database. A command returns at once while busy_ is
 * set and otherwise holds a Busy guard to its end, because events may be pumped meanwhile. Read,
 * place and load first save page edits and flush the tables, and reload the affected tree
 * afterwards.
 */
#include "main/device_commands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <functional>

#include "app/settings.h"
#include "app/texts.h"
#include "base/error.h"
#include "device/device_information.h"
#include "device/device_kinds.h"
#include "device/drives.h"
#include "device/image_placing.h"
#include "gui_device_chooser.h"
#include "main/main_window.h"
#include "main/plant_tree_view.h"
#include "main/tree_icons.h"
#include "main/tree_panel.h"
#include "node_pages.h"
#include "storage/session.h"
#include "tree/checking.h"
#include "wait_window.h"
#include "base/plant_levels.h"

namespace vmx::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The status-bar gauge runs to its end in this many steps after a serial transfer.
constexpr int kGaugeSteps = 120;

// The hourglass over a command that does not pump; dropped for good once the user is asked.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Drop(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Qt stacks override cursors, so each set needs exactly one restore. The flag makes a second
    // Drop, or the destructor after a Drop, do nothing; otherwise it would take off a cursor that
    // someone else had set.
    void Drop() {
        if (!on_) return;
        QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

}  // namespace

// Pages are copied one by one in their order, so the dialog gets as many families as there are
// pages, and none when nothing was reported. Note the two differing names: page.kind becomes
// foundKind, while page.kinds keeps its name.
DeviceInformation ToDialogInformation(const vmx::device::DeviceInformation& info) {
    DeviceInformation out;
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
    // The counts are cast to signed 64-bit numbers for the dialog, and the routes of the tree are
    // its paths.
    out.selection.paths = static_cast<std::int64_t>(info.selection.routes);
    out.selection.points = static_cast<std::int64_t>(info.selection.points);
    out.selection.records = static_cast<std::int64_t>(info.selection.records);
    return out;
}

// One command of these at a time: the wait window pumps events, so F3 or a click on a button
// could otherwise start another in the middle of a transfer.
class DeviceCommands::Busy {
public:
    // The flag matters as much as the disabling: the window's idle timer calls UpdateEnabled five
    // times a second, and without busy_ that pass could switch place and save on again in the
    // middle of a transfer.
    explicit Busy(DeviceCommands& owner) : owner_(owner) {
        owner_.busy_ = true;
        owner_.SetAllEnabled(false);
    }
    // Runs on each way out of a command, early returns included. The flag has to fall first, since
    // UpdateEnabled returns at once while it is set. SetAllEnabled(true) leaves place and save
    // off, and the passes after it decide those two from the contents.
    ~Busy() {
        owner_.busy_ = false;
        owner_.SetAllEnabled(true);
        owner_.window_.UpdateCommands();
        owner_.UpdateEnabled(owner_.window_.CurrentEnablingState());
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    DeviceCommands& owner_;
};

// The window is the QObject parent and so deletes this object. It must already have its trees,
// panels and status bar, because Retranslate below ends in window_.SelectTree. The window's own
// devices_ pointer is not yet set while this runs, so nothing here may lead to
// MainWindow::UpdateCommands, which uses it.
DeviceCommands::DeviceCommands(MainWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("deviceCommands"));
    auto make = [this](const char* name, const char* icon, auto handler) {
        auto* a = new QAction(this);
        // MainWindow::Action finds actions by this name. Its search goes down through child
        // objects, so it also reaches actions owned by this object; menus and tool bar rely on
        // that.
        a->setObjectName(QString::fromLatin1(name));
        if (icon != nullptr) a->setIcon(TreeIcons::Command(QString::fromLatin1(icon)));
        connect(a, &QAction::triggered, this, handler);
        window_.addAction(a);
        return a;
    };
    readData_ = make("actReadData", "read_data", [this] { ReadData(false); });
    readData_->setShortcut(QKeySequence(Qt::Key_F3));
    readRoutes_ = make("actReadRoutes", "read_routes", [this] { ReadData(true); });
    placeData_ = make("actPlaceData", "place_data", [this] { PlaceData(); });
    loadBuffer_ = make("actLoadBuffer", nullptr, [this] { LoadBuffer(); });
    saveBuffer_ = make("actSaveBuffer", nullptr, [this] { SaveBuffer(); });
    information_ = make("actInformation", "information", [this] { ShowInformation(); });
    separator_ = new QAction(this);
    separator_->setSeparator(true);
    // Nothing has been read yet, so there is nothing to place or save until UpdateEnabled finds
    // valid contents.
    placeData_->setEnabled(false);
    saveBuffer_->setEnabled(false);

    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("mnuDevice"));
    menu_->addActions(MenuActions());

    // A double click on the status bar shows "Information".
    QStatusBar* bar = window_.statusBar();
    bar->installEventFilter(this);
    // A click on the status label or the gauge goes to that widget first, so each child is watched
    // as well. Widgets added to the bar after this point would not be covered.
    for (QWidget* w : bar->findChildren<QWidget*>()) w->installEventFilter(this);

    Retranslate();
}

DeviceCommands::~DeviceCommands() = default;

QList<QAction*> DeviceCommands::MenuActions() const {
    return {readData_, placeData_, loadBuffer_, saveBuffer_, separator_, information_};
}

QList<QAction*> DeviceCommands::ToolBarActions() const { return {information_, placeData_, readData_}; }

void DeviceCommands::Retranslate() {
    auto set = [](QAction* a, const QString& text, const QString& tip) {
        a->setText(text);
        a->setToolTip(tip);
    };
    menu_->setTitle(tr("&Device"));
    set(readData_, tr("Read data from device"), tr("Download data from the device"));
    set(readRoutes_, tr("Read routes"), tr("Read routes from the device"));
    set(placeData_, tr("Place data here"), tr("Place read data to the current mode"));
    set(loadBuffer_, tr("Load buffer"), tr("Load buffer"));
    set(saveBuffer_, tr("Save buffer"), tr("Save buffer"));
    set(information_, tr("Information"), tr("Information"));
    ShowCaption();
}

// Run after each read and buffer load, as the title comes from the contents and may have changed
// with them.
void DeviceCommands::ShowCaption() {
    window_.Panel(MainWindow::kDeviceSlot)->SetTitle(Q(contents_.CaptionText()));
    // Making the current tree current again only refreshes the window caption, which shows
    // this title while the device tree is current.
    window_.SelectTree(window_.CurrentSlot());
}

// Not symmetric: place and save are switched off here but not on, since being idle is not enough
// for them. UpdateEnabled has to follow a call with true.
void DeviceCommands::SetAllEnabled(bool on) {
    for (QAction* a : {readData_, readRoutes_, loadBuffer_, information_}) a->setEnabled(on);
    if (!on) {
        placeData_->setEnabled(false);
        saveBuffer_->setEnabled(false);
    }
}

// The state is taken by value, so dataRead can be overwritten with what this object knows before
// the window's rules are applied.
void DeviceCommands::UpdateEnabled(EnablingState state) {
    if (busy_) return;
    state.dataRead = DataRead();
    placeData_->setEnabled(ComputeCommandStates(state).placeData);
    saveBuffer_->setEnabled(contents_.ImageValid());
}

void DeviceCommands::Release() { contents_.Release(); }

bool DeviceCommands::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the double click. While a command runs the event passes on
    // unchanged, and ShowInformation tests busy_ once more because a command may start before the
    // queued call is delivered.
    if (event->type() == QEvent::MouseButtonDblClick && !busy_) {
        // After the click has been handled, so that the dialog does not open inside it.
        QMetaObject::invokeMethod(this, [this] { ShowInformation(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// A chooser given through SetChooser wins. The dialog is made at the first need and kept for later
// reads.
device::DeviceChooser& DeviceCommands::Chooser() {
    if (chooser_ != nullptr) return *chooser_;
    if (!dialogChooser_) dialogChooser_ = std::make_unique<GuiDeviceChooser>(&window_);
    return *dialogChooser_;
}

WaitWindow& DeviceCommands::Wait() {
    // The program-wide wait window belongs to the main window.
    return window_.Wait();
}

void DeviceCommands::SetStatus(const QString& text) {
    // Status texts go to the wait window while it shows, else to the status bar.
    WaitWindow& wait = Wait();
    if (wait.IsShown()) {
        wait.SetStatus(text);
        return;
    }
    window_.SetStatus(text);
}

// May be called several times for one transfer: before a question, after an error and at the end
// of ReadData. The flag is cleared before events are processed, so a nested call returns at once.
void DeviceCommands::EndTransfer() {
    if (!transferOpen_) return;
    transferOpen_ = false;
    if (serialTransfer_) {
        if (QProgressBar* gauge = window_.Gauge()) {
            const int from = gauge->value();
            const int to = gauge->maximum();
            for (int i = 1; i <= kGaugeSteps; ++i) {
                // Multiplying before dividing keeps the steps even. From 40 of 100, step 1 gives
                // 40 + 60 * 1 / 120 = 40, step 2 gives 41 and step 120 gives exactly 100.
                gauge->setValue(from + (to - from) * i / kGaugeSteps);
                // Lets the gauge repaint but holds back clicks and keys, so that no command is
                // started from inside the loop.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
    }
    Wait().HideWait();
}

// Works on the two top layers of the current tree. The flag in the node and the view are changed
// together; the plants themselves stay as they are.
void DeviceCommands::CollapseWorkshops() {
    const MainWindow::Slot slot = window_.CurrentSlot();
    tree::PlantTree& tree = window_.Tree(slot);
    PlantTreeView* view = window_.View(slot);
    for (const auto& plant : tree.Roots()) {
        for (const auto& shop : plant->children) {
            if (shop->level != kLevelWorkshop || !shop->expanded) continue;
            shop->expanded = false;
            view->ApplyExpansion(shop.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

void DeviceCommands::ReadData(bool routes) {
    if (busy_) return;
    Busy busy(*this);
    app::ProgramSettings& settings = window_.Session().Settings();
    // Edits still on the page are written before the device memory is emptied and its tree is
    // loaded again.
    window_.Pages()->SavePendingEdits();
    storage::TdmData::FlushAll();

    const device::ProbeOptions probe = device::ProbeOptions::FromSettings(settings);
    // Declared outside the probing block because the reading environment below keeps a pointer to
    // it.
    device::MountedVolumes volumes;
    device::ProbeResult found;
    {
        // The block ends the hourglass before the device choice is put to the user.
        WaitCursor cursor;
        found = device::ProbeDevices(device::ProbePurpose::Reading, probe, volumes);
    }
    const device::DeviceChoice choice = device::ChooseDevice(Chooser(), found.found, false);
    if (!choice.Chosen()) return;

    WaitWindow& wait = Wait();
    // Remembered for EndTransfer, which runs the gauge to its end for a serial read alone. That
    // read also has a known size for the progress bar; scanning passes 0 and shows an animation
    // instead.
    serialTransfer_ = choice.kind == device::DeviceKindT58K;
    if (serialTransfer_) {
        wait.ShowWait(Q(app::Tr("strReadEstablishing")), static_cast<std::int64_t>(contents_.ImageSize()),
                      WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::ProgressBar);
        // Set only where the wait window was shown. For a kind that is neither serial, drive nor
        // folder it stays false, and EndTransfer has nothing to close.
        transferOpen_ = true;
    } else if (device::IsDriveKind(choice.kind) || device::IsFolderKind(choice.kind)) {
        wait.ShowWait(Q(app::Tr("strReadScanning")), 0,
                      WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::SystemAnimation);
        transferOpen_ = true;
    }
    // A question never sits under the wait window or the hourglass.
    app::ForwardingPrompter prompter(window_.Prompter(), [this] { EndTransfer(); });
    device::ReadingEnvironment env{probe,
                                   &volumes,
                                   Chooser(),
                                   prompter,
                                   wait,
                                   [this](const std::string& s) { SetStatus(Q(s)); },
                                   settings.NoiseReduction};
    device::ReadOutcome outcome;
    bool failed = false;
    try {
        // The probe's records are indexed by device kind, so the chosen kind picks its own entry.
        outcome = contents_.ReadChosen(choice, found.records[static_cast<std::size_t>(choice.kind)], routes, env,
                                       &window_.Session().DeviceMemory());
    } catch (const vmx::SilentCancel&) {
        failed = true;
    } catch (const std::exception& e) {
        failed = true;
        // The error goes straight to the window's prompter, not through the forwarding one, so the
        // wait has to be ended by hand before the message.
        EndTransfer();
        window_.Prompter().ShowError(e.what());
    }
    EndTransfer();
    // The device memory was emptied and filled anew (or may have been, when something failed).
    if (outcome.deviceMemoryChanged || failed) window_.LoadTree(MainWindow::kDeviceSlot);
    if (outcome.collapseCurrentTree) CollapseWorkshops();
    ShowCaption();
}

// ---------------------------------------------------------------------------------------------
// Placing and buffers

void DeviceCommands::PlaceData() {
    // The current tree is the target, and the device tree is the source, so it is refused as a
    // target, as is a read-only database. The tests come before Busy, so a refused call does not
    // touch the actions.
    if (busy_ || !DataRead()) return;
    const MainWindow::Slot slot = window_.CurrentSlot();
    if (slot == MainWindow::kDeviceSlot) return;
    tree::PlantTree& tree = window_.Tree(slot);
    storage::TdmData& ctx = tree.Context();
    if (ctx.ReadOnly()) return;
    Busy busy(*this);

    const tree::TreeNode* node = tree.Selected();
    // With nothing selected the first root stands in. In an empty tree the node stays null and is
    // passed on as such.
    if (node == nullptr && !tree.Roots().empty()) node = tree.Roots().front().get();
    const device::PlacingSelection selection = device::SelectionFromTree(node);
    window_.Pages()->SavePendingEdits();
    storage::TdmData::FlushAll();

    device::PlacingResult result;
    {
        WaitCursor cursor;
        app::ForwardingPrompter prompter(window_.Prompter(), [&cursor] { cursor.Drop(); });
        try {
            result = contents_.PlaceInto(ctx, selection, prompter, window_.Session().Settings().NoiseReduction);
        } catch (const vmx::SilentCancel&) {
            // The user stopped it, so there is no message and no reload; cursor and Busy clean up
            // on the way out.
            return;
        } catch (const std::exception& e) {
            // Placing is all or nothing: the database is as it was, so the tree stays.
            cursor.Drop();
            window_.Prompter().ShowError(e.what());
            return;
        }
    }
    // The tree is loaded again only when something was really placed.
    if (result.placed && !result.cancelled) window_.LoadTree(slot);
}

void DeviceCommands::LoadBuffer() {
    if (busy_) return;
    Busy busy(*this);
    window_.Pages()->SavePendingEdits();
    storage::TdmData::FlushAll();
    // Stays false after a silent cancel, so neither the tree nor the status text is touched then.
    bool changed = false;
    try {
        changed = contents_.LoadBuffer(window_.Prompter(), &window_.Session().DeviceMemory(),
                                       window_.Session().Settings().NoiseReduction);
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        // The image was loaded but placing it failed: the tree shows what the database holds.
        changed = true;
        window_.Prompter().ShowError(e.what());
    }
    if (changed) window_.LoadTree(MainWindow::kDeviceSlot);
    // The same count of nodes and records as after a serial read.
    if (changed && contents_.ImageValid()) SetStatus(Q(device::CheckImage(contents_.Image()).StatusText()));
    ShowCaption();
}

void DeviceCommands::SaveBuffer() {
    // Needs a memory image. A list of files is enough for PlaceData but cannot be saved as a
    // buffer.
    if (busy_ || !contents_.ImageValid()) return;
    Busy busy(*this);
    try {
        contents_.SaveBuffer(window_.Prompter());
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        window_.Prompter().ShowError(e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Information

DeviceInformation DeviceCommands::CollectInformation() {
    // Probing ends, and the hourglass goes, before the tree is summed up, so an error message from
    // the summing shows with the normal cursor.
    device::ProbeResult probe;
    {
        WaitCursor cursor;
        const device::MountedVolumes volumes;
        probe = device::ProbeDevices(device::ProbePurpose::Information,
                                     device::ProbeOptions::FromSettings(window_.Session().Settings()), volumes);
    }
    device::SelectionSummary selection;
    try {
        // The counts are assigned after the whole set is built. If building throws, none of them
        // has been set, and the device pages are still returned.
        const tree::WorkingSet set = tree::BuildWorkingSet(window_.Tree(window_.CurrentSlot()));
        selection.routes = set[2].size();
        selection.points = set[3].size();
        selection.records = set[4].size();
    } catch (const vmx::SilentCancel&) {
    } catch (const std::exception& e) {
        window_.Prompter().ShowError(e.what());
    }
    return ToDialogInformation(device::CollectInformation(probe, selection));
}

void DeviceCommands::ShowInformation() {
    if (busy_) return;
    // Held until the modal dialog closes, so F3 and the other commands stay off while it is open.
    Busy busy(*this);
    // The information is collected first, as an argument, so the dialog opens with finished
    // figures.
    DeviceInfoDialog dialog(CollectInformation(), &window_);
    dialog.exec();
}

}  // namespace vmx::gui
