/*
 * Reduces the shell's state flags to the export command's single enabled flag.
 */
#include "features/export/export_rules.h"

namespace vmx::gui {

ExportCommandStates ComputeExportCommands(const EnablingState& s) {
    return {(s.hasChecked || (s.hasSelection && !s.selectionPlaceholder)) && !s.busy};
}

}  // namespace vmx::gui
