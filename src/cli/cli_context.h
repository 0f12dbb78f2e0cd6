#pragma once
// What every command of velmorix-cli shares: the program home, the language, the way it answers
// the core's questions and how it reports progress.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/interaction.h"
#include "app/settings.h"

namespace vmx::device {
class DeviceContents;
}

namespace vmx::cli {

struct CliContext {
    std::filesystem::path home;  // --home, else the program home
    std::string lang;            // --lang en|ru, else the settings file's language
    bool assumeYes = true;       // questions are answered Yes unless --no
    bool force = false;          // --force: questions that empty, purge or overwrite are answered Yes too
    bool repair = false;         // --repair: a damaged database met by the command is repaired
    std::unique_ptr<app::Prompter> prompter;
    std::unique_ptr<app::ProgressSink> progress;
    app::ProgramSettings settings;  // the settings file of the home, read by Prepare
    // Runs once the options are parsed, before the chosen command: applies home and language.
    void Prepare();
};

// The run's prompter with the answers a command's options give: questions and folder choices by
// key (see ForwardingPrompter), the name the command was given and the collision choice.
class CommandPrompter final : public app::ForwardingPrompter {
public:
    explicit CommandPrompter(app::Prompter& run) : ForwardingPrompter(run) {}
    // Answers the name dialog once. Asked again (the name was refused), the dialog is cancelled
    // rather than answered with the same name forever.
    void GiveName(std::string name);
    // Answers every collision question, each written to stderr with the choice.
    std::optional<app::CollisionChoice> collision;

    std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override;
    std::optional<std::string> InputName(const std::string& caption, const std::string& prompt,
                                         const std::string& initial, std::size_t, bool) override {
        return InputText(caption, prompt, initial);
    }
    app::CollisionChoice ChooseAction(const std::string& message) override;

private:
    std::optional<std::string> name_;
    bool named_ = false;
};

// Writes to stdout, keeping the reason of the first failure for RequireStdoutWritten.
void WriteStdout(std::string_view text, bool flush);
// Throws vmx::Error with the system's reason when what was written to stdout did not all arrive
// (a full disk, a closed pipe): called after the last write, it flushes first.
void RequireStdoutWritten();
// Prints JSON on stdout. Stored text that is not UTF-8 is written with replacement characters:
// output never fails on what is already in a database.
void PrintJson(const nlohmann::json& j);
// JSON written while it is produced, byte for byte as PrintJson prints the whole value, so that
// output growing with the data never has to be held at once. Object keys must come in the
// order PrintJson prints them (sorted). The closing newline follows the outermost value.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    ~JsonWriter() {
        try {
            Flush();
        } catch (const std::exception&) {
            // unwinding already; the run's last check of stdout reports it
        }
    }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    // The next member of the object being written.
    void Key(std::string_view key);
    // A whole value: an element of the array, or the member after Key.
    void Value(const nlohmann::json& value);

private:
    void Open(char bracket);
    void Close(char bracket);
    void StartValue();
    void Indent(std::size_t depth);
    // Written in large pieces: a stream write per character is most of the time on a big tree.
    void Flush();
    void FlushWhenFull() {
        if (buffer_.size() >= kFlushBytes) Flush();
    }

    static constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
    std::ostream& out_;
    std::string buffer_;
    std::vector<int> counts_;  // elements written so far, per open container
    bool keyed_ = false;        // a key was written and its value is next
};

// Bytes as lower-case hexadecimal digits, two per byte.
std::string Hex(std::span<const std::uint8_t> bytes);

// Throws vmx::Error when FOLDER is missing or is a file.
void RequireFolder(const std::filesystem::path& folder);
// Throws vmx::Error saying why FOLDER is not a database these commands can open.
void RequireDatabase(const std::filesystem::path& folder);
// Text as it may be stored: refuses bytes that are not UTF-8 with the reason.
const std::string& RequireText(const std::string& text);

// Each area of the program adds its subcommands; `run` receives the command body.
using Runner = std::function<void(std::function<void()>)>;
void AddTreeCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddDbCommands(CLI::App& app, CliContext& ctx, const Runner& run);
// Adds pack, transfer and the older format's table commands to the `db` command AddDbCommands made.
void AddDbCareCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddBackupCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddArchiveCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddDiagCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddDeviceCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddRecordCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddFilesCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddImportCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddReportCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddExportCommands(CLI::App& app, CliContext& ctx, const Runner& run);
void AddTemplateCommands(CLI::App& app, CliContext& ctx, const Runner& run);
// `device upload`, under the device command.
void AddDeviceUploadCommand(CLI::App& device, CliContext& ctx, const Runner& run);
void AddTrendCommands(CLI::App& app, CliContext& ctx, const Runner& run);
// Built with the chart layer only (it needs Qt Widgets).
void AddChartCommands(CLI::App& app, CliContext& ctx, const Runner& run);

// Placing what was read from an instrument into a database (import_commands.cpp); the device
// commands use it for `device read --place`.
struct PlacingOptions {
    std::string db;            // database folder; nothing is placed when empty
    std::string under;         // the selected node's path; the tree's first node when empty
    std::string onCollision;   // replace, create, skip or cancel; else the run's default answer
    bool noiseReduction = false;
};
void AddPlacingOptions(CLI::App* cmd, PlacingOptions& options, bool dbRequired);
// Places the contents and returns the counts as JSON. A Cancel in the collision question
// leaves the database as it was and is reported with "cancelled": true.
nlohmann::json PlaceContents(device::DeviceContents& contents, const PlacingOptions& options, CliContext& ctx);
// The instrument calibration coefficients of the settings file, which the conversion uses.
void LoadInstrumentCoefficients();

}  // namespace vmx::cli
