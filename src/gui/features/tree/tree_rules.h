#pragma once
// Which tree commands can run now, as a plain function of the workbench's state.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct TreeCommandStates {
    bool add = false;
    bool addTemplate = false;
    bool addTemplateVisible = false;
    bool rename = false;
    bool remove = false;              // "Delete"
    bool restore = false;
    bool restoreVisible = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool selectToggle = false;        // "Select/Unselect"
    bool selectLevels = false;
    bool unselectAll = false;
    bool expand = false;
    bool collapse = false;
    bool refreshData = false;
    bool removeDeleted = false;
    bool open = false;                // "Open" and "Properties"
    bool operator==(const TreeCommandStates&) const = default;
};

TreeCommandStates ComputeTreeCommands(const EnablingState& s);

}  // namespace vmx::gui
