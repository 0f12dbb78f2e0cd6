// The GUI prompter and the collision dialog, tip of the day, device choice and information.
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "about_dialog.h"
#include "app/home.h"
#include "app/ini_file.h"
#include "collision_dialog.h"
#include "database_error_dialog.h"
#include "device_choice_dialog.h"
#include "device_info_dialog.h"
#include "gui_prompter.h"
#include "parts_support.h"
#include "tip_dialog.h"

using namespace vmx::gui;
using vmx::app::Button;
using vmx::app::CollisionChoice;

// Test data columns hold their values through Qt's metatype system, so collisionChoices can fetch
// a CollisionChoice only once the type is declared to it. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(CollisionChoice)

namespace {
// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
    // The zero timer fires only when an event loop runs, which is the dialog's own loop. So
    // WhenModal must be called before the blocking call it serves. `act` is copied because this
    // function returns long before it runs; locals it captures by reference must outlive the modal
    // call.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        // With no modal widget up, `act` is skipped silently. Tests therefore check something it
        // sets, such as a flag or the text it read. When it does run it must also close the
        // dialog, or the blocking call does not return.
        if (w) act(w);
    });
}
// Types as a keyboard would, letters outside ASCII included.
void TypeText(QWidget* w, const QString& text) {
    // Each QChar goes as its own key event carrying the text, with no real key code. The receiving
    // widget therefore applies its validator and length limit letter by letter, as with a person
    // typing.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
}  // namespace

