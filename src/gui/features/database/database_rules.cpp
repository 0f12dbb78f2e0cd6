/*
 * Turns the program's state and the transfer window's check marks into enabled flags, without
 * touching a widget, so that each result depends on the argument alone.
 */
#include "features/database/database_rules.h"

namespace vmx::gui {

DatabaseCommandStates ComputeDatabaseCommands(const EnablingState& s) {
    DatabaseCommandStates d;
    const bool plant = s.tree == CurrentTree::Main || s.tree == CurrentTree::Additional;
    d.pack = plant && s.databaseUsable && !s.readOnly && !s.busy;
    d.backupManager = !s.busy;
    d.transfer = !s.busy;
    d.testCure = !s.busy;
    return d;
}

TransferBoxStates ComputeTransferBoxes(const TransferChecks& c) {
    // Filled in field order: levels, rename, maskLinks, maskRename. With all four checks on, only
    // maskLinks comes out enabled.
    return {!c.allData, !c.replace, c.masksUsed, !c.maskReplace};
}

}  // namespace vmx::gui
