// device upload DB --node PATH... (--port TTY | --drive FOLDER): "Write data to device" from the
// command line. The nodes are marked as in the window; the serial analyser gets the memory image,
// a drive analyser (a folder holding its sysinfo.sys) its folders, task files or route file.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "device/device_contents.h"
#include "device/drives.h"
#include "device/route_writing.h"
#include "device/serial_link.h"
#include "storage/dm_data.h"
#include "tree/checking.h"
#include "tree/node_paths.h"
#include "tree/tree_loader.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
namespace dev = vmx::device;

// Either port or drive is filled, not both; the option rules in AddDeviceUploadCommand see to
// that. Upload takes an empty port to mean that a drive was given.
struct UploadArgs {
    std::string db;
    std::vector<std::string> nodes;
    std::string port;
    // Zero stands for the baud rate of the settings.
    int baud = 0;
    std::string drive;
    bool relativePaths = false;
    bool routeFile = false;
    std::string onRouteFile = "update";
    std::string imageOut;
};

// The device the options name is the only one offered.
class FoundChooser final : public dev::DeviceChooser {
public:
    // Answers with the first kind offered and asks nobody, so the list must not be empty.
    dev::DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool) override { return {kinds.front(), {}}; }
};

// Any other word means update. The option's check admits only the three words, so a new action
// needs a change both here and there.
dev::RouteFileAction ActionOf(const std::string& option) {
    if (option == "overwrite") return dev::RouteFileAction::Overwrite;
    if (option == "skip") return dev::RouteFileAction::Skip;
    return dev::RouteFileAction::Update;
}

// These words go into the JSON. Upload turns NoDevice, Failed and Stopped into exceptions before
// printing, so the output shows just "nothing", "written" or "unsupported".
const char* StatusName(dev::WriteStatus s) {
    switch (s) {
        case dev::WriteStatus::NoDevice: return "no device";
        case dev::WriteStatus::Stopped: return "stopped";
        case dev::WriteStatus::Nothing: return "nothing";
        case dev::WriteStatus::Written: return "written";
        case dev::WriteStatus::Failed: return "failed";
        case dev::WriteStatus::Unsupported: return "unsupported";
    }
    return "";
}

// The answers for one file and for all files share a word, since the report does not tell them
// apart.
const char* AnswerName(dev::RouteFileAction a) {
    switch (a) {
        case dev::RouteFileAction::Update:
        case dev::RouteFileAction::UpdateAll: return "update";
        case dev::RouteFileAction::Overwrite:
        case dev::RouteFileAction::OverwriteAll: return "overwrite";
        case dev::RouteFileAction::Skip:
        case dev::RouteFileAction::SkipAll: return "skip";
        case dev::RouteFileAction::Cancel: return "cancel";
    }
    return "";
}