// One home_ serves all the slots, so what one test writes under it is still there for the next.
// The recent-folder and device-choice tests keep apart by using different subfolders, cfg and
// cfg2.
class DialogsTest : public QObject {
    Q_OBJECT
    test::TempHome home_;

private slots:
    // The database error dialog: the message first, the engine's entries with their codes on the
    // details page one at a time, everything on the clipboard with "Copy".
    void databaseErrorDialogShowsCodesAndCopies() {
        // The first entry fills every field: 778 is 3 * 256 + 10, which is why the expected line
        // shows $0A and $03 beside it. The second has system code 0, and its line must leave the
        // "System code" part out.
        const std::vector<vmx::app::EngineErrorEntry> entries = {
            {778, 10, 3, 28, "disk I/O error (Velmorix.db)"},
            {5, 5, 0, 0, "database is locked"},
        };
        GuiPrompter prompter;
        // Proves that the handler ran; without it a dialog that never opened would pass unnoticed.
        bool seen = false;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<DatabaseErrorDialog*>(w);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->findChild<QLabel*>("lblMessage")->text(), QString("Cannot write the plant"));
            QVERIFY(!dialog->DetailsShown());
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnDetails"), Qt::LeftButton);
            QVERIFY(dialog->DetailsShown());
            auto* codes = dialog->findChild<QLabel*>("lblCodes");
            QCOMPARE(codes->text(), QString("SQLite error: Code-[778] [$0A] [$03] System code-[28]"));
            auto* next = dialog->findChild<QPushButton*>("btnNext");
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(codes->text(), QString("SQLite error: Code-[5] [$05] [$00]"));
            QCOMPARE(dialog->findChild<QLabel*>("lblEntryMessage")->text(), QString("database is locked"));
            // The second of two entries is the last one, so the button goes off instead of
            // wrapping round to the first.
            QVERIFY(!next->isEnabled());
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnCopy"), Qt::LeftButton);
            // The copy holds the message and both entries, though only the second is on the page
            // at this moment.
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QString("Cannot write the plant\n"
                             "SQLite error: Code-[778] [$0A] [$03] System code-[28] disk I/O error (Velmorix.db)\n"
                             "SQLite error: Code-[5] [$05] [$00] database is locked"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        });
        // Blocks until the handler above clicks btnOk, so the checks inside it run during this
        // call.
        prompter.ShowFailure(vmx::app::EngineError("Cannot write the plant", entries));
        QVERIFY(seen);
    }

    void collisionChoices_data() {
        // One row per choice; collisionChoices runs once for each, with the row's name in any
        // failure report.
        QTest::addColumn<CollisionChoice>("choice");
        QTest::newRow("Replace") << CollisionChoice::Replace;
        QTest::newRow("Replace all") << CollisionChoice::ReplaceAll;
        QTest::newRow("Create") << CollisionChoice::Create;
        QTest::newRow("Create all") << CollisionChoice::CreateAll;
        QTest::newRow("Skip") << CollisionChoice::Skip;
        QTest::newRow("Skip all") << CollisionChoice::SkipAll;
        QTest::newRow("Cancel") << CollisionChoice::Cancel;
    }
    void collisionChoices() {
        QFETCH(CollisionChoice, choice);
        GuiPrompter prompter;
        QString shownMessage;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<CollisionDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Choose action"));
            // An unnamed search returns the first label found, so the message has to stay the
            // first label in the dialog.
            shownMessage = dialog->findChild<QLabel*>()->text();
            QTest::mouseClick(dialog->ButtonFor(choice), Qt::LeftButton);
        });
        // The same choice must come back through the prompter after a real click on its button,
        // and the message must reach the label word for word.
        QCOMPARE(prompter.ChooseAction("In point P the measurement M is already exists."), choice);
        QCOMPARE(shownMessage, QString("In point P the measurement M is already exists."));
    }

    void closingTheCollisionDialogCancels() {
        // Closing the window and pressing Escape are separate ways out, and neither clicks a
        // button. Both must read as Cancel, not as a choice that would let the operation go on.
        WhenModal([](QWidget* w) { w->close(); });
        QCOMPARE(CollisionDialog::Ask("x"), CollisionChoice::Cancel);
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(CollisionDialog::Ask("x"), CollisionChoice::Cancel);
    }

    void askShowsOurCaptionsAndReturnsTheButton() {
        GuiPrompter prompter;
        QString title;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            // The button is looked up by the program's own caption, so this also checks that the
            // box doesn't show Qt's wording. With no such caption nothing would be clicked and the
            // box would stay open.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromStdString(vmx::app::ButtonCaption(Button::No))) b->click();
        });
        QCOMPARE(prompter.Ask({vmx::app::MessageKind::Confirmation,
                               "guiExitProgram",
                               "Exit the program?",
                               {Button::Yes, Button::No}}),
                 Button::No);
        QCOMPARE(title, QString::fromStdString(vmx::app::MessageKindCaption(vmx::app::MessageKind::Confirmation)));

        // Escape gives the most careful answer on offer.
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(prompter.Ask({vmx::app::MessageKind::Warning,
                               "q",
                               "Continue?",
                               {Button::Yes, Button::No, Button::Cancel}}),
                 Button::Cancel);
    }

    // Three answers come in the order the platform gives Yes, No and Cancel.
    void threeButtonsInThePlatformsOrder() {
        QDialogButtonBox platform(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        // The reference box has to be shown: before that its layout has not placed the buttons and
        // their positions mean nothing.
        platform.show();
        auto leftToRight = [](QList<QAbstractButton*> buttons) {
            // The order of buttons() is not the order on screen, so both boxes are compared by the
            // global x of each button.
            std::sort(buttons.begin(), buttons.end(),
                      [](QAbstractButton* a, QAbstractButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
            return buttons;
        };
        QStringList expected;
        for (QAbstractButton* b : leftToRight(platform.buttons())) {
            const QDialogButtonBox::StandardButton which = platform.standardButton(b);
            // Only three buttons were created, so whatever is neither Yes nor No is Cancel. The
            // platform gives the order, the program's captions give the text.
            const Button ours = which == QDialogButtonBox::Yes ? Button::Yes : which == QDialogButtonBox::No ? Button::No : Button::Cancel;
            expected << QString::fromStdString(vmx::app::ButtonCaption(ours));
        }
        GuiPrompter prompter;
        QStringList shown;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            for (QAbstractButton* b : leftToRight(box->buttons())) shown << b->text();
            // Only the order matters here, so the box is dismissed and the answer from Ask is
            // ignored.
            box->reject();
        });
        prompter.Ask({vmx::app::MessageKind::Confirmation, "q", "Save?", {Button::Yes, Button::No, Button::Cancel}});
        QCOMPARE(shown, expected);
    }

    // The name dialog limits what can be typed while typing, and is wide enough for its prompt.
    void nameDialogLimitsTheTyping() {
        GuiPrompter prompter;
        QVERIFY(prompter.AsksAPerson());
        int width = 0, titleWidth = 0;
        WhenModal([&](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            // Selecting the old name first makes the typed text replace it instead of being added
            // to it.
            edit->selectAll();
            TypeText(edit, QStringLiteral("Route Б-12 of the long line"));
            width = w->width();
            titleWidth = w->fontMetrics().horizontalAdvance(w->windowTitle());
            qobject_cast<QDialog*>(w)->accept();
        });
        const auto typed = prompter.InputName("Enter the name of the of the first level", "Name:", "old", 14, true);
        // The Cyrillic letter is refused and takes no place in the limit: "Route -12 of the long
        // line" is cut after 14 characters, which gives "Route -12 of t".
        QCOMPARE(QString::fromStdString(typed.value()), QStringLiteral("Route -12 of t"));
        QVERIFY(width > titleWidth);

        WhenModal([&](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            // Moves the cursor to the end and drops any selection, so the letter is appended to
            // the old name rather than replacing it.
            edit->end(false);
            TypeText(edit, QStringLiteral("Б"));
            qobject_cast<QDialog*>(w)->accept();
        });
        // A limit of 0 means no limit, since a fourth letter is accepted, and with the last
        // argument false letters outside ASCII pass. The result is UTF-8.
        QCOMPARE(prompter.InputName("Name", "Name:", "Цех", 0, false).value(), std::string("ЦехБ"));
    }

    void fileFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The description already names its pattern, so the pattern is not repeated; the pairs are
        // joined with Qt's ";;". In the next row the description lacks it, so it is added in
        // brackets with the semicolons turned into spaces.
        QTest::newRow("pairs") << "Archives (*.z)|*.z|All files (*.*)|*.*" << "Archives (*.z);;All files (*.*)";
        QTest::newRow("patterns added") << "Workbooks|*.xlsx;*.xls" << "Workbooks (*.xlsx *.xls)";
        QTest::newRow("empty") << "" << "";
    }
    void fileFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(QtFileFilter(filter.toStdString()), expected);
    }

    void tipOrder() {
        QVERIFY(TipCount() >= 10);
        // Tips count from 1. After the last comes 1, and a number beyond the count, such as 9 of
        // 5, also leads to 1. TipToShow likewise turns 0 and 6 of 5 into 1 but leaves 3 alone.
        QCOMPARE(NextTip(1, 5), 2);
        QCOMPARE(NextTip(5, 5), 1);
        QCOMPARE(NextTip(9, 5), 1);
        QCOMPARE(TipToShow(0, 5), 1);
        QCOMPARE(TipToShow(6, 5), 1);
        QCOMPARE(TipToShow(3, 5), 3);
        QVERIFY(!TipText(1).isEmpty());
        QVERIFY(TipText(TipCount() + 1).isEmpty());
    }

    void tipOfTheDayWritesItsKeys() {
        vmx::app::ProgramSettings settings;
        settings.ShowTipAtStartup = false;
        // No handler is queued because no dialog may open; the false result tells the caller that
        // nothing was shown.
        QVERIFY(!ShowTipOfTheDay(nullptr, settings, true));  // nothing at start-up when switched off

        settings.ShowTipAtStartup = true;
        // Starting on the last tip makes the saved number show the wrap back to 1.
        settings.CurrentTip = TipCount();
        QString shown;
        WhenModal([&](QWidget* w) {
            shown = w->findChild<QLabel*>("lblTip")->text();
            w->findChild<QCheckBox*>("cbShowAtStartup")->setChecked(false);
            qobject_cast<QDialog*>(w)->accept();
        });
        QVERIFY(ShowTipOfTheDay(nullptr, settings, false));
        QCOMPARE(shown, TipText(TipCount()));
        QCOMPARE(settings.CurrentTip, 1);  // after the last tip the first comes again
        QVERIFY(!settings.ShowTipAtStartup);
        const vmx::app::IniFile ini(vmx::app::Home::IniFile());
        // The defaults given here, 0 and true, differ from the expected values, so a key that was
        // never written fails the check.
        QCOMPARE(ini.ReadInt("Settings", "CurrentTip", 0), 1);
        QCOMPARE(ini.ReadBool("Settings", "ShowTipAtStartup", true), false);
    }

    // Closing the tips writes their two keys and nothing else: a hand-edited settings file keeps
    // its comments, order, spacing, line ends and keys this program does not know, byte for byte.
    void tipOfTheDayLeavesTheRestOfAHandEditedFileAlone() {
        // Each oddity is something a plain rewrite of the file would lose: the indent and spaces
        // round ComPort, the trailing space after Theirs, the unknown key, both comment styles and
        // the CRLF ends.
        const std::string before =
            "; my settings\r\n"
            "[Settings]\r\n"
            "  ComPort = 2\r\n"
            "CurrentTip=3\r\n"
            "ShowTipAtStartup=yes\r\n"
            "Theirs=kept as it is \r\n"
            "\r\n"
            "[Tabs]\r\n"
            "# remembered tabs\r\n"
            "Node4_4_1=Data\r\n";
        const std::filesystem::path file = vmx::app::Home::IniFile();
        // Binary mode keeps the CRLF ends as they are on every platform. The temporary stream
        // closes at the end of the statement, so the file is complete before Load reads it.
        std::ofstream(file, std::ios::binary) << before;
        vmx::app::ProgramSettings settings;
        settings.Load();
        QCOMPARE(settings.CurrentTip, 3);
        WhenModal([&](QWidget* w) {
            w->findChild<QCheckBox*>("cbShowAtStartup")->setChecked(false);
            qobject_cast<QDialog*>(w)->accept();
        });
        // Called as at start-up, so the true result also shows that "yes" was read as on.
        QVERIFY(ShowTipOfTheDay(nullptr, settings, true));
        std::string after;
        {
            std::ifstream in(file, std::ios::binary);
            after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string expected = before;
        // 12 and 20 are the lengths of the two searched texts, so only those bytes change. The
        // switch-off is stored as 0, not in the file's own yes/no style.
        expected.replace(expected.find("CurrentTip=3"), 12, "CurrentTip=" + std::to_string(NextTip(3, TipCount())));
        expected.replace(expected.find("ShowTipAtStartup=yes"), 20, "ShowTipAtStartup=0");
        QCOMPARE(QString::fromStdString(after), QString::fromStdString(expected));

        // Shown again with the box left as it was: the shown-at-start-up key is not rewritten.
        const std::string unchanged = after;
        // The previous round left this false. It must agree with the "true" put in the file below,
        // so that closing the dialog finds no change to store.
        settings.ShowTipAtStartup = true;
        WhenModal([&](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
        // The spelling "true" is the marker: the check below finds it with its line end only if
        // the key was left untouched.
        std::ofstream(file, std::ios::binary) << std::string(unchanged).replace(unchanged.find("ShowTipAtStartup=0"), 18, "ShowTipAtStartup=true");
        QVERIFY(ShowTipOfTheDay(nullptr, settings, false));
        std::ifstream in(file, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        QVERIFY2(after.find("ShowTipAtStartup=true\r\n") != std::string::npos, after.c_str());
    }

    void recentFoldersNewestFirstWithoutDoubles() {
        const QString file = QString::fromStdString((home_.Path() / "cfg" / "velmorix.ini").string());
        RecentDeviceFolders recent(file);
        QVERIFY(recent.Load().isEmpty());
        recent.Add("/data/a");
        recent.Add("/data/b");
        // The trailing slash is cleaned off first, so this matches the existing /data/a and moves
        // it to the front instead of adding a third entry.
        recent.Add("/data/a/");
        QCOMPARE(recent.Load(), QStringList({"/data/a", "/data/b"}));  // kept in its clean form
        // With the two above this makes 17 different folders, more than the list keeps; it stops
        // at kMax with the newest, /f14, in front.
        for (int i = 0; i < 15; ++i) recent.Add(QString("/f%1").arg(i));
        QCOMPARE(recent.Load().size(), qsizetype(RecentDeviceFolders::kMax));
        QCOMPARE(recent.Load().front(), QString("/f14"));
    }

    void deviceChoice() {
        const QString file = QString::fromStdString((home_.Path() / "cfg2" / "velmorix.ini").string());
        // With no devices to offer there is nothing to ask: kind -1 is the "no choice" answer, and
        // no dialog needs closing here.
        QCOMPARE(DeviceChoiceDialog::Choose({}, true, nullptr, RecentDeviceFolders(file)).kind, -1);

        // Rows come in kind order; a single row is preselected with the automatic choice.
        DeviceChoiceDialog two({{12, "Folder"}, {1, "T58K"}}, true, RecentDeviceFolders(file));
        QCOMPARE(two.List()->count(), 2);
        QCOMPARE(two.List()->item(0)->text(), QString("T58K"));
        QVERIFY(!two.List()->currentItem());
        // OK without a row says why nothing happens.
        QString told;
        // `two` itself is never shown, so the modal widget met here is the message box that the OK
        // click opens.
        WhenModal([&told](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                told = box->text();
                box->accept();
            }
        });
        two.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(told, QString("Choose a device in the list, then press OK."));
        // Answers for the folder row directly, without a file dialog. The folder goes into the
        // result and into the recent list, which is read back through a new object and so from the
        // file.
        two.AcceptFolder("/media/card");
        QCOMPARE(two.Result().kind, 12);
        QCOMPARE(two.Result().folder, QString("/media/card"));
        QCOMPARE(RecentDeviceFolders(file).Load().front(), QString("/media/card"));

        DeviceChoiceDialog one({{3, "407B"}}, true, RecentDeviceFolders(file));
        QCOMPARE(one.List()->currentRow(), 0);
        // The only row is already current, so Return in the list is enough to accept it.
        WhenModal([](QWidget* w) { QTest::keyClick(w->findChild<QListWidget*>(), Qt::Key_Return); });
        one.exec();
        QCOMPARE(one.Result().kind, 3);

        // The folder row gives no answer without a folder.
        DeviceChoiceDialog folder({{12, "Folder"}}, true, RecentDeviceFolders(file));
        WhenModal([](QWidget* w) {
            QVERIFY(qobject_cast<DeviceChoiceDialog*>(w)->FolderMenu());
            qobject_cast<QDialog*>(w)->reject();
        });
        folder.exec();
        // The folder row is the only device, yet leaving without a folder must give -1 and not
        // kind 12.
        QCOMPARE(folder.Result().kind, -1);
    }

    void informationPages() {
        DeviceInfoContent info;
        info.families = DefaultDeviceFamilies();
        info.selection = {2, 5, 7};
        // The summary page follows the family pages, so its index equals the number of families.
        QCOMPARE(ActiveInfoPage(info), int(info.families.size()));  // nothing found: the summary
        info.families[0].detected = true;                           // T58K
        info.families[0].serialNumber = "№ 000012345";
        info.families[4].detected = true;                           // M356(A) found as kind 5
        info.families[4].foundKind = 5;
        // Family 0 is detected too and comes earlier, yet page 4 is expected; its found kind 5 is
        // among the selected kinds.
        QCOMPARE(ActiveInfoPage(info), 4);

        DeviceInfoDialog dialog(info);
        QCOMPARE(dialog.Pages()->count(), int(info.families.size()) + 1);
        QCOMPARE(dialog.Pages()->currentIndex(), 4);
        // The dialog is never shown, so isVisible() would be false for every label. isHidden()
        // reports only whether the label itself was hidden.
        auto notDetected = [&](int page) { return dialog.Pages()->widget(page)->findChild<QLabel*>("pnlNotDetected"); };
        QVERIFY(notDetected(0)->isHidden());
        QVERIFY(!notDetected(1)->isHidden());
        QCOMPARE(notDetected(1)->text(), QString("QTL-520 not detected"));
        QCOMPARE(notDetected(7)->text(), QString("Kalvex Not Detected"));
        bool volumeShown = false;
        for (QLabel* l : dialog.Pages()->widget(8)->findChildren<QLabel*>()) volumeShown |= l->text() == "896 bytes";
        QVERIFY(volumeShown);
    }

    void aboutLines() {
        // The leading space is part of the expected line.
        QCOMPARE(ProcessorLine(4, "x86_64"), QString(" 4 x86_64"));
        const AboutInfo info = CollectAboutInfo();
        QVERIFY(!info.version.isEmpty());
        QVERIFY(info.buildYear >= 2024);
        QVERIFY(info.processorCount >= 1);
        AboutDialog dialog(info);
        QVERIFY(dialog.findChild<QLabel*>("lblAbout")->text().contains(info.version));
    }
};

// Runs the slots in the order they are declared, on one DialogsTest object and with a
// QApplication, which widgets need. Functions ending in _data only supply rows and are not run as
// tests.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
