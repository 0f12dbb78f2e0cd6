// import folder / import image: instrument files of a folder, or a saved memory image, placed on
// the plant tree of a database the way "Place data here" places them.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "device/device_contents.h"
#include "records/coefficients.h"
#include "storage/dm_data.h"
#include "storage/versions.h"
#include "tree/node_paths.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
namespace dev = vmx::device;

// Any text other than these four, an empty one included, gives no value. The same four words stand
// in the IsMember check of --on-collision in AddPlacingOptions, so a new choice has to be added in
// both places.
std::optional<app::CollisionChoice> CollisionOf(const std::string& text) {
    if (text == "replace") return app::CollisionChoice::ReplaceAll;
    if (text == "create") return app::CollisionChoice::CreateAll;
    if (text == "skip") return app::CollisionChoice::SkipAll;
    if (text == "cancel") return app::CollisionChoice::Cancel;
    return std::nullopt;
}

// The database of a folder, opened for placing; an error when the folder holds none or an older
// version that needs upgrading first.
void OpenDatabase(storage::TdmData& data, const fs::path& folder, app::Prompter& prompter) {
    // The checks run from cheap to costly: the folder is tested before any table is opened in it.
    RequireDatabase(folder);
    data.SetFolder(folder);
    data.OpenAllTables(prompter);
    // The opening call hands back no result here, so the tables are asked afterwards. A database
    // that opened only in part ends the command before anything is placed in it.
    if (!data.AllTablesOpen()) throw Error(app::TrF("strNoDatabaseInFolder", {folder.string()}));
}

// The import callbacks add their own keys to this object and read "cancelled" back from it as a
// bool to choose the exit, so that key must keep its name and type.
nlohmann::json ResultJson(const dev::PlacingResult& r) {
    return {{"added", r.measurementsAdded},     {"replaced", r.measurementsReplaced},
            {"skipped", r.measurementsSkipped}, {"nodesCreated", r.nodesCreated},
            {"filesSkipped", r.filesSkipped},   {"cancelled", r.cancelled}};
}

// A chooser that takes the folder kind with the given folder.
class FolderChooser final : public dev::DeviceChooser {
public:
    explicit FolderChooser(fs::path folder) : folder_(std::move(folder)) {}
    // Both arguments are ignored: the folder was fixed on the command line, so there is nothing to
    // ask and the answer is the same on every call.
    dev::DeviceChoice ChooseDevice(const std::vector<int>&, bool) override {
        return {dev::DeviceKindFolder, folder_};
    }

private:
    fs::path folder_;
};

// One instance serves both import subcommands. They bind their path and placing options to the
// same fields, while routes is set only by the folder command and swDate only by the image
// command.
struct ImportArgs {
    std::string path;
    bool routes = false;
    std::string swDate;
    PlacingOptions placing;
};

}  // namespace

// Fills the coefficients that the whole process shares from the settings file. Both import
// callbacks call it before they read instrument data.
void LoadInstrumentCoefficients() {
    app::IniFile ini(app::Home::IniFile());
    records::ActiveCoefficients().Load(ini);
}

// The options are bound by reference, and the parser writes into them later, so the caller must
// keep the PlacingOptions alive until parsing is over. With dbRequired the database is a required
// positional argument; without it, the optional --place takes its role and an absent one leaves
// options.db as it was.
void AddPlacingOptions(CLI::App* cmd, PlacingOptions& options, bool dbRequired) {
    if (dbRequired) {
        cmd->add_option("DB", options.db, "Database folder to place the data into")->required();
    } else {
        cmd->add_option("--place", options.db, "Database folder to place what was read into");
    }
    cmd->add_option("--under", options.under,
                    "The selected node (\"Plant/Workshop/Route/Point\" or \"#LEVEL:ID\"); its ancestors name the "
                    "levels the data leaves without a name (default: the tree's first node)");
    cmd->add_option("--on-collision", options.onCollision,
                    "When a point already holds a measurement of the same name (default: skip)")
        ->check(CLI::IsMember({"replace", "create", "skip", "cancel"}));
    cmd->add_flag("--noise-reduction", options.noiseReduction,
                  "Drop low FFT readings of a memory image (default: the NoiseReduction setting)");
}

// Places contents that were read before into the database of options.db and returns the counts as
// JSON. It needs a prepared ctx, because the prompter, the settings and the progress display all
// come from it.
nlohmann::json PlaceContents(dev::DeviceContents& contents, const PlacingOptions& options, CliContext& ctx) {
    CommandPrompter prompter(*ctx.prompter);
    // The collision choice is handed over before placing starts. When the text names no choice,
    // the field is left without a value.
    prompter.collision = CollisionOf(options.onCollision);
    storage::TdmData data("Session_cli_import", "VELMRX_CLI");
    OpenDatabase(data, options.db, prompter);
    dev::PlacingSelection selection;
    if (options.under.empty()) {
        selection = dev::FirstNodeSelection(data);
    } else {
        // The path is resolved against the open database, so this has to follow OpenDatabase. A
        // path that leads to no node throws here, before anything has been placed.
        const auto key = tree::ResolveNodePath(data, options.under);
        if (!key) throw Error(app::TrF("strTreeNodeNotFound", {options.under}));
        selection = dev::SelectionFromDatabase(data, *key);
    }
    // The flag can only switch noise reduction on. When the setting already has it on, leaving the
    // flag out does not switch it off.
    const dev::PlacingResult result =
        contents.PlaceInto(data, selection, prompter, options.noiseReduction || ctx.settings.NoiseReduction,
                           ctx.progress.get());
    // The tables are closed before the counts go back, so the caller prints its JSON after the
    // database work has ended.
    data.CloseAll();
    return ResultJson(result);
}

void AddImportCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* import = app.add_subcommand("import", "Place instrument files or a saved memory image on the plant tree");
    import->require_subcommand(1);
    // The callbacks run during parsing, after this function has returned. They therefore hold the
    // arguments through a shared pointer and copy the runner, while ctx is taken by reference and
    // must outlive the parse.
    auto args = std::make_shared<ImportArgs>();

    auto* folder = import->add_subcommand("folder", "Place the measurement files of PATH (with its subfolders) into DB");
    folder->add_option("PATH", args->path,
                       "Folder of instrument files; the last four folder names of each file's path name its plant, "
                       "workshop, route and point (upperlvl.fld files above it override them)")
        ->required();
    AddPlacingOptions(folder, args->placing, true);
    folder->add_flag("--routes", args->routes, "Place the route files (routes.src) as templates instead");
    folder->callback([&ctx, run, args] {
        run([&ctx, args] {
            LoadInstrumentCoefficients();
            RequireFolder(args->path);
            dev::DeviceContents contents;
            // The chooser and the direct request below get the same absolute path, so both name
            // the same folder.
            FolderChooser chooser(fs::absolute(args->path));
            dev::ReadingEnvironment env{{}, nullptr, chooser, *ctx.prompter, *ctx.progress, {}, false};
            env.placedAtOnce = true;  // below, while the folder is still there
            dev::DeviceInfoRecord record;
            record.found = 1;
            const dev::ReadOutcome read = contents.ReadChosen({dev::DeviceKindFolder, fs::absolute(args->path)}, record,
                                                              args->routes, env, nullptr);
            // A cancelled read leaves before PlaceContents, so the database is not even opened.
            if (read.status == dev::ReadStatus::Cancelled) throw SilentCancel();
            nlohmann::json j = PlaceContents(contents, args->placing, ctx);
            j["files"] = contents.Files().size();
            // Every status but Cancelled gets this far and is placed. This key tells a script
            // whether the read ended with the Files status.
            j["read"] = read.status == dev::ReadStatus::Files;
            j["unreadable"] = contents.Unreadable();
            // Each unreadable entry is also named on stderr, which leaves stdout holding nothing
            // but the JSON.
            for (const auto& unread : contents.Unreadable())
                std::cerr << app::TrF("strFolderUnreadable", {unread}) << '\n';
            PrintJson(j);
            // The JSON is printed first, so a cancelled placing still shows its counts before the
            // command ends with the exit code for a cancel.
            if (j["cancelled"].get<bool>()) throw SilentCancel();
        });
    });

    auto* image = import->add_subcommand("image", "Place a saved memory image of a T58K analyser into DB");
    image->add_option("IMAGE", args->path, "Memory image file (as \"Save buffer\" or device read --out wrote it)")
        ->required();
    AddPlacingOptions(image, args->placing, true);
    image->add_option("--sw-date", args->swDate,
                      "Whether the analyser's software is dated after 01/01/2008 (new) or not (old)")
        ->required()
        ->check(CLI::IsMember({"new", "old"}));
    image->callback([&ctx, run, args] {
        run([&ctx, args] {
            LoadInstrumentCoefficients();
            CommandPrompter prompter(*ctx.prompter);
            // The date question is answered in advance from the required --sw-date: "new" gives
            // Yes and "old" gives No. IsMember lets no other word through, so the No branch stands
            // for "old" alone.
            prompter.answers["strReadBufferDateQuestion"] =
                args->swDate == "new" ? app::Button::Yes : app::Button::No;
            dev::DeviceContents contents;
            const auto loaded = contents.LoadBufferFile(args->path, prompter, nullptr, false);
            // A cancel and a failure are kept apart because the runner in main.cpp gives them
            // different exit codes: 2 for the cancel and 1 for the error.
            if (loaded == dev::DeviceContents::LoadResult::Cancelled) throw SilentCancel();
            // The reason was shown already.
            if (loaded == dev::DeviceContents::LoadResult::Failed) throw Error(app::Tr("strDeviceImageNotLoaded"));
            nlohmann::json j = PlaceContents(contents, args->placing, ctx);
            j["imageSize"] = contents.ImageSize();
            j["serialText"] = contents.SerialText();
            PrintJson(j);
            // As in the folder command, the counts are printed before the cancel is raised.
            if (j["cancelled"].get<bool>()) throw SilentCancel();
        });
    });
}

}  // namespace vmx::cli
