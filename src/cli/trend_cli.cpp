// trend DB --node PATH...: the FFT spectra at and below the nodes stacked on one grid, one value
// per spectrum (the level of a band or the amplitude at a frequency), the fitted line and the
// dates at which it crosses the limits, as JSON; optionally the forecast chart as a picture.
// resource DB POINTPATH: the remaining resource of a locomotive's measuring point.
#include <QString>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/plant_levels.h"
#include "cli/cli_context.h"
#include "cli/open_tree.h"
#include "records/kinds.h"
#ifdef VMX_CLI_CHARTS
#include <qcustomplot.h>

#include "render/charts/chart_picture.h"
#include "render/charts/forecast_plot.h"
#endif
#include "storage/dm_data.h"
#include "tree/node_paths.h"
#include "tree/plant_tree.h"
#include "tree/selection_records.h"
#include "trends/forecast.h"
#include "trends/node_resource.h"
#include "trends/stack.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;

// The command-line options write straight into these fields, so the initial values are the
// defaults of options left out. An empty band or chart, or an unset cursor, means that it was not
// asked for.
struct TrendArgs {
    std::string folder;
    std::vector<std::string> nodes;
    std::string mode;  // A, V or S; empty: the first spectrum's own quantity
    std::string band;  // F1:F2
    std::optional<double> cursor;
    double lower = 0, upper = 10;
    std::string chart;
};

std::string DateText(double day) { return base::FormatDayCount("dd.mm.yyyy hh:nn:ss", day); }

// A missing day becomes JSON null, so the key that holds it is still there for the reader of the
// output.
nlohmann::json DateJson(const std::optional<double>& day) {
    if (!day) return nullptr;
    return {{"day", *day}, {"date", DateText(*day)}};
}

// Takes exactly two whole numbers with a colon between them, the first not above the second.
// "10:200" gives {10, 200} and "50:50" is allowed, while "200:10" fails the order test. Every
// refusal ends in the same error, which quotes the text as typed.
trends::BandLimits ParseBand(const std::string& text) {
    const auto colon = text.find(':');
    try {
        if (colon != std::string::npos) {
            std::size_t used1 = 0, used2 = 0;
            const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
            // std::stoi throws on text without a number and on one too large for an int; the catch
            // below swallows both, so that they reach the common error at the end.
            const int from = std::stoi(a, &used1), to = std::stoi(b, &used2);
            // std::stoi stops quietly at the first character it cannot use. For "10:20.5" it reads
            // 20 and sets used2 to 2, while b has 4 characters, so the comparison of lengths is
            // what rejects it.
            if (used1 == a.size() && used2 == b.size() && from <= to) return {from, to};
        }
    } catch (const std::exception&) {
    }
    throw Error(app::TrF("strTrendBadBand", {text}));
}

