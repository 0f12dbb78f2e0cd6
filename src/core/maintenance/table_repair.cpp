/*
 * Turns the results of checking and rebuilding desktop tables into the texts, labels and bar
 * numbers that a window shows. The work itself is done by the storage functions, and the progress
 * object is passed through to them.
 */
#include "maintenance/table_repair.h"

#include "app/log.h"
#include "app/texts.h"

namespace vmx::maintenance {

std::string DesktopStatusMessage(storage::DesktopStatus status) { return DesktopStatusMessage(static_cast<int>(status)); }

std::string DesktopStatusMessage(int status) {
    switch (status) {
        case 0: return app::Tr("strVerifyNoErrors");
        case 1: return app::Tr("strVerifyCompleted");
        case 2: return app::Tr("strVerifyNotCompleted");
        case 3: return app::Tr("strVerifyRebuildManually");
        case 4: return app::Tr("strVerifyCannotRebuild");
        default: return app::Tr("strVerifyUnsuccessful");
    }
}

// Indexes is 1 for a table with key fields, else 0. The fixed zeros stand for validities,
// references and aux passwords.
std::array<std::string, kTablePropertyCount> TableProperties(const storage::DesktopTableInfo& info) {
    return {std::to_string(info.fields.size()),
            std::to_string(info.recordSize),
            std::to_string(info.keyFields > 0 ? 1 : 0),
            "0",
            "0",
            std::to_string(info.restructureVersion),
            "0",
            std::to_string(info.codePage),
            std::to_string(info.blockSize),
            std::to_string(info.tableLevel)};
}

// Only the top byte counts: 0x08000005 shifted by 24 is 8, which gives bar 3.
int ProgressBarOfPhase(std::uint32_t phaseCode) {
    switch (phaseCode >> 24) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 8: return 3;
        default: return -1;
    }
}

std::string TestTable(const std::filesystem::path& file, const storage::DesktopProgress& progress) {
    return DesktopStatusMessage(storage::CheckDesktopTable(file, progress).status);
}

// A failed rebuild is logged and becomes a message, whereas TestTable lets exceptions through to
// its caller.
std::string CorrectTable(const std::filesystem::path& file, const storage::DesktopProgress& progress) {
    try {
        storage::RebuildDesktopTable(file, progress);
        return app::Tr("strRebuildDone");
    } catch (const std::exception& e) {
        app::Log(e.what());
        return app::Tr("strRebuildFailed");
    }
}

}  // namespace vmx::maintenance
