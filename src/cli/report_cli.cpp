// report KIND DB --node PATH... --pdf OUT: a report of the nodes' records (or of their part of the
// tree) rendered to PDF without a display; a JSON summary on stdout.
#include <QGuiApplication>
#include <QString>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/ini_file.h"
#include "app/settings_store.h"
#include "app/home.h"
#include "base/error.h"
#include "base/number_format.h"
#include "cli/cli_context.h"
#include "cli/open_tree.h"
#include "diagnostics/masks.h"
#include "records/coefficients.h"
#ifdef VMX_CLI_CHARTS
#include "render/charts/chart_picture.h"
#include "render/charts/printed_chart.h"
#endif
#include "render/report_layout.h"
#include "render/report_output.h"
#include "reports/common.h"
#include "reports/mask_series.h"
#include "reports/registry.h"
#include "reports/report_options.h"
#include "reports/small_reports.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "tree/node_paths.h"
#include "tree/tree_loader.h"
#include "tree/plant_tree.h"
#include "tree/selection_records.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;

// Filled by the parser and read only once the callback runs. A field left at its default means the
// option was not given, so saved settings stay in force for it.
struct ReportArgs {
    std::string kind, folder, pdf, lang;
    std::vector<std::string> nodes;
    bool landscape = false;
    // The catalogue's options, off where the dialog starts with them on.
    bool noMasks = false, noLinearMasks = false, decibels = false, noProperties = false, nameOnly = false,
         monochrome = false;
    // The measurement reports' options over those their dialogs keep.
    std::optional<double> filterDb;
    // Empty when --average is absent; otherwise "arithmetic" or "rms", the two words the option's
    // check admits.
    std::string average;
    bool averageOnly = false;
};

// The dialog's options of one report form, then what the command line says.
reports::MeasurementOptions OptionsOf(const app::SettingsStore& store, std::string_view form, const ReportArgs& args) {
    // The saved options are the base and each switch only adds to them. Decibels saved as on stay
    // on without --db-scale, and no switch here turns them off.
    reports::MeasurementOptions o = reports::LoadMeasurementOptions(store, form);
    if (args.decibels) o.decibels = true;
    if (args.landscape) o.orientation = 1;
    // The optional tells "not given" from 0: without the option the saved filter stays, 0 switches
    // the filter off, and 40 switches it on with a 40 dB limit.
    if (args.filterDb) {
        o.filter = *args.filterDb > 0;
        o.filterValue = *args.filterDb;
    }
    if (!args.average.empty()) {
        o.showAverage = true;
        o.averageMethod = args.average == "rms" ? reports::AverageMethod::MeanSquare : reports::AverageMethod::Arithmetic;
    }
    // Sets both flags, so --average-only works without --average and then uses the averaging
    // method saved for the form.
    if (args.averageOnly) o.showAverage = o.averageOnly = true;
    return o;
}