void RunTrend(const TrendArgs& args, CliContext& ctx) {
    // Parsed before the database is touched, so a mistyped band fails at once.
    const std::optional<trends::BandLimits> band =
        args.band.empty() ? std::nullopt : std::optional(ParseBand(args.band));
    const fs::path folder = args.folder;
    RequireDatabase(folder);
    LoadInstrumentCoefficients();
    OpenTree open(folder, tree::kMainTree, ctx, false, *ctx.prompter);
    tree::PlantTree& plant = open.tree;
    const std::vector<const tree::TreeNode*> nodes = open.Nodes(args.nodes);
    tree::RecordRules rules;
    rules.templates = false;
    // Records of kinds that cannot be stacked are filtered out while loading; what the loader
    // reports as skipped is listed with its reason at the end of the JSON.
    rules.kinds = [](int kind) { return trends::StackableKind(kind, false); };
    rules.noiseReduction = ctx.settings.NoiseReduction;
    tree::SelectionRecords loaded = tree::LoadSelectionRecords(plant, nodes, rules);
    // The code below takes the front spectrum and fits a line through the values, so an empty
    // selection has to end here.
    if (loaded.records.empty()) throw Error(app::Tr("strTrendNoSpectra"));
    std::vector<records::TNodeData> spectra;
    // The records are moved out, which leaves loaded.records with emptied objects. From here on
    // only loaded.skipped may be used.
    for (auto& rec : loaded.records) spectra.push_back(std::move(*rec));
    auto ordered = trends::OrderForStack(std::move(spectra), *ctx.prompter);
    // No result counts as a cancel and not as an error with a message of its own.
    if (!ordered) throw SilentCancel();
    // Has to be read before the next statement moves the spectra into the view.
    const int ownMode = ordered->front().Quantity;

    trends::StackView view(std::move(*ordered));
    static const char* const kModes[] = {"A", "V", "S"};
    // The clamp keeps the index inside kModes: a quantity of 5 becomes 2, which is S. The loop
    // then lets --mode override it; an empty mode equals none of the letters, so the first
    // spectrum's own quantity stays.
    int mode = std::clamp(ownMode, 0, 2);
    for (int m = 0; m < 3; ++m)
        if (args.mode == kModes[m]) mode = m;
    view.Build(mode);
    if (band) view.SetBand(band);
    // The frequency is turned into an index by the view, so this comes after Build. The JSON later
    // reports the view's own cursor frequency, not the number typed.
    if (args.cursor) view.SetCursorIndex(view.IndexAtOrBeyond(*args.cursor));
    // One value per spectrum is expected, in the order of the view, because the JSON loop below
    // pairs them by position.
    const std::vector<trends::DatedValue> values = args.cursor ? view.CursorTrend() : view.BandTrend();
    const trends::Forecast forecast = trends::ForecastCrossing(values, args.lower, args.upper);

#ifdef VMX_CLI_CHARTS
    if (!args.chart.empty()) {
        // Qt keeps using argc and argv for as long as the application object lives, hence the
        // static storage.
        static int argc = 1;
        static char name[] = "velmorix-cli";
        static char* argv[] = {name, nullptr};
        // A widget such as QCustomPlot needs an application object. Holding it in a local declared
        // before the plot makes the plot go first at the end of the block.
        const auto application = charts::EnsureChartApplication(argc, argv);
        QCustomPlot plot;
        plot.resize(1000, 600);
        charts::DrawForecast(plot, values, forecast, QString::fromStdString(records::QuantityName(view.Mode())));
        charts::SaveChartPicture(plot, QString::fromStdString(args.chart), 1000, 600);
    }
#else
    // A build without charts refuses the option before any JSON is printed, so a caller is not
    // left looking for a picture.
    if (!args.chart.empty()) throw Error(app::Tr("strTrendNoCharts"));
#endif

    nlohmann::json spectraJson = nlohmann::json::array();
    // Runs in step with s, as values holds its entries in the order of the spectra.
    std::size_t v = 0;
    for (std::size_t s = 0; s < view.Count(); ++s) {
        const records::TNodeData& rec = view.Record(s);
        spectraJson.push_back({{"path", rec.Path},
                               {"name", rec.Name},
                               {"id", rec.Id},
                               {"lines", rec.PointCount},
                               {"day", rec.CreationDate},
                               {"date", DateText(rec.CreationDate)},
                               {"value", values[v++].value}});
    }
    nlohmann::json skipped = nlohmann::json::array();
    for (const tree::SkippedRecord& s : loaded.skipped)
        skipped.push_back({{"path", s.path}, {"reason", tree::SkipReasonText(s.reason)}});
    nlohmann::json out = {{"mode", view.ModeLetter()},
                          {"grid", view.GridSpacing()},
                          {"spectra", std::move(spectraJson)},
                          {"line", {{"a", forecast.line.a}, {"b", forecast.line.b}}},
                          {"lower", {{"limit", args.lower}, {"crossing", DateJson(forecast.lowerCrossing)}}},
                          {"upper", {{"limit", args.upper}, {"crossing", DateJson(forecast.upperCrossing)}}},
                          {"trend", {{"from", DateJson(forecast.trend.x1)}, {"to", DateJson(forecast.trend.x2)}}},
                          {"skipped", std::move(skipped)}};
    // Exactly one of the two keys is written, and it tells the reader how the values were
    // measured. Without --band the limits are those the view holds by itself.
    if (args.cursor) out["cursor"] = view.CursorFrequency();
    else out["band"] = {view.MinX(), view.MaxX()};
    if (!args.chart.empty()) out["chart"] = args.chart;
    PrintJson(out);
}

