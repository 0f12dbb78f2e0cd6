// export xlsx|csv|uff DB --node PATH... --out FILE|FOLDER: the measurements of nodes to spreadsheet
// workbooks, CSV files or UFF 58 without a display; a JSON summary on stdout.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/open_tree.h"
#include "export/export_run.h"
#include "records/kinds.h"
#include "tree/plant_tree.h"

namespace vmx::cli {
namespace {

// Turns the command line into one export run over chosen nodes of a database. The parser fills
// this struct after checking format, quantity and filter, and RunExport translates it into the
// exporter's options. RunExport loads the instrument coefficients, opens the tree, resolves the
// node paths and hands everything to the exporter. It then prints a JSON summary of written files
// and skipped items.
struct ExportArgs {
    std::string format, db, out, quantity = "own";
    std::vector<std::string> nodes;
    bool perPoint = false, pathInSheetName = false, sheetByName = false, dB = false;
    double filterDb = 0;
};

// The keys must match the list accepted for FORMAT: the lookup uses at(), which throws for a name
// that is not here.
const std::map<std::string, xport::ExportFormat> kFormats = {
    {"xlsx", xport::ExportFormat::Xlsx}, {"csv", xport::ExportFormat::Csv}, {"uff", xport::ExportFormat::Uff}};
// Likewise tied to the names accepted by --quantity. "own" maps to -1, which is none of the three
// quantities and leaves each record its own.
const std::map<std::string, int> kQuantities = {
    {"own", -1}, {"A", records::QuantityA}, {"V", records::QuantityV}, {"S", records::QuantityS}};

void RunExport(const ExportArgs& args, CliContext& ctx) {
    // Done before the tree is opened and data is exported.
    LoadInstrumentCoefficients();
    OpenTree open(args.db, tree::kMainTree, ctx, false, *ctx.prompter);
    std::vector<const tree::TreeNode*> nodes;
    // The vector holds bare pointers and owns nothing, so open has to stay alive until the export
    // is over. The order is that of the command line, and a path given twice is not filtered here.
    for (const std::string& path : args.nodes) nodes.push_back(open.Node(path));

    xport::ExportOptions options;
    options.format = kFormats.at(args.format);
    options.out = args.out;
    options.perPoint = args.perPoint;
    options.pathInSheetName = args.pathInSheetName;
    options.sheetByName = args.sheetByName;
    options.values.quantity = kQuantities.at(args.quantity);
    options.values.dB = args.dB;
    options.values.filterDb = args.filterDb;
    // Not an option of the command: it comes from the settings, as it does for the diagnostics.
    options.noiseReduction = ctx.settings.NoiseReduction;
    const xport::ExportResult result =
        xport::ExportMeasurements(open.tree, nodes, options, *ctx.prompter, *ctx.progress);

    // The summary is also printed when the run was cancelled. The files reported up to then are
    // listed and "cancelled" is true.
    nlohmann::json files = nlohmann::json::array();
    for (const std::filesystem::path& f : result.files) files.push_back(f.string());
    nlohmann::json skipped = nlohmann::json::array();
    // Each skipped item keeps its reason, so a script can tell a partial export from a full one.
    for (const auto& [path, why] : result.skipped) skipped.push_back({{"path", path}, {"reason", why}});
    PrintJson({{"format", args.format},
               {"files", std::move(files)},
               {"sheets", result.written},
               {"skipped", std::move(skipped)},
               {"cancelled", result.cancelled}});
}

}  // namespace

void AddExportCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto args = std::make_shared<ExportArgs>();
    auto* cmd = app.add_subcommand(
        "export", "Export the measurements of nodes to a workbook (xlsx), CSV files or UFF 58 (no display needed)");
    cmd->add_option("FORMAT", args->format, "xlsx, csv or uff")->required()->check(CLI::IsMember({"xlsx", "csv", "uff"}));
    cmd->add_option("DB", args->db, "The database folder")->required();
    cmd->add_option("--node", args->nodes, "Node path (plant/workshop/route/point or #LEVEL:ID); repeatable")
        ->required();
    cmd->add_option("--out", args->out,
                    "The file; the folder with --per-point and for csv (one file per measurement)")
        ->required();
    cmd->add_flag("--per-point", args->perPoint, "A workbook (or UFF file) for each measuring point");
    cmd->add_flag("--path-in-sheet-name", args->pathInSheetName, "Worksheet names start with the point's path");
    cmd->add_flag("--sheet-by-name", args->sheetByName, "Worksheets named after the measurements, not numbered");
    cmd->add_option("--quantity", args->quantity,
                    "Quantity of the level filter, and of FFT spectra in csv and uff: own, A, V or S")
        ->check(CLI::IsMember({"own", "A", "V", "S"}));
    cmd->add_flag("--db-scale", args->dB, "Spectrum amplitudes in decibels");
    // The default 0 leaves the filter off, and negative values are refused while parsing.
    cmd->add_option("--filter-db", args->filterDb,
                    "Workbooks: leave out rows more than this many dB below the maximum (0: every row)")
        ->check(CLI::NonNegativeNumber);
    // The shared pointer is captured by value, so the arguments are still there when the callback
    // runs, after this function has returned.
    cmd->callback([&ctx, run, args] { run([&ctx, args] { RunExport(*args, ctx); }); });
}

}  // namespace vmx::cli
