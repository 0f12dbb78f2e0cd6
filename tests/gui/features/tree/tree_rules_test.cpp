// The tree commands' enabling table, without a window.
#include <QtTest>

#include "base/plant_levels.h"
#include "features/tree/tree_rules.h"
#include "gui/enabling_states.h"

using namespace vmx;
using namespace vmx::gui;
using vmx::test::Selected;
using vmx::test::With;
using Case = vmx::test::RuleCase<TreeCommandStates>;

// Checks which tree commands are enabled for a given selection, tree and database state. A row
// pairs an EnablingState, built by Selected and adjusted by With, with a predicate over the
// TreeCommandStates that ComputeTreeCommands returns for it. The rows share no state, so their
// order does not matter. A predicate tests just the fields it names; a command missing from it may
// be on or off without failing the row.
class TreeRulesTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsTheTable() {
        const Case cases[] = {
            {"no selection: only tree-wide commands", EnablingState{},
             [](const TreeCommandStates& c) {
                 // With a default state the two commands that work on the whole tree stay on,
                 // while those that need a node, a checked mark or children stay off.
                 return !c.add && !c.remove && !c.rename && !c.copy && !c.cut && !c.selectToggle && !c.unselectAll &&
                        !c.expand && !c.collapse && !c.open && c.refreshData && c.removeDeleted;
             }},
            {"point: templates may be added", Selected(kLevelPoint),
             [](const TreeCommandStates& c) {
                 return c.add && c.addTemplate && c.addTemplateVisible && c.rename && c.remove && c.copy && c.cut &&
                        c.selectToggle && c.selectLevels && c.open;
             }},
            {"workshop: no template command", Selected(kLevelWorkshop),
             [](const TreeCommandStates& c) { return !c.addTemplate && !c.addTemplateVisible && c.selectLevels; }},
            {"measurement: renamed only as a template", Selected(kLevelMeasurement),
             [](const TreeCommandStates& c) { return !c.rename && c.remove; }},
            {"template measurement", With(Selected(kLevelMeasurement), [](auto& s) { s.selectionIsTemplate = true; }),
             [](const TreeCommandStates& c) { return c.rename; }},
            {"placeholder: no copy or cut", With(Selected(kLevelWorkshop), [](auto& s) { s.selectionPlaceholder = true; }),
             [](const TreeCommandStates& c) { return !c.copy && !c.cut && c.add; }},
            {"read-only database: nothing that writes", With(Selected(kLevelPoint), [](auto& s) {
                 // Deleted nodes are shown and pasting is allowed on purpose: without these flags
                 // restore and paste would be off anyway, and the row would prove nothing about
                 // readOnly.
                 s.readOnly = true;
                 s.showDeleted = true;
                 s.pasteAllowed = true;
             }),
             [](const TreeCommandStates& c) {
                 // Copy stays on because it only reads, and restore remains visible although it is
                 // disabled.
                 return !c.add && !c.addTemplate && !c.rename && !c.remove && !c.cut && c.copy && !c.paste &&
                        !c.restore && c.restoreVisible;
             }},
            {"device memory: no checking, refreshing or removing", Selected(kLevelRoute, CurrentTree::DeviceMemory),
             [](const TreeCommandStates& c) {
                 // Add is still expected here, so the device memory tree is restricted but not
                 // read-only.
                 return !c.selectToggle && !c.selectLevels && !c.refreshData && !c.removeDeleted && c.add;
             }},
            {"additional tree", Selected(kLevelRoute, CurrentTree::Additional),
             [](const TreeCommandStates& c) { return c.selectToggle; }},
            {"restore shows only with ShowDeleted", Selected(kLevelRoute),
             [](const TreeCommandStates& c) { return !c.restoreVisible && !c.restore; }},
            {"collapsed node with children", With(Selected(kLevelRoute), [](auto& s) { s.selectionHasChildren = true; }),
             [](const TreeCommandStates& c) { return c.expand && !c.collapse; }},
            {"expanded node with children", With(Selected(kLevelRoute), [](auto& s) {
                 // Both flags are set because collapse needs children as well as an expanded node;
                 // the row above, with children alone, gives expand instead.
                 s.selectionHasChildren = true;
                 s.selectionExpanded = true;
             }),
             [](const TreeCommandStates& c) { return !c.expand && c.collapse; }},
            {"checked nodes allow unselect all", With(EnablingState{}, [](auto& s) { s.hasChecked = true; }),
             [](const TreeCommandStates& c) { return c.unselectAll; }},
            {"paste needs a fitting remembered node", With(Selected(kLevelRoute), [](auto& s) { s.pasteAllowed = true; }),
             [](const TreeCommandStates& c) { return c.paste; }},
        };
        // QVERIFY2 returns from the slot at the first row that fails, so later rows are not run;
        // the row's name is the message that tells which one it was.
        for (const Case& k : cases) QVERIFY2(k.holds(ComputeTreeCommands(k.state)), k.name);
    }
};

QTEST_GUILESS_MAIN(TreeRulesTest)
#include "tree_rules_test.moc"
