#pragma once
// Which commands of the main window can run now. The window fills a small state from the
// current tree, its selection and the shown node at every idle moment; the rules live here so
// that they can be checked without a window.

namespace vmx::gui {

enum class CurrentTree { Main, Additional, DeviceMemory };

struct EnablingState {
    CurrentTree tree = CurrentTree::Main;
    bool readOnly = false;            // the current context cannot be written
    bool databaseUsable = false;      // every table of the current context is open

    bool hasSelection = false;
    int selectionLevel = -1;          // 0..4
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
    bool writeDataEnabled = false;    // "Write data to device" may run
};

struct CommandStates {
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
    bool filter = false;
    bool placeData = false;
    bool refreshData = false;
    bool removeDeleted = false;
    bool backupRestore = false;
    bool print = false;               // "Print", "Print data", "Print bearings state"
    bool printFrequencies = false;    // "Print FFT spectrum characteristic frequencies" (full and short)
    bool exportData = false;
    bool insertPicture = false;
    bool pictureCommands = false;     // "Delete picture", "View", "Show picture"
    bool showSpectrum = false;        // with "Open graph", the chart zoom items, open-graph button
    bool showData = false;
    bool writeData = false;           // the write-data button
    bool operator==(const CommandStates&) const = default;
};

CommandStates ComputeCommandStates(const EnablingState& s);

}  // namespace vmx::gui
