#pragma once
// Placing the files of a drive or folder read into a database. A file's folder names give its
// plant, workshop, route and point (the last four folders, innermost = point); a folder
// description (upperlvl.fld) in a folder above overrides the levels it lists; the selected node
// fills the levels still without a name. Route files become templates. When a point already
// holds a measurement of the same name the user chooses through the collision dialog.
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "device/folder_scan.h"
#include "device/instrument_files.h"
#include "device/placing_target.h"
#include "storage/dm_data.h"

namespace vmx::device {

// The files a placing walks, in list order, handed out one at a time: a placing holds one file's
// contents at most, whatever the size of the list.
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string Path(std::size_t i) const = 0;
    // The i-th file, loaded when it could be read; valid until the next call.
    virtual const FileListEntry& Load(std::size_t i) = 0;
};

// The level names a file's folder path gives below `driveRoot` (the part of the path that plays
// the drive): up to four, innermost = level 3; index 0 = plant. Missing levels are "".
std::array<std::string, 4> FolderLevelNames(const std::string& filePath, const std::filesystem::path& driveRoot);

// Places the files in one transaction (joining a running one). Cancel in the collision dialog
// rolls everything back and returns with `cancelled`; a database failure throws, likewise
// leaving the database as it was. Files are read, converted and placed one at a time, the
// folder descriptions (which name the levels of every file below them) in a first pass. A Cancel
// through `progress` between files ends the same way as Cancel in the dialog.
PlacingResult PlaceFiles(storage::TdmData& ctx, FileSource& files, const PlacingSelection& selection,
                         const std::filesystem::path& driveRoot, app::Prompter& prompter,
                         app::ProgressSink* progress = nullptr);
// A list: its loaded entries as they are, the others read when the placing gets to them.
PlacingResult PlaceFiles(storage::TdmData& ctx, const FileList& list, const PlacingSelection& selection,
                         const std::filesystem::path& driveRoot, app::Prompter& prompter,
                         app::ProgressSink* progress = nullptr);
// The files a read found, read anew from their copies when the read kept them, else from their
// folder. A file (or copy) that is gone or changed since it was found throws (vmx::Error, the
// database as it was): what was read is placed, or nothing.
PlacingResult PlaceFiles(storage::TdmData& ctx, const FoundFiles& found, const PlacingSelection& selection,
                         const std::filesystem::path& driveRoot, app::Prompter& prompter,
                         app::ProgressSink* progress = nullptr);

}  // namespace vmx::device