// Works on the database directly, without loading the tree. The path must lead to a measuring
// point; a plant, workshop or route is refused with its own message, apart from the one for a path
// not found.
void RunResource(const std::string& db, const std::string& path) {
    const fs::path folder = db;
    RequireDatabase(folder);
    storage::TdmData context("Session_resource", "VELMRX_RESOURCE");
    context.SetFolder(folder);
    const auto key = tree::ResolveNodePath(context, path);
    if (!key) throw Error(app::TrF("strTreeNodeNotFound", {path}));
    if (key->level != kLevelPoint) throw Error(app::TrF("strResourceNotPoint", {path}));
    const trends::NodeResource r = trends::ComputeNodeResource(context, key->id);
    nlohmann::json points = nlohmann::json::array();
    for (const trends::ResourcePoint& p : r.points)
        points.push_back({{"mileage", p.mileage}, {"dBm", p.dbm}, {"date", p.label}, {"day", p.date}});
    nlohmann::json out = {{"point", path},
                          {"points", std::move(points)},
                          {"mileageMissing", r.mileageMissing},
                          {"limit", r.limit},
                          {"line", {{"a", r.fit.a}, {"b", r.fit.b}}},
                          {"predicted", r.predicted},
                          {"residualLife", r.residualText}};
    // The number is left out when no lines are shown, so a reader has to test for the key;
    // residualLife is there in either case.
    if (r.linesShown) out["remaining"] = r.remaining;
    PrintJson(out);
}

}  // namespace

// The options keep references to the argument fields and the callbacks run after this function has
// returned. The callbacks therefore hold the arguments through a shared_ptr, while ctx is only
// borrowed and must outlive the app.
void AddTrendCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto args = std::make_shared<TrendArgs>();
    auto* cmd = app.add_subcommand("trend", "Stack FFT spectra and forecast when a band or frequency crosses limits");
    cmd->add_option("DB", args->folder, "The database folder")->required();
    cmd->add_option("--node", args->nodes, "Node path (plant/workshop/route/point or #LEVEL:ID); repeatable")
        ->required();
    // The check lets through just the letters RunTrend compares with, so a mode it does not know
    // cannot silently fall back to the first spectrum's.
    cmd->add_option("--mode", args->mode, "Unit mode: A, V or S (default: the first spectrum's own)")
        ->check(CLI::IsMember({"A", "V", "S"}));
    auto* bandOption = cmd->add_option("--band", args->band, "Band F1:F2 in whole Hz (default: every line)");
    cmd->add_option("--cursor", args->cursor, "Amplitude at this frequency, Hz, instead of a band level")
        ->excludes(bandOption);
    cmd->add_option("--lower", args->lower, "Lower limit (default 0)");
    cmd->add_option("--upper", args->upper, "Upper limit (default 10)");
    cmd->add_option("--chart", args->chart, "Forecast chart picture: .png, .jpg, .bmp, .pdf or .svg");
    cmd->callback([&ctx, run, args] { run([&ctx, args] { RunTrend(*args, ctx); }); });

    // first is the database folder and second the path of the point.
    auto resource = std::make_shared<std::pair<std::string, std::string>>();
    auto* res = app.add_subcommand("resource", "The remaining resource of a locomotive's measuring point");
    res->add_option("DB", resource->first, "The database folder")->required();
    res->add_option("POINTPATH", resource->second, "The measuring point (plant/workshop/route/point or #3:ID)")
        ->required();
    res->callback([run, resource] { run([resource] { RunResource(resource->first, resource->second); }); });
}

}  // namespace vmx::cli
