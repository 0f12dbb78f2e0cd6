// The instrument commands' enabling table, without a window.
#include <QtTest>

#include "base/plant_levels.h"
#include "features/device/device_rules.h"
#include "gui/enabling_states.h"

using namespace vmx;
using namespace vmx::gui;
using vmx::test::Selected;
using vmx::test::With;
using Case = vmx::test::RuleCase<DeviceCommandStates>;

class DeviceRulesTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsTheTable() {
        const Case cases[] = {
            {"nothing read: reading only", Selected(kLevelPlant),
             [](const DeviceCommandStates& c) { return c.read && !c.placeData && !c.saveBuffer; }},
            {"read-only database: no placing", With(Selected(kLevelPoint), [](auto& s) {
                 s.readOnly = true;
                 s.dataRead = true;
             }),
             [](const DeviceCommandStates& c) { return !c.placeData && c.read; }},
            {"device memory: no placing", With(Selected(kLevelRoute, CurrentTree::DeviceMemory), [](auto& s) {
                 s.dataRead = true;
             }),
             [](const DeviceCommandStates& c) { return !c.placeData; }},
            {"additional tree with data read", With(Selected(kLevelRoute, CurrentTree::Additional), [](auto& s) {
                 s.dataRead = true;
             }),
             [](const DeviceCommandStates& c) { return c.placeData && !c.saveBuffer; }},
            {"a memory image can be saved", With(Selected(kLevelRoute), [](auto& s) {
                 s.dataRead = true;
                 s.imageRead = true;
             }),
             [](const DeviceCommandStates& c) { return c.placeData && c.saveBuffer; }},
            {"writing: a selection of the main or additional tree", Selected(kLevelRoute, CurrentTree::Additional),
             [](const DeviceCommandStates& c) { return c.writeData; }},
            {"writing: marked nodes without a selection", With(Selected(kLevelRoute), [](auto& s) {
                 s.hasSelection = false;
                 s.hasChecked = true;
             }),
             [](const DeviceCommandStates& c) { return c.writeData; }},
            {"writing: not from the device memory", Selected(kLevelRoute, CurrentTree::DeviceMemory),
             [](const DeviceCommandStates& c) { return !c.writeData; }},
            {"writing: nothing selected or marked", With(Selected(kLevelRoute), [](auto& s) { s.hasSelection = false; }),
             [](const DeviceCommandStates& c) { return !c.writeData; }},
            {"while a command runs: nothing", With(Selected(kLevelRoute), [](auto& s) {
                 s.dataRead = true;
                 s.imageRead = true;
                 s.busy = true;
             }),
             [](const DeviceCommandStates& c) { return c == DeviceCommandStates{}; }},
        };
        for (const Case& k : cases) QVERIFY2(k.holds(ComputeDeviceCommands(k.state)), k.name);
    }
};

QTEST_GUILESS_MAIN(DeviceRulesTest)
#include "device_rules_test.moc"
