#pragma once
// When the database care commands are usable, and the transfer window's option boxes.
#include "shell/command_enabling.h"

namespace vmx::gui {

struct DatabaseCommandStates {
    bool pack = false;           // "Pack DB"
    bool backupManager = false;  // "Backup/restore manager"
    bool transfer = false;       // "Copy DB"
    bool testCure = false;       // "Test/Cure DB..."
    bool operator==(const DatabaseCommandStates&) const = default;
};

// Packing needs the current plant database open and writable; the windows work on folders and
// only wait for a running command.
DatabaseCommandStates ComputeDatabaseCommands(const EnablingState& s);

// The transfer window's boxes that other boxes switch off.
struct TransferChecks {
    bool allData = true;
    bool replace = true;
    bool masksUsed = true;
    bool maskReplace = true;
};
struct TransferBoxStates {
    bool levels = false;      // the five level boxes
    bool rename = false;
    bool maskLinks = false;
    bool maskRename = false;
    bool operator==(const TransferBoxStates&) const = default;
};
TransferBoxStates ComputeTransferBoxes(const TransferChecks& c);

}  // namespace vmx::gui
