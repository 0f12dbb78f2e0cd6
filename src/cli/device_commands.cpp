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
#include "device/serial_link.h"

namespace vmx::cli {
namespace {

namespace dev = vmx::device;

// Registers the info, read, write and scan subcommands and runs the serial link calls behind them.
// Each callback puts a scoped pump sink in place, and all but info a scoped progress hook, so that
// both are active during the link call. Port and rate come from the command line or, when not
// given, from the settings. Results go to stdout as JSON, while failure codes go through Fail,
// which always throws. All four subcommands write into one shared options object.
struct DeviceOptions {
    std::string port;  // a device path or a port number; the settings' port when empty
    int baud = 0;      // the settings' rate when 0
    std::string out;
    std::string image;
};

// A typed port goes through Parse, the settings' port through Number. The returned id can be
// invalid, which is why info asks Valid() before it prints the path.
dev::PortId PortOf(const DeviceOptions& o, const CliContext& ctx) {
    return o.port.empty() ? dev::PortId::Number(ctx.settings.ComPort) : dev::PortId::Parse(o.port);
}
// Zero can mean "not given" because the check on --baud accepts only the five listed rates.
int BaudOf(const DeviceOptions& o, const CliContext& ctx) { return o.baud ? o.baud : ctx.settings.BaudRate; }

// Turns a failed link result into the command's outcome: the link's message, or for Cancel the
// caller's message and a silent end.
[[noreturn]] void Fail(int code) {
    // Printed for each failure, Cancel included, and before either throw.
    std::cerr << "link result " << code << '\n';
    if (code == dev::kLinkCancelled) {
        std::cerr << app::Tr("strDeviceTransferCancelled") << '\n';
        throw SilentCancel();
    }
    std::string text = dev::LinkErrorText(code);
    // A code for which the link has no text gets the port-busy message, so the user does not see
    // an empty error.
    if (text.empty()) text = app::Tr("strDevicePortBusy");
    throw Error(text);
}

// Shows the transfer kinds of the progress hook on the command's progress sink.
dev::ProgressHookFn TransferHook(app::ProgressSink& sink) {
    // The sink is captured by reference, so it must outlive the hook. The callers pass
    // *ctx.progress and keep the hook in the scope of one command.
    return [&sink](const std::string&, int kind, std::int64_t total, std::int64_t done) {
        // The key stays null for a port scan and for unknown kinds. Unknown kinds leave the
        // caption alone but still move the bar below.
        const char* key = kind == dev::kProgressMemoryRead    ? "strDeviceProgressReceived"
                          : kind == dev::kProgressMemoryWrite ? "strDeviceProgressSent"
                                                              : nullptr;
        if (kind == dev::kProgressPortScan) {
            sink.SetCaption(app::Tr("strProgressMSGCOMScanning"));
        } else if (key) {
            sink.SetCaption(app::TrF(key, {done, total}));
        }
        // The maximum goes first, so the new position is not set against the range of an earlier
        // step.
        sink.SetMaximum(total);
        sink.SetPosition(done);
    };
}

// Battery values are held in tenths: a raw 36 is printed as 3.6. Free memory is counted in units
// of 128 bytes, so 100 becomes 12800 in freeMemoryBytes.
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
    // Through a temporary file, so a failed write never leaves a half image under the name.
    std::filesystem::path tmp = file;
    // Appends to the file name itself: image.bin becomes image.bin.part in the same folder, so the
    // rename below stays within one folder.
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // Closing flushes the buffer, so a full disk that shows only at the flush is still seen by
        // the test below. A file that could not be opened ends there too.
        out.close();
        if (!out) {
            // The error_code form keeps a failed removal from throwing in place of the message
            // below.
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            throw Error(app::TrF("strDeviceImageUnwritable", {file.string()}));
        }
    }
    std::error_code ec;
    // With an error_code, a failed rename is reported by the same translated message as a failed
    // write.
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw Error(app::TrF("strDeviceImageUnwritable", {file.string()}));
}

// An empty file gives an empty vector, not an error. Only a file that cannot be opened or read
// throws.
std::vector<std::uint8_t> ReadImage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(app::TrF("strDeviceImageUnreadable", {file.string()}));
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw Error(app::TrF("strDeviceImageUnreadable", {file.string()}));
    return data;
}

