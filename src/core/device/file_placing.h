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
#include "device/instrument_files.h"
#include "device/placing_target.h"
#include "storage/dm_data.h"

namespace vmx::device {

// The entries a placing walks: route files expanded into one template entry each (named
// FOLDER/Template_N.tpl), folder descriptions left in place. Nothing is copied but the templates.
struct PlacingEntry {
    std::string path;
    const LoadedFile* file = nullptr;      // a measurement or folder description file
    const RouteFile* routes = nullptr;     // with `entry`: one task of a route file
    std::size_t entry = 0;
};
std::vector<PlacingEntry> ExpandFileList(const FileList& list);

// The level names a file's folder path gives below `driveRoot` (the part of the path that plays
// the drive): up to four, innermost = level 3; index 0 = plant. Missing levels are "".
std::array<std::string, 4> FolderLevelNames(const std::string& filePath, const std::filesystem::path& driveRoot);

// Places the list in one transaction (joining a running one). Cancel in the collision dialog
// rolls everything back and returns with `cancelled`; a database failure throws, likewise
// leaving the database as it was. Converted records are made one file at a time. A Cancel
// through `progress` between files ends the same way as Cancel in the dialog.
PlacingResult PlaceFiles(storage::TdmData& ctx, const FileList& list, const PlacingSelection& selection,
                         const std::filesystem::path& driveRoot, app::Prompter& prompter,
                         app::ProgressSink* progress = nullptr);

}  // namespace vmx::device
