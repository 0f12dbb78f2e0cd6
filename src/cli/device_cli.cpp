// velmorix-cli device ...: the serial link to a T58K analyser. Progress goes to stderr; Ctrl+C is
// the Cancel button of the window program.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "device/device_contents.h"
#include "device/memory_image.h"
#include "device/device_information.h"
#include "device/serial_link.h"
#include "storage/user_output.h"

namespace vmx::cli {
namespace {

namespace dev = vmx::device;

// Builds the `device` command group, whose subcommands probe, read, write and scan for analysers
// and report as JSON. One DeviceOptions object is shared by the subcommands defined here: CLI11
// fills it while parsing, and the callbacks combine it with the settings for whatever was left
// out. `read` has two routes: a plain serial dump of the memory image, or, once a kind, folder or
// database is given, the whole probe, choose, read and place sequence in ReadAndPlace. Failed link
// results pass through Fail, which never returns.
struct DeviceOptions {
    std::string port;  // a device path or a port number; the settings' port when empty
    int baud = 0;      // the settings' rate when 0
    std::string out;
    std::string image;
    std::string kind;                  // a kind number or "auto"; empty: the serial analyser
    std::string folder;                // the folder kind's folder
    bool routes = false;
    std::vector<std::string> volumes;  // folders standing in for mounted volumes
    std::vector<int> kinds;            // device info: the kinds to probe
    PlacingOptions placing;
};

// Text from the command line wins and is parsed as a number or path; without it the ComPort
// setting is used as a port number.
dev::PortId PortOf(const DeviceOptions& o, const CliContext& ctx) {
    return o.port.empty() ? dev::PortId::Number(ctx.settings.ComPort) : dev::PortId::Parse(o.port);
}
// Zero can stand for "not given" because the --baud checks admit only the five listed rates.
int BaudOf(const DeviceOptions& o, const CliContext& ctx) { return o.baud ? o.baud : ctx.settings.BaudRate; }

// Turns a failed link result into the command's outcome: the link's message, or for Cancel the
// caller's message and a silent end.
[[noreturn]] void Fail(dev::LinkResult result) {
    std::cerr << "link result " << result << '\n';
    // A cancel is not reported as an error: its message is written here, and SilentCancel then
    // ends the command without a text of its own.
    if (result == dev::LinkResult::Cancelled) {
        std::cerr << app::Tr("strDeviceTransferCancelled") << '\n';
        throw SilentCancel();
    }
    std::string text = dev::LinkErrorText(result);
    // Some results may have no text of their own; the port-busy message then keeps the error from
    // being blank.
    if (text.empty()) text = app::Tr("strDevicePortBusy");
    throw Error(text);
}

// Converts raw units to readable ones. Free memory counts 128-byte units, so 4096 becomes 524288
// bytes, widened to 32 bits before the multiplication; batteries are in tenths, so 62 becomes 6.2.
// The record may come from a failed read, and `found` tells the reader whether the device
// answered.
nlohmann::json InfoJson(const dev::DeviceInfoRecord& r) {
    return {
        {"memorySizeKb", r.MemorySizeKb()},
        {"freeMemory128", r.FreeMemory128()},
        {"freeMemoryBytes", static_cast<std::uint32_t>(r.FreeMemory128()) * 128},
        {"mainBattery", r.MainBattery() / 10.0},
        {"backupBattery", r.BackupBattery() / 10.0},
        {"clock", r.ClockText()},
        {"reservedPages", r.ReservedPages()},
        {"serialNumber", dev::SerialNumberText(r.SerialNumber())},
        {"newerMemorySizeKb", r.NewerMemorySizeKb()},
        {"newerLayout", r.NewerLayout()},
        {"found", r.found != 0},
    };
}

void WriteImage(const std::filesystem::path& file, const std::vector<std::uint8_t>& image) {
    // A view over the vector's own bytes, without a copy; it is valid only while `image` lives,
    // which covers the call below.
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    // A result that tests true carries the reason for the failure, and that reason becomes part of
    // the error.
    if (const auto why = storage::WriteUserOutput(file, bytes))
        throw Error(app::TrF("strDeviceImageUnwritable", {file.string(), *why}));
}

// CLI11 keeps references to the fields of `o`, so the object must outlive parsing. The shared
// pointer held by the callbacks ensures that.
void AddPortOptions(CLI::App* cmd, DeviceOptions& o) {
    cmd->add_option("--port", o.port, "Serial port: a number 1 to 4 (mapped by the settings) or a device path");
    cmd->add_option("--baud", o.baud, "Baud rate (default: the settings' BaudRate)")
        ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}));
}

void AddVolumeOption(CLI::App* cmd, DeviceOptions& o) {
    cmd->add_option("--volume", o.volumes,
                    "Folder standing in for a mounted drive (repeatable; default: the system's mounted volumes)")
        ->check(CLI::ExistingDirectory);
}