void RunReport(const ReportArgs& args, CliContext& ctx) {
    const reports::ReportKind* kind = reports::FindReport(args.kind);
    if (kind == nullptr) throw Error(app::TrF("rptCliUnknownReport", {args.kind}));
    const fs::path folder = args.folder;
    RequireFolder(folder);
    // With an error code the check returns false instead of throwing a filesystem error, so an
    // unreadable path also ends in the message below.
    std::error_code ec;
    if (!fs::is_regular_file(folder / storage::kDatabaseFileName, ec))
        throw Error(app::TrF("strNoDatabaseInFolder", {folder.string()}));
    {
        // The coefficients are loaded before any record is read or any report built. The block
        // ends the life of the ini object as soon as they are in.
        app::IniFile ini(app::Home::IniFile());
        records::ActiveCoefficients().Load(ini);
    }

    // This object owns the data context and the tree. The references, node pointers and lambdas
    // below all lead into it, so it has to outlive the build.
    OpenTree open(folder, tree::kMainTree, ctx, false, *ctx.prompter);
    storage::TdmData& context = open.context;
    tree::PlantTree& plant = open.tree;
    const std::vector<const tree::TreeNode*> nodes = open.Nodes(args.nodes);

    reports::ReportInput in;
    in.settings = reports::ReportSettingsOf(ctx.settings);
    if (args.landscape) in.settings.paperOrientation = 1;
    // The input keeps only the address of this local, so it must stay in the function's scope
    // until the build is done.
    diagnostics::DatabaseMaskNames masks(context);
    in.masks = &masks;
    in.maskSeries = reports::DatabaseMaskSeries(context);
    // The command line names the exceptions, hence the negations: with no flags the catalogue has
    // masks, linear masks, properties and colour, but no decibels.
    in.catalogue.masks = !args.noMasks;
    in.catalogue.linearMasks = !args.noLinearMasks;
    in.catalogue.decibels = args.decibels;
    in.catalogue.properties = !args.noProperties;
    in.catalogue.nameOnly = args.nameOnly;
    in.catalogue.coloured = !args.monochrome;
    {
        // Each form has its own saved options, and the same command-line switches are laid over
        // all three. The results are values, so the store can go at the end of the block.
        const app::SettingsStore store(app::Home::IniFile());
        in.fftOptions = OptionsOf(store, reports::kFormFft, args);
        in.octaveOptions = OptionsOf(store, reports::kFormOctave, args);
        in.apfcOptions = OptionsOf(store, reports::kFormApfc, args);
    }
    in.data = &context;
    in.estimationCriterion = ctx.settings.EstimationCriterion;
    // The chart as the graph window opens it, with the measurement's remark.
    in.shownChart = [&](const records::TNodeData& rec) {
        return std::optional(
            reports::OpenedWindowChart(context, *ctx.prompter, rec, ctx.settings.ThreePointAverage));
    };
    in.remark = [&](const records::TNodeData& rec) { return storage::ReadDataRemark(context, rec.Id); };
    tree::SelectionRecords loaded;
    // A report takes either tree rows or measurement records. For tree reports the loaded
    // selection stays empty and adds nothing to the skipped list.
    if (kind->source == reports::ReportSource::Tree) {
        for (const tree::TreeNode* node : nodes)
            for (reports::TreeRow& row : reports::TreeRowsOf(*node, true)) in.tree.push_back(std::move(row));
    } else {
        // Every record goes to the report, which says itself what it does not print.
        tree::RecordRules rules;
        rules.noiseReduction = ctx.settings.NoiseReduction;
        // Assigned to a variable declared outside the branch, because the record pointers are used
        // by the build and the skipped list by the JSON at the end.
        loaded = tree::LoadSelectionRecords(plant, nodes, rules);
        in.records = loaded.Pointers();
    }
    // A printed page writes numbers and dates as its language does; the JSON below stays plain.
    base::SetDisplayLocale(app::LanguageLocale(app::TextTable::Instance().ActiveLanguage()));
    reports::Document doc = kind->build(in);
    // Applied after the build, so the flag decides the page orientation whatever the report itself
    // put in the document.
    if (args.landscape) doc.landscape = true;
    // An empty PDF would read as a report of nothing wrong: say why there is none instead.
    if (doc.printed == 0) {
        // With no skipped entry there is no reason to give; otherwise the path and reason of the
        // first one stand for the rest.
        if (doc.skipped.empty()) throw Error(app::Tr("rptCliNothingPrinted"));
        throw Error(app::TrF("rptCliNothingPrintedWhy", {doc.skipped.front().first, doc.skipped.front().second}));
    }

    // Qt keeps references to argc and argv for the life of the application object, so these are
    // static and not temporaries.
    static int argc = 1;
    static char name[] = "velmorix-cli";
    static char* argv[] = {name, nullptr};
#ifdef VMX_CLI_CHARTS
    // Record charts printed as the windows draw them.
    const auto app = charts::EnsureChartApplication(argc, argv);
    // Comes after the application exists and before the layout is made, so the layout already
    // finds the chart printing in place.
    charts::InstallPrintedCharts();
#else
    const auto app = render::EnsurePaintingApplication(argc, argv);
#endif
    const render::ReportLayout layout(doc);
    // Notes go to stderr, which leaves stdout with nothing but the JSON summary.
    for (const std::string& note : layout.Notes()) std::cerr << note << '\n';
    QString error;
    // The local variable app hides the namespace of that name, but a name before :: is looked up
    // only among namespaces and types, so app::TrF still resolves.
    if (!render::WritePdf(layout, QString::fromStdString(args.pdf), &error))
        throw Error(app::TrF("rptCliPdfFailed", {args.pdf, error.toStdString()}));

    // Joins two lists in one form: records refused while loading, then those the report refused.
    // Two of the first and one of the second give three entries.
    nlohmann::json skipped = nlohmann::json::array();
    for (const tree::SkippedRecord& s : loaded.skipped)
        skipped.push_back({{"path", s.path}, {"reason", tree::SkipReasonText(s.reason)}});
    for (const auto& [path, why] : doc.skipped) skipped.push_back({{"path", path}, {"reason", why}});
    // Printed last, so a summary on stdout means that the PDF was written.
    PrintJson({{"report", std::string(kind->id)},
               {"name", doc.name},
               {"pdf", args.pdf},
               {"pages", layout.PageCount()},
               {"printed", doc.printed},
               {"skipped", std::move(skipped)}});
}

}  // namespace

