#pragma once
// What every feature's enabling rules read: a small state the workbench fills from the current
// tree, its selection, the shown node and what was read from the instrument, after each change
// it announces. Each feature keeps its own rules as a plain function over this state (its
// `*_rules.h`); the rules here are those of commands whose feature is still to come, kept until
// that feature takes them into its own folder.

namespace vmx::gui {

enum class CurrentTree { Main, Additional, DeviceMemory };

struct EnablingState {
    CurrentTree tree = CurrentTree::Main;
    bool readOnly = false;            // the current context cannot be written
    bool databaseUsable = false;      // every table of the current context is open
    bool busy = false;                // a command is running

    bool hasSelection = false;
    int selectionLevel = -1;          // kLevelPlant..kLevelMeasurement
    bool selectionPlaceholder = false;
    bool selectionHasChildren = false;
    bool selectionExpanded = false;
    bool selectionIsTemplate = false; // a measurement kept as a template

    bool nodeShown = false;           // the page control shows a node
    bool shownIsFftSpectrum = false;
    bool shownHasPicture = false;
    bool spectrumTabVisible = false;
    bool dataTabVisible = false;

    bool showDeleted = false;         // setting ShowDeleted
    bool pasteAllowed = false;        // a node is remembered and may be dropped on the selection
    bool hasChecked = false;          // the current tree has checked nodes
    bool dataRead = false;            // data has been read from the instrument
    bool imageRead = false;           // what was read is a memory image (it can be saved)
    bool writeDataEnabled = false;    // "Write data to device" may run
};

// Commands of the features still to come: filters, backup, reports, export, pictures, graphs.
struct CommandStates {
    bool filter = false;
    bool backupRestore = false;
    bool print = false;               // "Print", "Print data", "Print bearings state"
    bool printFrequencies = false;    // "Print FFT spectrum characteristic frequencies" (full and short)
    bool exportData = false;
    bool insertPicture = false;
    bool pictureCommands = false;     // "Delete picture", "View", "Show picture"
    bool showSpectrum = false;        // with "Open graph", the chart zoom items, open-graph button
    bool showData = false;
    bool operator==(const CommandStates&) const = default;
};

CommandStates ComputeCommandStates(const EnablingState& s);

}  // namespace vmx::gui