// The volumes drive kinds are looked for on: the given folders, else nullptr (the system's).
std::unique_ptr<dev::VolumeSource> VolumesOf(const DeviceOptions& o) {
    // Null leaves the choice to the caller: ReadAndPlace passes it on, while ShowInformation
    // replaces it with the mounted volumes.
    if (o.volumes.empty()) return nullptr;
    std::vector<dev::Volume> list;
    for (const auto& dir : o.volumes) {
        std::error_code ec;
        const auto space = std::filesystem::space(dir, ec);
        dev::Volume v;
        v.Root = std::filesystem::absolute(dir);
        // On failure space() fills its fields with the largest value, so `ec` is tested and an
        // unreadable volume counts as size 0 instead of enormous.
        v.SizeBytes = ec ? 0 : space.capacity;
        v.FreeBytes = ec ? 0 : space.available;
        list.push_back(std::move(v));
    }
    return std::make_unique<dev::VolumeList>(std::move(list));
}

// The command line's device choice: the kind asked for when it was found (with "auto" the first
// kind found; the folder kind only with a folder).
class OptionChooser final : public dev::DeviceChooser {
public:
    OptionChooser(int kind, std::filesystem::path folder) : kind_(kind), folder_(std::move(folder)) {}
    // Takes the first acceptable entry in the order the probe lists them. With kind_ 0 any kind
    // matches, but a folder kind is passed over while no folder is known; the folder is handed
    // back only for such a kind.
    dev::DeviceChoice ChooseDevice(const std::vector<int>& kinds, bool) override {
        for (int k : kinds) {
            if (kind_ != 0 && k != kind_) continue;
            if (dev::IsFolderKind(k) && folder_.empty()) continue;
            return {k, dev::IsFolderKind(k) ? folder_ : std::filesystem::path()};
        }
        // Nothing matched, so the choice is left at its default values.
        return {};
    }

private:
    int kind_;  // 0: any
    std::filesystem::path folder_;
};

// The switch has no default, so a compiler can warn when a status is added without a name here.
// The empty string covers values outside the enumeration.
const char* StatusName(dev::ReadStatus s) {
    switch (s) {
        case dev::ReadStatus::NoDevice: return "no device";
        case dev::ReadStatus::Image: return "image";
        case dev::ReadStatus::Files: return "files";
        case dev::ReadStatus::NoFiles: return "no files";
        case dev::ReadStatus::Cancelled: return "cancelled";
        case dev::ReadStatus::Failed: return "failed";
        case dev::ReadStatus::Unsupported: return "unsupported";
    }
    return "";
}

// device read with a device kind, a folder or a database to place into: the whole reading of the
// window program (probe, choice, read, place).
void ReadAndPlace(CliContext& ctx, const DeviceOptions& o) {
    LoadInstrumentCoefficients();
    dev::ProbeOptions probe;
    probe.port = PortOf(o, ctx);
    probe.baud = BaudOf(o, ctx);
    // Starting value when neither --kind nor --folder is given, as when only a database is named:
    // the serial analyser.
    int kind = dev::DeviceKindT58K;
    if (o.kind == "auto") {
        // For OptionChooser 0 means any kind, so the settings' mask alone decides what is searched
        // for.
        kind = 0;
        probe.searchMask = ctx.settings.SearchMask();
    } else {
        if (!o.kind.empty()) {
            // Cannot fail on the text: the `read` callback has already limited it to one or two
            // digits with a value from 1 to 12.
            kind = std::stoi(o.kind);
        } else if (!o.folder.empty()) {
            // A folder without --kind implies the folder kind. An explicit --kind is tested first
            // and takes precedence.
            kind = dev::DeviceKindFolder;
        }
        // One bit per kind number: kind 1 gives 2, kind 3 gives 8. Only the requested kind is
        // looked for.
        probe.searchMask = 1 << kind;
    }
    // `env` gets a raw pointer to this object, so it has to stay in scope until the reading and
    // placing are done.
    const std::unique_ptr<dev::VolumeSource> volumes = VolumesOf(o);
    OptionChooser chooser(kind, o.folder.empty() ? std::filesystem::path() : std::filesystem::absolute(o.folder));
    dev::ReadingEnvironment env{probe,   volumes.get(), chooser, *ctx.prompter, *ctx.progress,
                                [](const std::string& text) { std::cerr << text << '\n'; },
                                o.placing.noiseReduction || ctx.settings.NoiseReduction};
    env.placedAtOnce = true;  // below, while the drive is still there
    dev::DeviceContents contents;
    const dev::ReadOutcome read = contents.Read(o.routes, env, nullptr);
    // Image, Files, NoFiles and Unsupported all go on to the JSON, where the status name tells
    // them apart. Only a missing device, a cancel or a failure ends the command here.
    switch (read.status) {
        case dev::ReadStatus::NoDevice: throw Error(app::Tr("strErrorsListNotFound"));
        case dev::ReadStatus::Cancelled:
        case dev::ReadStatus::Failed: Fail(read.linkResult);
        default: break;
    }
    nlohmann::json j = {{"kind", read.kind},
                        {"status", StatusName(read.status)},
                        {"imageSize", contents.ImageValid() ? contents.ImageSize() : 0},
                        {"files", contents.FileListValid() ? contents.Files().size() : 0},
                        {"serialText", contents.SerialText()}};
    // An image file is saved only when the reading produced a valid image. "out" is added in the
    // same branch, so its absence from the JSON means nothing was written.
    if (!o.out.empty() && contents.ImageValid()) {
        contents.SaveBufferFile(o.out);
        j["out"] = o.out;
    }
    // Runs while `contents` and the volumes are still alive, as placedAtOnce promised to the
    // reading.
    if (!o.placing.db.empty()) j["placed"] = PlaceContents(contents, o.placing, ctx);
    PrintJson(j);
    // Tested after printing, so a cancelled placement still leaves its report. The key is looked
    // up first because it exists only when a database was given.
    if (j.contains("placed") && j["placed"]["cancelled"].get<bool>()) throw SilentCancel();
}

