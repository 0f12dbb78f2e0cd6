// velmorix-cli: the core without windows. JSON on stdout, messages on stderr, and a non-zero exit
// with the system's message when a command fails.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "cli/cli_context.h"

namespace {

// A message may carry a stored name: its control characters are shown, never sent to the terminal.
void PrintMessage(std::string_view text) {
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::cerr << vmx::base::EscapeControlCharacters(line) << '\n';
        start = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vmx::cli;
    // A reader that goes away (| head) makes writes fail instead of killing the run: the command
    // still closes its database, and the failure is reported with a non-zero exit.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"Velmorix command line: databases, archives and instrument data without windows"};
    app.set_version_flag("--version", "velmorix-cli 0.1.0");
    app.require_subcommand(1);

    CliContext ctx;
    app.add_option("--home", ctx.home, "Program home folder (settings, log, Data, Temp)");
    app.add_option("--lang", ctx.lang, "Language of messages and new databases")->check(CLI::IsMember({"en", "ru"}));
    bool answerNo = false;
    app.add_flag("--no", answerNo, "Answer No (or Cancel) to every question instead of Yes");
    app.add_flag("--force", ctx.force, "Answer Yes also to questions that empty, purge or overwrite");
    app.add_flag("--repair", ctx.repair, "Repair a damaged database the command meets (as db repair does)");
    // The run's options may follow the command too (velmorix-cli db create FOLDER --force).
    app.fallthrough();

    int exitCode = 0;
    Runner run = [&](const std::function<void()>& body) {
        try {
            ctx.assumeYes = !answerNo;
            ctx.Prepare();
            body();
            RequireStdoutWritten();
        } catch (const vmx::SilentCancel&) {
            // The window shows nothing here, but a script must learn why the exit is not 0.
            std::cerr << vmx::app::Tr("strCommandCancelled") << '\n';
            exitCode = 2;
        } catch (const std::exception& e) {
            // As in the window program: a failure is logged before it is shown.
            vmx::app::Log(std::string(e.what()) + ".");
            PrintMessage(e.what());
            exitCode = 1;
        }
    };
    AddTreeCommands(app, ctx, run);
    AddDbCommands(app, ctx, run);
    AddDbCareCommands(app, ctx, run);
    AddBackupCommands(app, ctx, run);
    AddArchiveCommands(app, ctx, run);
    AddDiagCommands(app, ctx, run);
    AddDeviceCommands(app, ctx, run);
    AddRecordCommands(app, ctx, run);
    AddFilesCommands(app, ctx, run);
    AddImportCommands(app, ctx, run);
    AddReportCommands(app, ctx, run);
    AddExportCommands(app, ctx, run);
    AddTemplateCommands(app, ctx, run);
    AddTrendCommands(app, ctx, run);
#ifdef VMX_CLI_CHARTS
    AddChartCommands(app, ctx, run);
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return exitCode;
}