// The parser keeps references to the fields of o, so o must live until parsing is over. The shared
// pointer held by the callbacks sees to that.
void AddPortOptions(CLI::App* cmd, DeviceOptions& o) {
    cmd->add_option("--port", o.port, "Serial port: a number 1 to 4 (mapped by the settings) or a device path");
    cmd->add_option("--baud", o.baud, "Baud rate (default: the settings' BaudRate)")
        ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}));
}

}  // namespace

void AddDeviceCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* device = app.add_subcommand("device", "Talk to a T58K analyser over a serial port");
    device->require_subcommand(1);
    // The callbacks hold copies of this pointer, so the options outlive this function. One object
    // is enough because exactly one subcommand is required per run.
    auto opts = std::make_shared<DeviceOptions>();

    auto* info = device->add_subcommand("info", "Read the device's information block (JSON)");
    AddPortOptions(info, *opts);
    info->callback([&ctx, run, opts] {
        run([&] {
            dev::ScopedPumpSink pump(ctx.progress.get());
            dev::DeviceInfoRecord record;
            const dev::PortId port = PortOf(*opts, ctx);
            int code = dev::ReadDeviceInfo(port, BaudOf(*opts, ctx), record);
            // The record is printed even when the link failed, with the result code beside it.
            // Fail comes last because it does not return.
            nlohmann::json j = InfoJson(record);
            j["code"] = code;
            j["port"] = port.Valid() ? port.DevicePath() : opts->port;
            PrintJson(j);
            if (code != dev::kLinkOk) Fail(code);
        });
    });

    auto* read = device->add_subcommand("read", "Read the device's memory image into a file");
    AddPortOptions(read, *opts);
    read->add_option("--out", opts->out, "Memory image file to write")->required();
    read->callback([&ctx, run, opts] {
        run([&] {
            dev::ScopedPumpSink pump(ctx.progress.get());
            dev::ScopedProgressHook hook(TransferHook(*ctx.progress));
            std::size_t size = 0;
            std::vector<std::uint8_t> image;
            int code = dev::ReadMemoryImage(PortOf(*opts, ctx), BaudOf(*opts, ctx), size, image);
            if (code != dev::kLinkOk) {
                // Only a cancelled read is logged, and this must happen before Fail throws.
                if (code == dev::kLinkCancelled) app::Log("Read device interrupted by user");
                Fail(code);
            }
            WriteImage(opts->out, image);
            PrintJson({{"code", code}, {"imageSize", size}, {"out", opts->out}});
        });
    });

    auto* write = device->add_subcommand("write", "Write a memory image file to the device");
    AddPortOptions(write, *opts);
    write->add_option("--image", opts->image, "Memory image file to send")->required();
    write->callback([&ctx, run, opts] {
        run([&] {
            // Read before the link is used, so an unreadable file ends the command without a
            // transfer.
            auto image = ReadImage(opts->image);
            dev::ScopedPumpSink pump(ctx.progress.get());
            dev::ScopedProgressHook hook(TransferHook(*ctx.progress));
            int code = dev::WriteMemoryImage(PortOf(*opts, ctx), BaudOf(*opts, ctx), image);
            if (code != dev::kLinkOk) Fail(code);
            PrintJson({{"code", code}, {"bytesSent", image.size()}});
        });
    });

    auto* scan = device->add_subcommand("scan", "Look for a device on ports 1 to 4 at every baud rate");
    // Scan takes a port number only, so it has its own variable instead of the text in the shared
    // options. Zero means not given, as the range check admits only 1 to 4.
    auto scanPort = std::make_shared<int>(0);
    scan->add_option("--port", *scanPort, "Port number tried first (default: the settings' ComPort)")
        ->check(CLI::Range(1, 4));
    scan->add_option("--baud", opts->baud, "Baud rate tried first (default: the settings' BaudRate)")
        ->check(CLI::IsMember({9600, 19200, 38400, 57600, 115200}));
    scan->callback([&ctx, run, opts, scanPort] {
        run([&] {
            dev::ScopedPumpSink pump(ctx.progress.get());
            dev::ScopedProgressHook hook(TransferHook(*ctx.progress));
            // These two are the starting point of the scan, and the same variables are printed
            // afterwards as the place of the device.
            int port = *scanPort ? *scanPort : ctx.settings.ComPort;
            int baud = BaudOf(*opts, ctx);
            if (!dev::ScanPorts(port, baud)) throw Error(app::Tr("strErrorsListNotFound"));
            PrintJson({{"found", true}, {"port", port}, {"baud", baud}, {"path", dev::PortPath(port)}});
        });
    });
}

}  // namespace vmx::cli
