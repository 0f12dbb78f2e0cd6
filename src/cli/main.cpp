// velmorix-cli: the core without windows. JSON on stdout, messages on stderr, and a non-zero exit
// with the system's message when a command fails.
#include <cstdlib>
#include <iostream>

#include "app/log.h"
#include "base/error.h"
#include "cli/cli_context.h"

int main(int argc, char** argv) {
    using namespace vmx::cli;
    CLI::App app{"Velmorix command line: databases, archives and instrument data without windows"};
    app.set_version_flag("--version", "velmorix-cli 0.1.0");
    app.require_subcommand(1);

    CliContext ctx;
    app.add_option("--home", ctx.home, "Program home folder (settings, log, Data, Temp)");
    app.add_option("--lang", ctx.lang, "Language of messages and new databases")->check(CLI::IsMember({"en", "ru"}));
    bool answerNo = false;
    app.add_flag("--no", answerNo, "Answer No (or Cancel) to every question instead of Yes");

    int exitCode = 0;
    Runner run = [&](const std::function<void()>& body) {
        try {
            ctx.assumeYes = !answerNo;
            ctx.Prepare();
            body();
        } catch (const vmx::SilentCancel&) {
            exitCode = 2;
        } catch (const std::exception& e) {
            // As in the window program: a failure is logged before it is shown.
            vmx::app::Log(std::string(e.what()) + ".");
            std::cerr << e.what() << '\n';
            exitCode = 1;
        }
    };
    AddTreeCommands(app, ctx, run);
    AddDbCommands(app, ctx, run);
    AddArchiveCommands(app, ctx, run);
    AddDiagCommands(app, ctx, run);
    AddDeviceCommands(app, ctx, run);
    AddRecordCommands(app, ctx, run);
    AddFilesCommands(app, ctx, run);
    AddImportCommands(app, ctx, run);
    AddReportCommands(app, ctx, run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return exitCode;
}
