#pragma once
// Copying part of one database (the source) into another (the destination): plant nodes level by
// level, merged by name into the destination's tree, with their report settings, markers, masks
// and pictures. The whole copy is one transaction of the destination, so a failure, an
// interruption or a kill leaves the destination exactly as it was.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "app/interaction.h"
#include "base/plant_levels.h"

namespace vmx::storage {
class TdmData;
}

namespace vmx::maintenance {

struct TransferOptions {
    std::array<bool, kLevelCount> levels{true, true, true, true, true};  // levels chosen
    bool replace = true;  // a destination namesake is overwritten
    bool rename = false;  // counts only without replace: a copy whose name is taken gets a free one
    bool notDeleted = true;
    bool deleted = true;
    bool masksUsed = true;    // masks of copied points
    bool maskLinks = true;    // counts only with masksUsed: link the copied points to them
    bool masksUnused = true;  // masks no point of the source links
    bool maskReplace = true;
    bool maskRename = false;
    bool reportSettings = true;
    bool semaphores = true;
    bool pictures = true;

    bool RenameCounts() const { return rename && !replace; }
    bool MaskRenameCounts() const { return maskRename && !maskReplace; }
};

// A folder as the transfer window shows it.
enum class FolderState { Healthy = 0, Corrupted = 1, Empty = 2, NoPath = 3 };
struct FolderStatus {
    std::string version;  // cleared for Empty and NoPath
    FolderState state = FolderState::NoPath;
};
FolderStatus InspectFolder(const std::filesystem::path& folder);
// "healthy", "corrupted", "empty"; "" for NoPath.
std::string StateWord(FolderState state);

// The rows written and reused, for reports and tests.
struct TransferStats {
    std::array<std::int64_t, kLevelCount> copied{};
    std::array<std::int64_t, kLevelCount> reused{};
    std::int64_t masks = 0;
    std::int64_t pictures = 0;
};

// `name` when the destination level has no namesake under `parentId` (or `keep`), else name +
// "_k" for the first free k, the name cut so that name and suffix fit the name field; with the
// ID of the last namesake met (0: none).
struct CopyName {
    std::string name;
    std::int64_t namesakeId = 0;
};
CopyName UniqueCopyName(storage::TdmData& target, int level, std::int64_t parentId, const std::string& name, bool keep);

// The copy on two open contexts, in one transaction of the destination. The progress sink's
// Cancel asks whether to interrupt; Yes fails the copy with "The transfer process was
// interrupted by user.".
TransferStats CopyPlant(storage::TdmData& source, storage::TdmData& target, const TransferOptions& options,
                        app::Prompter& prompter, app::ProgressSink& progress);

// The window's "Transfer": checks both folders (refusing an unhealthy source, a corrupted or
// missing destination), creates an empty destination when asked to, upgrades older databases,
// opens both on transfer contexts of their own and copies. Every message is shown through
// `prompter`; true when the copy was made.
bool RunTransfer(const std::filesystem::path& source, const std::filesystem::path& target,
                 const TransferOptions& options, app::Prompter& prompter, app::ProgressSink& progress,
                 TransferStats* stats = nullptr);

// Before the transfer window opens: when the main or the additional context is usable on either
// folder (compared ignoring case), asks whether to close them and does; false when the user
// declines. Goes on without asking when neither is open there.
bool ReleaseFolders(storage::TdmData& main, storage::TdmData& additional, const std::filesystem::path& source,
                    const std::filesystem::path& target, app::Prompter& prompter);

// "Add masks" / "Add defects": the catalogue table ("Masks" or "InfoLevelTypes") of `target`
// replaced by the one of `source`, in one transaction.
void CopyTableFrom(const std::filesystem::path& source, const std::filesystem::path& target, std::string_view table);

}  // namespace vmx::maintenance
