// The shell's rules that need no window: the enabling of commands whose feature is still to
// come, panel arrangement, recent folders.
#include <QtTest>

#include "base/plant_levels.h"
#include "gui/enabling_states.h"
#include "shell/command_enabling.h"
#include "shell/gui_settings.h"
#include "shell/panel_arrangement.h"

using namespace vmx;
using namespace vmx::gui;
using vmx::test::Selected;
using vmx::test::With;
using Case = vmx::test::RuleCase<CommandStates>;

class ShellRulesTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsTheTable() {
        const Case cases[] = {
            {"no selection: only tree-wide commands", EnablingState{},
             [](const CommandStates& c) { return !c.exportData && c.filter && c.print; }},
            {"read-only database: no pictures", With(Selected(kLevelPoint), [](auto& s) {
                 s.readOnly = true;
                 s.nodeShown = true;
                 s.shownHasPicture = true;
             }),
             [](const CommandStates& c) { return !c.insertPicture && !c.pictureCommands; }},
            {"device memory: no filter or backup", Selected(kLevelRoute, CurrentTree::DeviceMemory),
             [](const CommandStates& c) {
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
        for (const Case& k : cases) QVERIFY2(k.holds(ComputeCommandStates(k.state)), k.name);
    }

    void arrangementSharesTheLength_data() {
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("additional");
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("additionalSize");
        QTest::addColumn<int>("deviceSize");
        QTest::newRow("main only") << 300 << false << false << 290 << 5 << 5;
        QTest::newRow("main and additional") << 300 << true << false << 145 << 150 << 5;
        QTest::newRow("main and device") << 300 << false << true << 145 << 5 << 150;
        QTest::newRow("all three") << 300 << true << true << 100 << 100 << 100;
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
        QCOMPARE(AddRecentFolder(l, QStringLiteral("  ")), l);
        l = AddRecentFolder(l, QStringLiteral("/c"), 2);
        QCOMPARE(l, (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    }
};

QTEST_GUILESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