// Only declares the command; the work waits for the callback. The arguments are shared because
// parsing happens after this function has returned, and ctx must outlive the parser.
void AddReportCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto args = std::make_shared<ReportArgs>();
    std::vector<std::string> ids;
    std::string list;
    // The accepted words and the help text both come from the registry, so a report added there is
    // offered here without a change.
    for (const reports::ReportKind& r : reports::AllReports()) {
        ids.emplace_back(r.id);
        list += (list.empty() ? "" : ", ") + std::string(r.id);
    }
    auto* cmd = app.add_subcommand("report", "Render a report of a database's nodes to PDF (no display needed)");
    cmd->add_option("KIND", args->kind, "Report: " + list)->required()->check(CLI::IsMember(ids));
    cmd->add_option("DB", args->folder, "The database folder")->required();
    cmd->add_option("--node", args->nodes, "Node path (plant/workshop/route/point or #LEVEL:ID); repeatable")
        ->required();
    cmd->add_option("--pdf", args->pdf, "The PDF file to write")->required();
    cmd->add_option("--lang", args->lang, "Language of the report")->check(CLI::IsMember({"en", "ru"}));
    cmd->add_flag("--landscape", args->landscape, "Landscape pages");
    cmd->add_flag("--no-masks", args->noMasks, "Catalogue: without the points' spectrum masks");
    cmd->add_flag("--no-linear-masks", args->noLinearMasks, "Catalogue: without the linear-mask lines");
    cmd->add_flag("--db-scale", args->decibels, "Catalogue and measurement reports: amplitudes in decibels");
    cmd->add_flag("--no-properties", args->noProperties, "Catalogue: no properties under the charts");
    cmd->add_flag("--name-only", args->nameOnly, "Catalogue: properties are the path and name only");
    cmd->add_flag("--monochrome", args->monochrome, "Catalogue: spectra in black");
    cmd->add_option("--filter-db", args->filterDb,
                    "Measurement reports: keep the lines within this many dB of the record's maximum (0: all)")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--average", args->average, "Measurement reports: print the averages too, by this method")
        ->check(CLI::IsMember({"arithmetic", "rms"}));
    cmd->add_flag("--average-only", args->averageOnly, "Measurement reports: print the averages only");
    cmd->callback([&ctx, run, args] {
        // Set before run is called, so the language is in ctx when the work starts.
        if (!args->lang.empty()) ctx.lang = args->lang;
        run([&ctx, args] { RunReport(*args, ctx); });
    });
}

}  // namespace vmx::cli
