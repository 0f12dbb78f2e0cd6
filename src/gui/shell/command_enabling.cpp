/*
 * Derives the enabling of the listed commands from one EnablingState, without side effects, so
 * equal states give equal results.
 */
#include "shell/command_enabling.h"

#include "base/plant_levels.h"

namespace vmx::gui {

CommandStates ComputeCommandStates(const EnablingState& s) {
    CommandStates c;
    const bool writable = !s.readOnly;
    const bool mainOrAdditional = s.tree == CurrentTree::Main || s.tree == CurrentTree::Additional;
    const bool selection = s.hasSelection;

    c.filter = s.tree != CurrentTree::DeviceMemory;
    c.backupRestore = mainOrAdditional && s.databaseUsable;
    c.print = true;  // every tree is main, additional or device memory
    // The selection test keeps out the default level of -1. At measurement level itself the
    // command needs an FFT spectrum on show.
    c.printFrequencies = mainOrAdditional && selection && (s.selectionLevel < kLevelMeasurement || s.shownIsFftSpectrum);
    c.exportData = selection;
    c.insertPicture = s.nodeShown && writable;
    c.pictureCommands = s.nodeShown && s.shownHasPicture && writable;
    c.showSpectrum = s.spectrumTabVisible;
    c.showData = s.dataTabVisible;
    return c;
}

}  // namespace vmx::gui