// Loads the tree, marks the named nodes, describes the one device to look for and hands all this
// to WriteDataToDevice. The outcome is gathered as JSON first and judged last.
void Upload(CliContext& ctx, const UploadArgs& a) {
    RequireDatabase(a.db);
    storage::TdmData context("Session_upload", "VELMRX_UPLOAD");
    context.SetFolder(a.db);
    tree::PlantTree plant(tree::kMainTree, context);
    plant.showDeleted = ctx.settings.ShowDeleted;
    plant.intNamesAllowed = ctx.settings.IntNamesAllowed;
    if (!tree::LoadTree(plant, *ctx.prompter, *ctx.progress)) throw SilentCancel();
    // Marked as in the window: a node of another level than the first marks its nodes at that level.
    for (const std::string& path : a.nodes) {
        const auto key = tree::ResolveNodePath(context, path);
        // The path is resolved in the database but the mark is set in the loaded tree. A node that
        // exists in the first and is absent from the second gives the same error as an unknown
        // path.
        tree::TreeNode* node = key ? plant.Find(key->level, key->id) : nullptr;
        if (node == nullptr) throw Error(app::TrF("strTreeNodeNotFound", {path}));
        // A node that already counts as checked is left alone, so its marking is not worked on a
        // second time.
        if (!tree::CountsAsChecked(plant, node)) tree::CheckNode(plant, node);
    }

    dev::ProbeOptions probe;
    // Starts as an empty list, so with a serial port no drive is offered to the search.
    std::unique_ptr<dev::VolumeList> volumes = std::make_unique<dev::VolumeList>(std::vector<dev::Volume>{});
    if (!a.port.empty()) {
        probe.port = dev::PortId::Parse(a.port);
        probe.baud = a.baud ? a.baud : ctx.settings.BaudRate;
        // The mask has one bit per device kind, at the position of the kind's number; here just
        // the serial analyser's bit is set.
        probe.searchMask = 1 << dev::DeviceKindT58K;
    } else {
        // The folder plays a mounted drive; its sysinfo.sys says which instrument it is.
        std::error_code ec;
        // The overload with an error code does not throw. If the space cannot be read, the volume
        // is described with capacity 1 and nothing available, and the upload goes on.
        const auto space = fs::space(a.drive, ec);
        volumes = std::make_unique<dev::VolumeList>(std::vector<dev::Volume>{
            {fs::absolute(a.drive), "", ec ? 1 : space.capacity, ec ? 0 : space.available}});
        // Sets the bit of each drive kind in turn; kinds 3 to 5, for example, would add 8 + 16 +
        // 32 = 56. This relies on the drive kinds being numbered without a gap between the two
        // named here.
        for (int kind = dev::DeviceKindQtl520; kind <= dev::DeviceKindM356V2B; ++kind) probe.searchMask |= 1 << kind;
    }
    FoundChooser chooser;
    // The environment gets a bare pointer to the volume list, so volumes has to stay alive until
    // the write is over.
    dev::WritingEnvironment env{probe, volumes.get(), chooser, *ctx.prompter, *ctx.progress};
    // The flags can only switch these on: when the setting is already true, the command line has
    // no way to turn it off.
    env.relativePaths = a.relativePaths || ctx.settings.USBUploadRelativePathes;
    env.templatesAsRouteFile = a.routeFile || ctx.settings.USBUploadTemplatesAsRouteFile;
    const dev::RouteFileAction answer = ActionOf(a.onRouteFile);
    // Stands in for the question about an existing route file. The question and its fixed answer
    // go to stderr, so that the user can see what was decided.
    env.routeFileAction = [answer](const std::string& text) {
        std::cerr << text << " -> " << AnswerName(answer) << '\n';
        return answer;
    };
    dev::DeviceContents contents;
    const dev::WriteOutcome out = dev::WriteDataToDevice(plant, env, &contents);

    nlohmann::json j = {{"status", StatusName(out.status)}, {"kind", out.kind}};
    // The image keys appear only when a memory image was built, so they are missing for a drive
    // analyser without one.
    if (out.image) {
        j["imageSize"] = out.image->bytes.size();
        j["routes"] = out.image->routes;
        j["points"] = out.image->points;
        j["tasks"] = out.image->tasks;
        j["code"] = dev::Code(out.link);
        if (!a.imageOut.empty()) {
            // Saved before the status is judged, so the file is written even when the transfer
            // itself failed.
            contents.SaveBufferFile(a.imageOut);
            j["imageOut"] = a.imageOut;
        }
    }
    if (dev::IsDriveKind(out.kind)) {
        nlohmann::json files = nlohmann::json::array();
        for (const fs::path& f : out.drive.files) files.push_back(f.string());
        j["files"] = files;
        j["taskFiles"] = out.drive.taskFiles;
        j["routeEntries"] = out.drive.routeEntries;
        // An empty path is written as null, to keep it apart from a real file name.
        j["routeFile"] = out.drive.routeFile.empty() ? nlohmann::json() : nlohmann::json(out.drive.routeFile.string());
        if (out.drive.routeFileAnswer) j["routeFileAnswer"] = AnswerName(*out.drive.routeFileAnswer);
    }
    // A failure leaves as an exception here, and the JSON gathered above is then dropped
    // unprinted.
    switch (out.status) {
        case dev::WriteStatus::NoDevice: throw Error(app::Tr("strWriteNoDevice"));
        case dev::WriteStatus::Failed: throw Error(app::TrF("strWriteTransferError", {out.failure}));
        case dev::WriteStatus::Stopped: throw SilentCancel();
        default: break;
    }
    PrintJson(j);
}

}  // namespace

// The arguments live in a shared_ptr that the callback copies, because parsing and the callback
// happen after this function has returned.
void AddDeviceUploadCommand(CLI::App& device, CliContext& ctx, const Runner& run) {
    auto a = std::make_shared<UploadArgs>();
    auto* cmd = device.add_subcommand(
        "upload", "Write the tasks of marked nodes to an instrument: the serial analyser's memory or a drive analyser's folders");
    cmd->add_option("DB", a->db, "Database folder")->required();
    cmd->add_option("--node", a->nodes, "A marked node's path (plant/workshop/route/point[/name] or #LEVEL:ID); repeatable")
        ->required();
    auto* port = cmd->add_option("--port", a->port, "Serial port of the analyser: a number 1 to 4 or a device path");
    cmd->add_option("--baud", a->baud, "Baud rate (default: the settings' BaudRate)")
        ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}))
        ->needs(port);
    auto* drive = cmd->add_option("--drive", a->drive, "Root folder of a drive analyser (holding its sysinfo.sys)")
                      ->check(CLI::ExistingDirectory)
                      ->excludes(port);
    cmd->add_flag("--relative-paths", a->relativePaths, "Folders start at the marked level (default: the settings)")->needs(drive);
    cmd->add_flag("--route-file", a->routeFile, "Write the templates as one routes.src (default: the settings)")->needs(drive);
    cmd->add_option("--on-route-file", a->onRouteFile, "When routes.src is there already (default: update)")
        ->check(CLI::IsMember({"update", "overwrite", "skip"}))
        ->needs(drive);
    cmd->add_option("--image-out", a->imageOut, "Also save the memory image written")->needs(port);
    cmd->callback([&ctx, run, a, port, drive] {
        // The excludes rule refuses both options together, but nothing in the rules refuses
        // neither, so that case is caught here.
        if (port->count() == 0 && drive->count() == 0) throw CLI::RequiredError("--port or --drive");
        // The inner lambda borrows the callback's captures by reference, so run has to call it
        // before returning.
        run([&] { Upload(ctx, *a); });
    });
}

}  // namespace vmx::cli
