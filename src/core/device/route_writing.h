#pragma once
// "Write data to device": the marked part of the plant tree becomes measuring tasks on an
// instrument. The serial analyser gets a whole memory image (directory, one head record per task,
// one description record per route) written over the link; a drive analyser gets a folder per
// node with task files, or one route file, and folder description files.
//
// Usage (the main window and `velmorix-cli device upload` alike):
//   WritingEnvironment env{probe, volumes, chooser, prompter, waitWindow};
//   env.relativePaths = settings.USBUploadRelativePathes;
//   env.templatesAsRouteFile = settings.USBUploadTemplatesAsRouteFile;
//   env.routeFileAction = ...;  // the "Routes file action" dialog
//   WriteOutcome out = WriteDataToDevice(mainTree, env, &deviceContents);
// Every message and log line of the command is given here.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "device/device_probe.h"
#include "device/template_params.h"
#include "storage/dm_data.h"
#include "tree/checking.h"
#include "tree/plant_tree.h"

namespace vmx::device {

class DeviceContents;

// ---- the memory image of the serial analyser ----
struct UploadRow {
    std::int64_t id = 0;
    std::string name;
    int type = 0;
    bool isTemplate = false;
    double date = 0;  // CREATION_DATE; 0 when it has none (templates)
    TemplateHeader header{};
    std::string remark;
};
struct UploadPoint {
    std::int64_t id = 0;
    std::string name;
    std::vector<UploadRow> rows;  // every measurement row the walk visits, in table order
};
struct UploadRoute {
    std::int64_t id = 0;
    std::string name, plant, workshop;
    std::vector<UploadPoint> points;
};
struct ImagePlan {
    int workshops = 0;
    std::vector<UploadRoute> routes;
    // Measurement rows were chosen (the working set had some): all of them are written. Else
    // every row of the points is visited and only templates are written.
    bool rowsChosen = false;
    int Points() const;
};

// The plan of the working set: plants, workshops, routes and points of the set in table order;
// at level 4, unless the selection level is 4, only templates count as chosen.
ImagePlan CollectImagePlan(storage::TdmData& ctx, const tree::WorkingSet& set, std::optional<int> selectionLevel);

inline constexpr int kMaxImageNodes = 238;
struct BuiltImage {
    std::vector<std::uint8_t> bytes;
    int routes = 0, points = 0, tasks = 0;
};
// The image as written. nullopt when the plan has no workshop, route or point; vmx::Error with
// the "Too many selected nodes" text beyond 238 of them. `now` dates the route descriptions.
std::optional<BuiltImage> BuildUploadImage(const ImagePlan& plan, int reservedPages, int baud, double now);

// ---- the drive analysers ----
enum class RouteFileAction { Update, UpdateAll, Overwrite, OverwriteAll, Skip, SkipAll, Cancel };

struct DriveWriteOptions {
    bool relativePaths = false;         // folders start at the selection level, not at the plant
    bool templatesAsRouteFile = false;  // one routes.src instead of task files
    std::uint32_t routeFileVersion = 1;
    double now = 0;
    // Asked when a route file is there already, with the text of the question; empty: Overwrite.
    std::function<RouteFileAction(const std::string& text)> routeFileAction;
};
struct DriveWriteResult {
    bool stopped = false;  // the user said Cancel
    std::vector<std::filesystem::path> files;  // written, in order
    int taskFiles = 0;
    int routeEntries = 0;
    std::filesystem::path routeFile;  // empty when none was written
    std::optional<RouteFileAction> routeFileAnswer;
};
// Writes the working set of `tree` below `root`. Every file goes to a temporary name first and
// is renamed into place, and is read back and compared afterwards; vmx::Error when a folder or
// a file cannot be made or a file reads back different.
DriveWriteResult WriteToDrive(const std::filesystem::path& root, const tree::PlantTree& tree,
                              const DriveWriteOptions& options, app::Prompter& prompter, app::ProgressSink& progress);

// ---- the command ----
struct WritingEnvironment {
    ProbeOptions probe;
    const VolumeSource* volumes = nullptr;  // nullptr: the system's mounted volumes
    DeviceChooser& chooser;
    app::Prompter& prompter;
    app::ProgressSink& progress;  // the wait window: Cancel stops the transfer
    bool relativePaths = false;
    bool templatesAsRouteFile = false;
    std::function<RouteFileAction(const std::string& text)> routeFileAction;
    std::function<double()> clock;  // empty: the system's
};

enum class WriteStatus { NoDevice, Stopped, Nothing, Written, Failed, Unsupported };
struct WriteOutcome {
    WriteStatus status = WriteStatus::NoDevice;
    int kind = -1;
    LinkResult link = LinkResult::Ok;
    std::string failure;  // the text shown for Failed
    std::optional<BuiltImage> image;  // serial kinds: what was built (and sent, when Written)
    DriveWriteResult drive;
};

// The whole command on the working set of `tree` (the main tree). The image built for the
// serial analyser replaces the image in `contents` (when given), so "Save buffer" saves it.
WriteOutcome WriteDataToDevice(const tree::PlantTree& tree, WritingEnvironment& env, DeviceContents* contents);
// The steps after the choice of the device.
WriteOutcome WriteToChosenDevice(int kind, const DeviceInfoRecord& record, const tree::PlantTree& tree,
                                 WritingEnvironment& env, DeviceContents* contents);

}  // namespace vmx::device
