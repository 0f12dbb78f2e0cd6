// The instrument commands of the main window over real databases and a real instrument folder:
// reading through the device choice dialog, placing into the main tree (twice, with the
// collision question), loading, saving and keeping a memory image, and "Information".
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <iterator>

#include "gui/screenshot.h"
#include "gui/window_support.h"
#include "support/scripted_prompter.h"
#include "app/home.h"
#include "app/interaction.h"
#include "startup/language.h"
#include "app/log.h"
#include "app/settings.h"
#include "device_choice_dialog.h"
#include "device_info_dialog.h"
#include "fixtures/instrument_fixtures.h"
#include "features/device/device_feature.h"
#include "features/device/routes_file_dialog.h"
#include "shell/main_window.h"
#include "shell/plant_tree_view.h"
#include "shell/tree_panel.h"
#include "storage/plant_rows.h"
#include "tree/checking.h"
#include "wait_window.h"

using namespace vmx;
using gui::DeviceFeature;
using gui::MainWindow;

namespace {

namespace fs = std::filesystem;

using vmx::test::ScriptedPrompter;
using vmx::test::WhenModal;

// Placeholder nodes are left out, so the counts compare real measurements. The pointers belong to
// the tree and must not be kept across a reload of it.
std::vector<tree::TreeNode*> Measurements(const tree::PlantTree& t) {
    std::vector<tree::TreeNode*> out;
    for (tree::TreeNode* n : tree::NodesOfLevel(t, 4)) {
        if (!n->placeholder) out.push_back(n);
    }
    return out;
}

// Stream buffer iterators copy the bytes unchanged, white space included. A file that can't be
// opened gives an empty vector.
std::vector<char> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The home folder, instrument folder and image file are made once and shared, while a test that
// needs a window opens its own session and window through Open(). A test that changes the shared
// files has to restore them, because later tests read them again.
class DeviceCommandsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    fs::path instrument_;
    fs::path image_;
    gui::LanguageSwitcher language_;
    // Declared before the window, which is built on a reference to it, so that the window is
    // destroyed first.
    std::unique_ptr<storage::DatabaseSession> session_;
    std::unique_ptr<MainWindow> window_;
    DeviceFeature* devices_ = nullptr;
    // Not owned: the window receives the prompter, and this pointer is good only as long as that
    // window lives.
    ScriptedPrompter* prompter_ = nullptr;

