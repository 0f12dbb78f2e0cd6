/*
 * Turns a snapshot of the workbench's state into one flag per tree command, reading nothing else
 * and changing nothing. Later flags build on earlier ones, so the order of the assignments
 * matters.
 */
#include "features/tree/tree_rules.h"

#include "base/plant_levels.h"

namespace vmx::gui {

TreeCommandStates ComputeTreeCommands(const EnablingState& s) {
    TreeCommandStates c;
    const bool writable = !s.readOnly;
    const bool mainOrAdditional = s.tree == CurrentTree::Main || s.tree == CurrentTree::Additional;
    const bool selection = s.hasSelection;

    c.add = selection && writable;
    c.addTemplate = selection && s.selectionLevel == kLevelPoint && writable;
    c.addTemplateVisible = c.addTemplate;
    c.remove = selection && writable;
    // Only templates among the measurements carry a name the user chose.
    c.rename = c.remove && (s.selectionLevel < kLevelMeasurement || s.selectionIsTemplate) && writable;
    // The command is visible whenever deleted nodes are shown, but enabled only in a writable
    // context; on a read-only one it stays in the menu, greyed.
    c.restoreVisible = s.showDeleted;
    c.restore = s.showDeleted && writable;
    c.copy = selection && !s.selectionPlaceholder;
    c.cut = c.copy && writable;
    // The selection is not tested here; pasteAllowed already takes it into account.
    c.paste = s.pasteAllowed && writable;
    c.selectToggle = mainOrAdditional && selection;
    c.selectLevels = mainOrAdditional && (c.selectToggle || (selection && s.selectionLevel == kLevelWorkshop));
    c.unselectAll = s.hasChecked;
    c.expand = selection && s.selectionHasChildren && !s.selectionExpanded;
    c.collapse = selection && s.selectionHasChildren && s.selectionExpanded;
    c.refreshData = mainOrAdditional;
    c.removeDeleted = mainOrAdditional;
    c.open = selection;
    return c;
}

}  // namespace vmx::gui