nlohmann::json FiguresJson(const dev::InstrumentFigures& f) {
    nlohmann::json j = {{"title", f.title},         {"kinds", f.kinds},
                        {"detected", f.detected},   {"kind", f.kind},
                        {"notDetectedText", f.notDetectedText}};
    // The figures are added only for a detected instrument, and battery and time only for a serial
    // one. Consumers must treat these keys as optional.
    if (f.detected) {
        j["serialNumber"] = f.serialNumber;
        j["memorySize"] = f.memorySize;
        j["memoryFree"] = f.memoryFree;
        if (f.serial) {
            j["usedForData"] = f.usedForData;
            j["battery"] = f.battery;
            j["lithiumBattery"] = f.lithiumBattery;
            j["time"] = f.time;
        }
    }
    return j;
}

// device info --kinds: the pages of the information dialog for the kinds asked.
void ShowInformation(CliContext& ctx, const DeviceOptions& o) {
    dev::ProbeOptions probe;
    probe.port = PortOf(o, ctx);
    probe.baud = BaudOf(o, ctx);
    // Each kind sets its own bit, so 1 and 3 add 2 and 8 to the mask, and a repeated kind changes
    // nothing.
    for (int k : o.kinds) probe.searchMask |= 1 << k;
    std::unique_ptr<dev::VolumeSource> volumes = VolumesOf(o);
    // ProbeDevices is given an object, not a pointer, so the null from VolumesOf must be replaced
    // before the call.
    if (!volumes) volumes = std::make_unique<dev::MountedVolumes>();
    const dev::ProbeResult found = dev::ProbeDevices(dev::ProbePurpose::Information, probe, *volumes);
    const dev::DeviceInformation info = dev::CollectInformation(found, {});
    nlohmann::json pages = nlohmann::json::array();
    for (const auto& p : info.pages) pages.push_back(FiguresJson(p));
    PrintJson({{"found", found.found}, {"activePage", info.activePage}, {"pages", pages}});
}

}  // namespace

void AddDeviceCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* device = app.add_subcommand("device", "Talk to a T58K analyser over a serial port");
    device->require_subcommand(1);
    // Owned jointly by the callbacks, which run after this function has returned. Sharing it
    // between subcommands works because exactly one is accepted per run.
    auto opts = std::make_shared<DeviceOptions>();

    auto* info = device->add_subcommand("info", "Read the device's information block (JSON)");
    AddPortOptions(info, *opts);
    info->add_option("--kinds", opts->kinds,
                     "Probe these device kinds (1 and 11 serial, 2 to 10 drives) and show the information pages")
        ->delimiter(',')
        ->check(CLI::Range(1, 11));
    AddVolumeOption(info, *opts);
    info->callback([&ctx, run, opts] {
        // The inner lambda captures by reference, so `run` must execute it before returning and
        // not store it for later.
        run([&] {
            if (!opts->kinds.empty()) {
                ShowInformation(ctx, *opts);
                return;
            }
            dev::DeviceInfoRecord record;
            const dev::PortId port = PortOf(*opts, ctx);
            const dev::LinkResult result = dev::ReadDeviceInfo(port, BaudOf(*opts, ctx), record, *ctx.progress);
            nlohmann::json j = InfoJson(record);
            j["code"] = dev::Code(result);
            // An invalid port has no device path to show, so the text the user typed is echoed
            // instead.
            j["port"] = port.Valid() ? port.DevicePath() : opts->port;
            PrintJson(j);
            // Checked after printing, so a failed read still delivers its code and port as JSON
            // before the error.
            if (result != dev::LinkResult::Ok) Fail(result);
        });
    });

    auto* read = device->add_subcommand(
        "read", "Read the device's memory image into a file, or read a device and place its data into a database");
    AddPortOptions(read, *opts);
    read->add_option("--out", opts->out, "Memory image file to write");
    read->add_option("--kind", opts->kind,
                     "Device kind to read: 1 serial analyser (default), 2 to 10 drives, 12 a folder, or auto (every "
                     "kind the settings enable)");
    read->add_option("--folder", opts->folder, "The folder to read (device kind 12)");
    read->add_flag("--routes", opts->routes, "Read route files (routes.src) instead of measurement files");
    AddVolumeOption(read, *opts);
    AddPlacingOptions(read, opts->placing, false);
    read->callback([&ctx, run, opts] {
        // These checks sit outside `run` and throw CLI11's own exceptions, so a bad combination is
        // treated as a usage error and no device is touched.
        if (opts->out.empty() && opts->placing.db.empty()) throw CLI::RequiredError("--out or --place");
        if (!opts->kind.empty() && opts->kind != "auto") {
            // Digits only and fewer than three of them: this must hold before std::stoi is called
            // in the next test, where `!number ||` skips the conversion otherwise. "12" passes,
            // "0" and "13" fail on range, "abc" and "007" fail here.
            const bool number = opts->kind.find_first_not_of("0123456789") == std::string::npos && opts->kind.size() < 3;
            if (!number || std::stoi(opts->kind) < 1 || std::stoi(opts->kind) > dev::DeviceKindFolder)
                throw CLI::ValidationError("--kind", "a device kind 1 to 12 or auto");
        }
        run([&] {
            // Even `--kind 1` takes the full reading; the direct dump below is left for calls
            // without kind, folder or database. There --out is known to be set, since the first
            // check demanded it or a database.
            if (!opts->kind.empty() || !opts->folder.empty() || !opts->placing.db.empty()) {
                ReadAndPlace(ctx, *opts);
                return;
            }
            std::size_t size = 0;
            std::vector<std::uint8_t> image;
            const dev::LinkResult result =
                dev::ReadMemoryImage(PortOf(*opts, ctx), BaudOf(*opts, ctx), size, image, *ctx.progress);
            if (result != dev::LinkResult::Ok) {
                // Only a cancel is logged here; Fail then reports it like the other results.
                if (result == dev::LinkResult::Cancelled) app::Log("Read device interrupted by user");
                Fail(result);
            }
            // Reached only after an Ok result, so a failed or cancelled transfer doesn't touch an
            // existing output file.
            WriteImage(opts->out, image);
            PrintJson({{"code", dev::Code(result)}, {"imageSize", size}, {"out", opts->out}});
        });
    });

    auto* write = device->add_subcommand("write", "Write a memory image file to the device");
    AddPortOptions(write, *opts);
    write->add_option("--image", opts->image, "Memory image file to send")->required();
    write->callback([&ctx, run, opts] {
        run([&] {
            // The file is read before the link is used, so the whole image is in memory when
            // sending starts.
            auto image = device::ReadImageFile(opts->image);
            const dev::LinkResult result =
                dev::WriteMemoryImage(PortOf(*opts, ctx), BaudOf(*opts, ctx), image, *ctx.progress);
            if (result != dev::LinkResult::Ok) Fail(result);
            PrintJson({{"code", dev::Code(result)}, {"bytesSent", image.size()}});
        });
    });

    AddDeviceUploadCommand(*device, ctx, run);

    auto* scan = device->add_subcommand("scan", "Look for a device on ports 1 to 4 at every baud rate");
    // Kept apart from opts->port because scan takes a plain number, not a path. Zero means not
    // given and can't be typed, as the range check starts at 1.
    auto scanPort = std::make_shared<int>(0);
    scan->add_option("--port", *scanPort, "Port number tried first (default: the settings' ComPort)")
        ->check(CLI::Range(1, 4));
    scan->add_option("--baud", opts->baud, "Baud rate tried first (default: the settings' BaudRate)")
        ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}));
    scan->callback([&ctx, run, opts, scanPort] {
        run([&] {
            // Port and baud are the first combination to try. Both are modifiable variables, and
            // the JSON prints their values as they stand after the scan.
            int port = *scanPort ? *scanPort : ctx.settings.ComPort;
            int baud = BaudOf(*opts, ctx);
            if (!dev::ScanPorts(port, baud, *ctx.progress)) throw Error(app::Tr("strErrorsListNotFound"));
            PrintJson({{"found", true}, {"port", port}, {"baud", baud}, {"path", dev::PortPath(port)}});
        });
    });
}

}  // namespace vmx::cli