    // Builds a fresh session and window. A failed check in here ends just this helper, not the
    // calling test, since QVERIFY merely returns from the function it stands in.
    void Open() {
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<ScriptedPrompter>();
        // The raw pointer is taken before the move, after which the unique_ptr is empty.
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        devices_ = window_->findChild<DeviceFeature*>();
        window_->Initialize();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    tree::PlantTree& Tree(MainWindow::Slot slot) { return window_->Tree(slot); }
    QAction* Act(const char* name) { return vmx::test::FindAction(window_.get(), name); }
    const device::DeviceContents& Contents() { return window_->Bench().DeviceData(); }
    // "Read data from device" with the folder kind, answering the dialog with the instrument folder.
    void ReadInstrumentFolder() {
        QStringList rows;
        // Armed before the action is triggered, because the dialog is answered while trigger() is
        // still running; that is why `seen` can be checked directly afterwards. The row texts are
        // copied out and compared later, outside the callback.
        WhenModal<gui::DeviceChoiceDialog> answer([&](gui::DeviceChoiceDialog& d) {
            for (int i = 0; i < d.List()->count(); ++i) rows << d.List()->item(i)->text();
            d.AcceptFolder(QString::fromStdString(instrument_.string()));
        });
        Act("actReadData")->trigger();
        QVERIFY(answer.seen);
        QCOMPARE(rows, QStringList{QStringLiteral("Folder")});
    }

private slots:
    // Runs once, before the first test. The locations for settings and configuration are
    // redirected into the temporary folder before a window exists, so the user's own files stay
    // out of the run.
    void initTestCase() {
        QVERIFY(home_.isValid());
        const fs::path home = home_.path().toStdString();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("registry")));
        // The recent device folders live in the user's configuration folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
        app::Home::Init(home.string());
        app::SetLogFile(app::Home::LogFile());
        app::ProgramSettings settings = app::ProgramSettings::Defaults();
        settings.ShowTipAtStartup = false;
        // Only the folder kind: no serial port or drive of this machine takes part.
        settings.UseCOMPorts = false;
        settings.UseUSBPorts = false;
        settings.UseFolders = true;
        // Saved to the redirected home before Open() first creates a session, which gets no
        // settings passed to it.
        QVERIFY(settings.Save());
        instrument_ = home / "instrument";
        fixtures::WriteDriveFolder(instrument_, 5, 4711);
        image_ = home / "image.bin";
        fixtures::WriteFile(image_, fixtures::MemoryImageFile(fixtures::SampleImage()));
    }
    // Runs after each test, also after a failed one. The window goes before the session it refers
    // to, and the null check covers a test that opened no window.
    void cleanup() {
        if (window_) window_->close();
        window_.reset();
        session_.reset();
    }

    void readingAFolderFillsTheDeviceTree() {
        Open();
        QCOMPARE(Act("actReadData")->shortcut(), QKeySequence(Qt::Key_F3));
        QVERIFY(!Act("actPlaceData")->isEnabled());  // nothing read yet

        // The wait window names each folder while it is scanned.
        auto* wait = window_->findChild<gui::WaitWindow*>();
        QStringList seen;
        QTimer watch;
        // A timer with interval 0 fires whenever the event loop gets a turn, so it samples the
        // wait window while the read is still running. Repeated texts are dropped, leaving one
        // entry for each distinct status.
        connect(&watch, &QTimer::timeout, [&] {
            if (wait->IsShown() && !seen.contains(wait->Status())) seen << wait->Status();
        });
        watch.start(0);
        // Checked before the read, so that the later check proves the reading itself brought the
        // panel up.
        QVERIFY(!window_->Panel(MainWindow::kDeviceSlot)->Shown());
        ReadInstrumentFolder();
        watch.stop();
        QVERIFY(Contents().FileListValid());
        QVERIFY2(seen.contains(QStringLiteral("Scanning directories\n") + QString::fromStdString(instrument_.string())),
                 qPrintable(seen.join(QLatin1Char('|'))));
        // What was read is current and shown, and the status bar says what was found.
        QCOMPARE(window_->CurrentSlot(), MainWindow::kDeviceSlot);
        QVERIFY(window_->Panel(MainWindow::kDeviceSlot)->Shown());
        // This line counts files, whereas the check further down counts measurement nodes in the
        // tree; both happen to be 8 for this folder.
        QCOMPARE(window_->StatusText(),
                 QStringLiteral("8 of 8 files read from ") + QString::fromStdString(instrument_.string()));
        QCOMPARE(window_->Panel(MainWindow::kDeviceSlot)->Title(), QStringLiteral("Data in device (device)"));
        vmx::test::SaveScreenshot(window_.get(), "main_window_read_folder");
        const std::vector<tree::TreeNode*> read = Measurements(Tree(MainWindow::kDeviceSlot));
        // Six under ROUTE1 (a two-channel spectrum gives two), an alignment and a balancing.
        QCOMPARE(read.size(), std::size_t{8});
        QCOMPARE(QString::fromStdString(Tree(MainWindow::kDeviceSlot).Roots().front()->text),
                 QStringLiteral("Northern plant"));
        QVERIFY(!window_->findChild<gui::WaitWindow*>()->IsShown());
        QVERIFY(prompter_->asked.empty());

        // Placing goes into the main or additional tree only, and a file list is no image to save.
        window_->SelectTree(MainWindow::kMainSlot);
        QVERIFY(Act("actPlaceData")->isEnabled());
        // The contents came from a folder and hold a file list, so there is no memory image that
        // could be written out.
        QVERIFY(!Act("actSaveBuffer")->isEnabled());
        window_->SelectTree(MainWindow::kDeviceSlot);
        QVERIFY(!Act("actPlaceData")->isEnabled());

        // A folder without measurement files says so.
        const fs::path empty = fs::path(home_.path().toStdString()) / "no files";
        fs::create_directories(empty);
        // The shared helper always answers with the instrument folder, so this read needs an
        // answer of its own.
        WhenModal<gui::DeviceChoiceDialog> answer(
            [&](gui::DeviceChoiceDialog& d) { d.AcceptFolder(QString::fromStdString(empty.string())); });
        Act("actReadData")->trigger();
        QVERIFY(answer.seen);
        const QString said = QStringLiteral("No measurement files in ") + QString::fromStdString(empty.string());
        QCOMPARE(window_->StatusText(), said);
        // The message appears in the status bar and also as a prompt. Nothing had been asked
        // before, so the list holds exactly this one text.
        QCOMPARE(prompter_->asked, std::vector<std::string>{said.toStdString()});
    }

    // With nothing the settings let the program search, reading says why instead of ending
    // without a word.
    void readingWithNothingToSearchSaysWhy() {
        Open();
        // Changed on the live session after the window is up, so the command must look at the
        // settings when it runs. Ports were already turned off for the whole class, which leaves
        // no kind to search.
        session_->Settings().UseFolders = false;
        Act("actReadData")->trigger();
        // Guards the next line, since back() on an empty vector is undefined.
        QVERIFY(!prompter_->keys.empty());
        QCOMPARE(prompter_->keys.back(), std::string("guiNoDeviceFound"));
    }

    void placingFilesTheMeasurementsAndAsksOnceForSkipAll() {
        Open();
        // The plant is written straight to the database, past the window, so the refresh is needed
        // before the tree can show it and the test can select it.
        storage::CreateNode(session_->Main(), 0, "Plant X", 0);
        Act("actRefresh")->trigger();
        ReadInstrumentFolder();
        // Taken from the device tree before placing; it is the expected number for the status text
        // and for the main tree, both now and after the second placing.
        const std::size_t count = Measurements(Tree(MainWindow::kDeviceSlot)).size();

        window_->SelectTree(MainWindow::kMainSlot);
        window_->SelectNode(Tree(MainWindow::kMainSlot).Roots().front().get());
        // The instrument is unplugged before the data is placed: the copies the read kept serve.
        const fs::path unplugged = instrument_.string() + " unplugged";
        fs::rename(instrument_, unplugged);
        // Renames the folder back when the test function ends, including an early return from a
        // failed check. Without it the later tests would find no instrument folder.
        struct PlugBackIn {
            fs::path from, to;
            ~PlugBackIn() { fs::rename(from, to); }
        } plugBackIn{unplugged, instrument_};
        Act("actPlaceData")->trigger();
        QVERIFY(prompter_->asked.empty());
        QVERIFY(prompter_->collisions.empty());
        // The tree was reloaded from the database it went into, and the status line says so.
        QCOMPARE(Measurements(Tree(MainWindow::kMainSlot)).size(), count);
        // Only the beginning is compared, as far as the semicolon. With the 8 measurements of this
        // folder it reads "Placed: 8 measurements added, 0 replaced, 0 skipped;".
        QVERIFY2(window_->StatusText().startsWith(
                     QStringLiteral("Placed: %1 measurements added, 0 replaced, 0 skipped;").arg(count)),
                 qPrintable(window_->StatusText()));
        // Selects the first spectrum for the screenshot and stops; nothing is checked here, and
        // without a match no picture is saved.
        for (tree::TreeNode* m : Measurements(Tree(MainWindow::kMainSlot))) {
            if (m->text.find("FFT") == std::string::npos) continue;
            window_->SelectNode(m);
            vmx::test::SaveScreenshot(window_.get(), "main_window_placed");
            break;
        }
        // The plant must be found before its id is dereferenced as the parent in the next lookup.
        // Finding the station under it shows that the hierarchy was placed along with the
        // measurements.
        const auto plant = storage::FindNodeByName(session_->Main(), 0, "Northern plant", false);
        QVERIFY(plant.has_value());
        QVERIFY(storage::FindChildByName(session_->Main(), 1, *plant, "Pump station", false).has_value());

        // The same contents again: every measurement is there already; "Skip all" answers the rest.
        prompter_->choices = {app::CollisionChoice::SkipAll};
        // The folder is still renamed at this point, so the second placing works from the kept
        // copies too.
        Act("actPlaceData")->trigger();
        // One recorded question for 8 colliding measurements shows that the single answer was
        // applied to the rest, and the unchanged count below shows that no duplicates were added.
        QCOMPARE(prompter_->collisions.size(), std::size_t{1});
        QVERIFY(prompter_->collisions.front().find("is already exists.") != std::string::npos);
        QCOMPARE(Measurements(Tree(MainWindow::kMainSlot)).size(), count);
    }

    void aLoadedBufferIsKeptSavedAndSurvivesACancelledLoad() {
        Open();
        // The prompter hands out this path when a file is asked for, so it must be set before each
        // load or save.
        prompter_->file = image_;
        Act("actLoadBuffer")->trigger();  // the software-date question: Yes
        QVERIFY(Contents().ImageValid());
        QCOMPARE(Contents().SerialText(), std::string("080131999"));
        QCOMPARE(window_->Panel(MainWindow::kDeviceSlot)->Title(), QStringLiteral("Data in device (file)"));
        QVERIFY(window_->StatusText().startsWith(QStringLiteral("Total 5 nodes, ")));
        // Remembered for the end of the test, where the cancelled load must leave the same number
        // of nodes.
        const std::size_t placed = Measurements(Tree(MainWindow::kDeviceSlot)).size();
        QVERIFY(placed > 0);
        QVERIFY(Act("actSaveBuffer")->isEnabled());

        const fs::path saved = fs::path(home_.path().toStdString()) / "saved.bin";
        prompter_->file = saved;
        Act("actSaveBuffer")->trigger();
        // Saving must reproduce the loaded file byte for byte, not just an equivalent image.
        QVERIFY(FileBytes(saved) == FileBytes(image_));

        // Another file, then Cancel at the question: the image and the tree stay as they were.
        fixtures::WriteFile(saved, fixtures::Bytes(100, 0));
        prompter_->file = saved;
        // Overrides the answer that let the first load through, so the second load stops after a
        // file has been chosen but before the buffer may change.
        prompter_->answers["strReadBufferDateQuestion"] = app::Button::Cancel;
        Act("actLoadBuffer")->trigger();
        QVERIFY(Contents().ImageValid());
        // The size is compared with the first file, which ties the buffer to the earlier load and
        // not to the 100-byte file just chosen.
        QCOMPARE(Contents().ImageSize(), static_cast<std::size_t>(fs::file_size(image_)));
        QCOMPARE(Measurements(Tree(MainWindow::kDeviceSlot)).size(), placed);
        QCOMPARE(window_->Panel(MainWindow::kDeviceSlot)->Title(), QStringLiteral("Data in device (file)"));
    }

    void informationSumsUpTheSelectionAndOpensFromTheStatusBar() {
        Open();
        ReadInstrumentFolder();
        window_->SelectTree(MainWindow::kDeviceSlot);
        tree::TreeNode* route = nullptr;
        // Searches the path level by name; the null check after the loop stops the test before a
        // missing route would be selected.
        for (tree::TreeNode* n : tree::NodesOfLevel(Tree(MainWindow::kDeviceSlot), 2)) {
            if (n->text == "ROUTE1") route = n;
        }
        QVERIFY(route != nullptr);
        window_->SelectNode(route);
        // Collected directly, without opening the dialog, so the numbers are checked apart from
        // their display.
        const gui::DeviceInfoContent info = devices_->CollectInformation();
        QCOMPARE(info.selection.paths, 1);
        QCOMPARE(info.selection.points, 2);  // PUMP1 and MOTOR
        QCOMPARE(info.selection.records, 6); // two channels, tachometer, bearing, thermometer; one spectrum
        QCOMPARE(info.families.size(), std::size_t{8});
        for (const auto& f : info.families) QVERIFY(!f.detected);  // no probing enabled

        QStringList tabs;
        bool notDetectedShown = false;
        // The callback only copies values into locals and closes the dialog. The checks stand
        // after it, because the dialog is done by then and a failing QVERIFY inside the lambda
        // would leave just the lambda.
        WhenModal<gui::DeviceInfoDialog> close([&](gui::DeviceInfoDialog& d) {
            for (int i = 0; i < d.Pages()->count(); ++i) tabs << d.Pages()->tabText(i);
            // isHidden() asks whether the label itself was hidden, so the result doesn't depend on
            // whether its page is the one on top.
            auto* missing = d.Pages()->widget(0)->findChild<QLabel*>(QStringLiteral("pnlNotDetected"));
            notDetectedShown = missing != nullptr && missing->text() == QStringLiteral("T58K not detected") &&
                               !missing->isHidden();
            d.accept();
        });
        auto* status = window_->statusBar()->findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY(status != nullptr);
        QTest::mouseDClick(status, Qt::LeftButton);
        // Keeps the event loop running until the dialog has been handled or the time limit passes,
        // so the dialog may also open some time after the double click.
        QTRY_VERIFY(close.seen);
        // One page for each of the 8 families plus the closing "Information" page makes 9.
        QCOMPARE(tabs.size(), 9);
        QCOMPARE(tabs.last(), QStringLiteral("Information"));
        QVERIFY(notDetectedShown);
    }

    void writingWithoutAnInstrumentSaysSoAndLeavesTheBuffer() {
        Open();
        devices_->WriteData();
        // The whole list is compared, so the missing instrument must be reported once and with no
        // other question around it.
        QCOMPARE(prompter_->keys, std::vector<std::string>{"strWriteNoDevice"});
        QCOMPARE(prompter_->asked.back(), std::string("Any device is not detected!"));
        QVERIFY(!Contents().ImageValid());
        // The early end must also release the busy state, or the commands depending on it would
        // stay blocked.
        QVERIFY(!window_->Bench().Busy());
    }
    void routesFileDialogGivesTheButtonPressed() {
        using A = device::RouteFileAction;
        // Pairs each button's object name with the action it must give. No window is opened here,
        // as the dialog is run without a parent.
        const std::pair<const char*, A> buttons[] = {{"btnUpdate", A::Update},       {"btnUpdateAll", A::UpdateAll},
                                                     {"btnOverwrite", A::Overwrite}, {"btnOverwriteAll", A::OverwriteAll},
                                                     {"btnSkip", A::Skip},           {"btnSkipAll", A::SkipAll},
                                                     {"btnCancel", A::Cancel}};
        for (const auto& [name, action] : buttons) {
            QString title;
            // A new answer is armed in each round, because each call to Ask() shows a new dialog.
            WhenModal<gui::RoutesFileDialog> press([&](gui::RoutesFileDialog& d) {
                title = d.windowTitle();
                d.findChild<QPushButton*>(QString::fromLatin1(name))->click();
            });
            // Ask() returns after the button was pressed from the callback. The button name is the
            // failure message, so a broken pair can be told from the others.
            QVERIFY2(gui::RoutesFileDialog::Ask(QStringLiteral("There is route file"), nullptr) == action, name);
            QVERIFY(press.seen);
            QCOMPARE(title, QStringLiteral("Routes file action"));
        }
        // Closed without a button: Cancel.
        WhenModal<gui::RoutesFileDialog> close([](gui::RoutesFileDialog& d) { d.reject(); });
        QVERIFY(gui::RoutesFileDialog::Ask(QStringLiteral("?"), nullptr) == device::RouteFileAction::Cancel);
    }
};

// Qt Test runs the private slots in the order of their declaration and calls initTestCase and
// cleanup by their names, so renaming those two would silently drop the set-up or the tear-down.
QTEST_MAIN(DeviceCommandsTest)
#include "device_feature_test.moc"
