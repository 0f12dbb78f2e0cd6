// The shell's rules that need no window: the enabling of commands whose feature is still to
// come, panel arrangement, recent folders.
#include <QtTest>

#include <QTemporaryDir>

#include "app/home.h"
#include "base/plant_levels.h"
#include "gui/enabling_states.h"
#include "shell/command_enabling.h"
#include "shell/gui_settings.h"
#include "startup/application.h"
#include "shell/panel_arrangement.h"

using namespace vmx;
using namespace vmx::gui;
using vmx::test::Selected;
using vmx::test::With;
using Case = vmx::test::RuleCase<CommandStates>;

// Runs the shell's rules as plain function calls. Enabling cases go through ComputeCommandStates
// and a predicate, panel sizes come from data rows, and the recent folder list is passed from call
// to call as a value. The home test works on process-wide state instead: Home::Init switches the
// home, and a GuiSettings built afterwards reads and writes there, so the order of Init and
// construction matters.
class ShellRulesTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsTheTable() {
        // A case is a name, a state and a predicate. The predicate tests just the commands it
        // names, so a change to another command's rule passes unnoticed here.
        const Case cases[] = {
            {"no selection: only tree-wide commands", EnablingState{},
             [](const CommandStates& c) { return !c.exportData && c.filter && c.print; }},
            {"read-only database: no pictures", With(Selected(kLevelPoint), [](auto& s) {
                 // The shown node has a picture, so the read-only flag is what holds the picture
                 // commands back; the last case has the same node without the flag and expects
                 // both enabled.
                 s.readOnly = true;
                 s.nodeShown = true;
                 s.shownHasPicture = true;
             }),
             [](const CommandStates& c) { return !c.insertPicture && !c.pictureCommands; }},
            {"device memory: no filter or backup", Selected(kLevelRoute, CurrentTree::DeviceMemory),
             [](const CommandStates& c) {
                 // The next case selects the same level in the additional tree and gets filter and
                 // backup, so the tree decides here, not the level.
                 return !c.filter && !c.backupRestore && !c.printFrequencies && c.print && c.exportData;
             }},
            {"additional tree", Selected(kLevelRoute, CurrentTree::Additional),
             [](const CommandStates& c) { return c.backupRestore && c.filter; }},
            {"frequencies report: FFT measurement shown",
             With(Selected(kLevelMeasurement), [](auto& s) { s.shownIsFftSpectrum = true; }),
             [](const CommandStates& c) { return c.printFrequencies; }},
            {"frequencies report: other measurement", Selected(kLevelMeasurement),
             [](const CommandStates& c) { return !c.printFrequencies; }},
            {"unusable database: no backup", With(Selected(kLevelPlant), [](auto& s) { s.databaseUsable = false; }),
             [](const CommandStates& c) { return !c.backupRestore && c.printFrequencies; }},
            {"pictures and tabs follow the shown node", With(Selected(kLevelPoint), [](auto& s) {
                 s.nodeShown = true;
                 s.shownHasPicture = true;
                 s.spectrumTabVisible = true;
             }),
             [](const CommandStates& c) { return c.insertPicture && c.pictureCommands && c.showSpectrum && !c.showData; }},
        };
        // QVERIFY2 leaves the slot at the first failing case, so the later ones are not tried; the
        // name tells which one it was.
        for (const Case& k : cases) QVERIFY2(k.holds(ComputeCommandStates(k.state)), k.name);
    }

    void arrangementSharesTheLength_data() {
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("additional");
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("additionalSize");
        QTest::addColumn<int>("deviceSize");
        // In each row the three sizes add up to the extent. A hidden panel still keeps 5, so the
        // main panel gets 300 - 5 - 5 = 290.
        QTest::newRow("main only") << 300 << false << false << 290 << 5 << 5;
        // The shown panel gets half, 300 / 2 = 150, and the 5 of the hidden one comes out of the
        // main panel's half: 150 - 5 = 145.
        QTest::newRow("main and additional") << 300 << true << false << 145 << 150 << 5;
        QTest::newRow("main and device") << 300 << false << true << 145 << 5 << 150;
        QTest::newRow("all three") << 300 << true << true << 100 << 100 << 100;
        // 301 / 3 is 100 with 1 left over, and the main panel takes the remainder.
        QTest::newRow("all three, uneven") << 301 << true << true << 101 << 100 << 100;
    }
    void arrangementSharesTheLength() {
        QFETCH(int, extent);
        QFETCH(bool, additional);
        QFETCH(bool, device);
        QFETCH(int, main);
        QFETCH(int, additionalSize);
        QFETCH(int, deviceSize);
        const PanelSizes s = ArrangePanels(extent, additional, device);
        QCOMPARE(s.main, main);
        QCOMPARE(s.additional, additionalSize);
        QCOMPARE(s.deviceMemory, deviceSize);
    }

    void recentFoldersKeepTheNewestAtTheEnd() {
        QStringList l = AddRecentFolder({}, QStringLiteral("/a"));
        l = AddRecentFolder(l, QStringLiteral("/b"));
        l = AddRecentFolder(l, QStringLiteral("/a"));  // chosen again: moves to the end, once
        QCOMPARE(l, (QStringList{QStringLiteral("/b"), QStringLiteral("/a")}));
        // A folder name of blanks only is not added and the list comes back as it was.
        QCOMPARE(AddRecentFolder(l, QStringLiteral("  ")), l);
        // With a limit of 2, adding to /b, /a would make three entries; the oldest, /b at the
        // front, is dropped.
        l = AddRecentFolder(l, QStringLiteral("/c"), 2);
        QCOMPARE(l, (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    }

    // A given home keeps the layout and the recent folders inside it: a second home never lists
    // the first one's databases, and the user's own configuration is left alone.
    void givenHomeKeepsTheLayoutInside() {
        QTemporaryDir first, second;
        app::Home::Init(first.path().toStdString());
        QVERIFY(app::Home::Given());
        {
            // This object is gone before the file is looked for, so the values read back further
            // down come from the file and not from memory.
            GuiSettings s;
            s.AddRecent(QStringLiteral("/plant/first"));
            s.SetPathPanelWidth(321);
        }
        QVERIFY(QFile::exists(first.filePath(kLayoutFile)));
        app::Home::Init(second.path().toStdString());
        {
            GuiSettings s;
            QVERIFY(s.RecentFolders().isEmpty());
            // The argument is the default: the second home has no stored width, so 7 comes back.
            // The first home later answers 321 to the same call.
            QCOMPARE(s.PathPanelWidth(7), 7);
        }
        app::Home::Init(first.path().toStdString());
        QCOMPARE(GuiSettings().RecentFolders(), QStringList{QStringLiteral("/plant/first")});
        QCOMPARE(GuiSettings().PathPanelWidth(7), 321);

        // The program takes the home from its command line as the command-line program does.
        const QString program = QStringLiteral("velmorix");
        // The list starts with the program name, as argv does. The value may be the next element
        // or follow an equals sign, and a space inside an element stays part of the path.
        QCOMPARE(HomeArgument({program, QStringLiteral("--home"), QStringLiteral("/a b")}), std::filesystem::path("/a b"));
        QCOMPARE(HomeArgument({program, QStringLiteral("--home=/c")}), std::filesystem::path("/c"));
        // The option without a value gives the same empty path as no option at all.
        QVERIFY(HomeArgument({program, QStringLiteral("--home")}).empty());
        QVERIFY(HomeArgument({program}).empty());
    }
};

QTEST_GUILESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
