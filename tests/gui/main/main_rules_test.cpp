// The main window's rules that need no window: command enabling, panel arrangement, recent folders.
#include <QtTest>
#include <functional>

#include "main/command_enabling.h"
#include "main/gui_settings.h"
#include "main/panel_arrangement.h"

using namespace vmx::gui;

namespace {

// Checks the main window's rules as plain functions: which commands a state enables, how a length
// is shared among three panels, and how the list of recent folders is kept. Selected builds the
// usual starting state, a node of the given level in a usable database, and the table rows change
// single flags on it. Each row's state goes through ComputeCommandStates and the result to the
// row's predicate. The panel sizes come from a data table that Qt feeds to the test row by row,
// while the folder test passes one list from step to step.
EnablingState Selected(int level, CurrentTree tree = CurrentTree::Main) {
    EnablingState s;
    s.tree = tree;
    // Set here so that rows about other rules are not affected by the database; the row for an
    // unusable database turns it off again.
    s.databaseUsable = true;
    s.hasSelection = true;
    s.selectionLevel = level;
    return s;
}

// The state is a function rather than a value, so a row can adjust several flags in place; it is
// called when the loop reaches the row. A predicate looks only at the commands it names.
struct Case {
    const char* name;
    std::function<EnablingState()> state;
    std::function<bool(const CommandStates&)> holds;
};

}  // namespace

class MainRulesTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsTheTable() {
        const Case cases[] = {
            {"no selection: only tree-wide commands", [] { return EnablingState{}; },
             [](const CommandStates& c) {
                 // Filter, refresh, removing deleted nodes and print do not depend on a selection,
                 // so a default state must leave them on.
                 return !c.add && !c.remove && !c.rename && !c.copy && !c.cut && !c.selectToggle && !c.unselectAll &&
                        !c.exportData && !c.expand && !c.collapse && c.filter && c.refreshData && c.removeDeleted &&
                        c.print;
             }},
            {"point: templates may be added", [] { return Selected(3); },
             [](const CommandStates& c) {
                 return c.add && c.addTemplate && c.addTemplateVisible && c.rename && c.remove && c.copy && c.cut &&
                        c.selectToggle && c.selectLevels;
             }},
            {"workshop: no template command", [] { return Selected(1); },
             [](const CommandStates& c) { return !c.addTemplate && !c.addTemplateVisible && c.selectLevels; }},
            {"measurement: renamed only as a template", [] { return Selected(4); },
             [](const CommandStates& c) { return !c.rename && c.remove; }},
            {"template measurement", [] {
                 auto s = Selected(4);
                 s.selectionIsTemplate = true;
                 return s;
             },
             [](const CommandStates& c) { return c.rename; }},
            {"placeholder: no copy or cut", [] {
                 auto s = Selected(1);
                 s.selectionPlaceholder = true;
                 return s;
             },
             [](const CommandStates& c) { return !c.copy && !c.cut && c.add; }},
            {"read-only database: nothing that writes", [] {
                 auto s = Selected(3);
                 // The flags below meet the other conditions for paste, restore, the picture
                 // commands and placing data. That leaves readOnly as the reason these commands
                 // are off; without the flags the row would pass even if the read-only rule were
                 // lost.
                 s.readOnly = true;
                 s.showDeleted = true;
                 s.pasteAllowed = true;
                 s.nodeShown = true;
                 s.shownHasPicture = true;
                 s.dataRead = true;
                 return s;
             },
             [](const CommandStates& c) {
                 return !c.add && !c.addTemplate && !c.rename && !c.remove && !c.cut && c.copy && !c.paste &&
                        !c.restore && c.restoreVisible && !c.insertPicture && !c.pictureCommands && !c.placeData;
             }},
            {"device memory: no filter, placing, backup or checking", [] {
                 auto s = Selected(2, CurrentTree::DeviceMemory);
                 // Data counts as read, so placeData being off comes from the device memory tree.
                 // The next row sets the same flag in the additional tree and expects placeData
                 // on.
                 s.dataRead = true;
                 return s;
             },
             [](const CommandStates& c) {
                 // Print, export and add stay on: the tree limits what concerns the plant
                 // database, not the use of its own nodes.
                 return !c.filter && !c.placeData && !c.backupRestore && !c.selectToggle && !c.selectLevels &&
                        !c.refreshData && !c.removeDeleted && !c.printFrequencies && c.print && c.exportData && c.add;
             }},
            {"additional tree with data read", [] {
                 auto s = Selected(2, CurrentTree::Additional);
                 s.dataRead = true;
                 return s;
             },
             [](const CommandStates& c) { return c.placeData && c.backupRestore && c.filter && c.selectToggle; }},
            {"restore shows only with ShowDeleted", [] { return Selected(2); },
             [](const CommandStates& c) { return !c.restoreVisible && !c.restore; }},
            {"collapsed node with children", [] {
                 auto s = Selected(2);
                 s.selectionHasChildren = true;
                 return s;
             },
             [](const CommandStates& c) { return c.expand && !c.collapse; }},
            {"expanded node with children", [] {
                 auto s = Selected(2);
                 // An expanded flag without children would not describe a node that can be
                 // collapsed, so both are set.
                 s.selectionHasChildren = true;
                 s.selectionExpanded = true;
                 return s;
             },
             [](const CommandStates& c) { return !c.expand && c.collapse; }},
            {"checked nodes allow unselect all", [] {
                 EnablingState s;
                 s.hasChecked = true;
                 return s;
             },
             [](const CommandStates& c) { return c.unselectAll; }},
            {"paste needs a fitting remembered node", [] {
                 auto s = Selected(2);
                 s.pasteAllowed = true;
                 return s;
             },
             [](const CommandStates& c) { return c.paste; }},
            {"frequencies report: FFT measurement shown", [] {
                 auto s = Selected(4);
                 // The next row has the same level without this flag and expects the report to be
                 // off, so at this level the flag decides, not the selection alone.
                 s.shownIsFftSpectrum = true;
                 return s;
             },
             [](const CommandStates& c) { return c.printFrequencies; }},
            {"frequencies report: other measurement", [] { return Selected(4); },
             [](const CommandStates& c) { return !c.printFrequencies; }},
            {"unusable database: no backup", [] {
                 auto s = Selected(0);
                 // Only the backup command is expected to go off with the database; the
                 // frequencies report stays on for this level 0 node.
                 s.databaseUsable = false;
                 return s;
             },
             [](const CommandStates& c) { return !c.backupRestore && c.printFrequencies; }},
            {"pictures and tabs follow the shown node", [] {
                 auto s = Selected(3);
                 s.nodeShown = true;
                 s.shownHasPicture = true;
                 // Only the spectrum tab is marked visible, so showSpectrum must be on while
                 // showData stays off.
                 s.spectrumTabVisible = true;
                 return s;
             },
             [](const CommandStates& c) { return c.insertPicture && c.pictureCommands && c.showSpectrum && !c.showData; }},
        };
        // A failing row ends the slot through QVERIFY2, with the row's name as the message; the
        // rows after it are not run.
        for (const Case& k : cases) QVERIFY2(k.holds(ComputeCommandStates(k.state())), k.name);
    }

    // Qt pairs this slot with the test of the same name without "_data" and runs that test once
    // per row. In each row the three sizes add up to the extent.
    void arrangementSharesTheLength_data() {
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("additional");
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("additionalSize");
        QTest::addColumn<int>("deviceSize");
        // A panel that is not shown keeps 5, so the main one gets 300 - 5 - 5 = 290.
        QTest::newRow("main only") << 300 << false << false << 290 << 5 << 5;
        // The additional panel gets half of the length, 150, and the main one what remains after
        // the hidden panel's 5: 300 - 150 - 5 = 145.
        QTest::newRow("main and additional") << 300 << true << false << 145 << 150 << 5;
        QTest::newRow("main and device") << 300 << false << true << 145 << 5 << 150;
        QTest::newRow("all three") << 300 << true << true << 100 << 100 << 100;
        // 301 does not divide by three: the other two get 100 each and the main panel takes the
        // odd one, 101.
        QTest::newRow("all three, uneven") << 301 << true << true << 101 << 100 << 100;
    }
    void arrangementSharesTheLength() {
        // QFETCH finds a column by the variable's name, and its type must match the one given to
        // addColumn, so a column is renamed or retyped in both slots together.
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
        // A name of blanks only is not a folder: the list comes back unchanged.
        QCOMPARE(AddRecentFolder(l, QStringLiteral("  ")), l);
        // The limit of 2 drops from the front, where the oldest stands: /b, /a and the new /c
        // become /a, /c.
        l = AddRecentFolder(l, QStringLiteral("/c"), 2);
        QCOMPARE(l, (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    }
};

// Runs on a core application without a GUI, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(MainRulesTest)
#include "main_rules_test.moc"
