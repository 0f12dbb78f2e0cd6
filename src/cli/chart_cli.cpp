// chart DB ID --out FILE: a measurement's chart as the graph window draws it (the point's
// spectrum mask, linear-mask lines and the middle line included), saved as a picture without a
// display.
#include <QString>
#include <qcustomplot.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "graphs/overlays.h"
#include "graphs/spectrum_mask.h"
#include "graphs/spectrum_view.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "render/charts/chart_picture.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/record_plot.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
using namespace vmx::records;

// Loads one measurement from a database, decodes it and draws it on an off-screen QCustomPlot,
// then saves the picture and prints a JSON summary of what was drawn. The command line fills the
// arguments, and DrawChart passes them through a SpectrumView, whose resulting state, more than
// the raw options, steers the drawing. The order matters: the record is decoded before the view
// gets it, and the Qt application exists before the plot.
struct ChartArgs {
    std::string folder;
    std::int64_t id = 0;
    std::string out;
    std::string mode;  // A, V or S; empty: the record's own quantity
    bool dB = false;
    bool orders = false;
    int width = 1000;
    int height = 600;
};

// Whatever is not A or V counts as S. That is sound because the check on --mode lets only these
// three letters through in either case, and an empty mode is never passed here.
int ModeOf(const std::string& letter) {
    if (letter == "A" || letter == "a") return QuantityA;
    if (letter == "V" || letter == "v") return QuantityV;
    return QuantityS;
}

// The checks on the database, the record and the options all come before the plot is created, so a
// request they refuse leaves no picture file.
void DrawChart(const ChartArgs& args, CliContext& ctx) {
    {
        app::IniFile ini(app::Home::IniFile());
        ActiveCoefficients().Load(ini);
    }
    const fs::path folder = args.folder;
    RequireDatabase(folder);
    storage::TdmData data("chart", "chart");
    data.SetFolder(folder);
    TNodeData rec;
    if (!storage::LoadNodeForDisplay(data, kLevelMeasurement, args.id, rec))
        throw Error(app::TrF("recCliNoMeasurement", {args.id}));
    DecodeRecord(rec, ctx.settings.NoiseReduction);
    // This chart is built only to see whether there is anything to draw, in the record's own
    // quantity, and is then dropped; the real drawing happens further down.
    if (BuildRecordChart(rec, rec.Quantity, false, false).Empty())
        throw Error(app::TrF("strChartNothingToDraw", {args.id}));

    // The window's state for the options, with the window's rules and messages.
    graphs::SpectrumView view(data, *ctx.prompter);
    // The view needs the record first: the questions below, whether a mode or orders can be
    // chosen, are asked about it.
    view.SetRecord(rec);
    view.SetThreeLineValues(ctx.settings.ThreePointAverage);
    // Without --mode the view keeps the mode it has for the record, and no check is made that
    // could refuse it.
    if (!args.mode.empty()) {
        if (!view.ModeEnabled()) throw Error(app::Tr("strChartModeFftOnly"));
        view.SetMode(ModeOf(args.mode));
    }
    if (args.dB) view.SetDecibels(true);
    if (args.orders) {
        if (!view.OrdersAvailable()) throw Error(app::Tr("strChartOrdersFftOnly"));
        // ToggleOrders refuses by returning a message, which becomes the command's error; no
        // message means it went through.
        if (const auto message = view.ToggleOrders()) throw Error(*message);
    }

    // QApplication keeps references to argc and argv for its whole life, so they are static. The
    // name is a writable array because argv takes char*, and the list ends in a null pointer as
    // argv must.
    static int argc = 1;
    static char name[] = "velmorix-cli";
    static char* argv[] = {name, nullptr};
    // QCustomPlot is a widget, and Qt aborts when a widget is made without an application. Being
    // declared before the plot, this local is also destroyed after it.
    const auto application = charts::EnsureChartApplication(argc, argv);
    QCustomPlot plot;
    plot.resize(args.width, args.height);
    charts::SetUpChart(plot);
    // Everything drawn is read back from the view, so a mode or scale it settled on shows even
    // where no option was given.
    charts::DrawRecord(view.Record(), plot, view.Mode(), view.Decibels(), view.ThreeLineValues());

    // What the window adds over the record: the middle line of an envelope spectrum, and for
    // spectra the point's masks over the record's frequency range.
    const auto middle = graphs::WindowMiddleLine(rec, view.Decibels());
    charts::SetSeriesPoints(plot, SeriesMiddleLine, middle);
    // Stays 0 when the record has no masks, so the summary still carries the key.
    std::size_t linearLines = 0;
    if (view.MasksAvailable()) {
        charts::SetSeriesPoints(plot, SeriesMask, view.MaskPoints());
        // The defect lines are requested only between the lowest and highest x of this record.
        const AxisRange x = graphs::RecordXRange(rec);
        const auto lines = graphs::DefectItemLines(data, view.PointId(), rec, 0, view.ActiveRpm(), x.min, x.max);
        if (!lines.empty()) charts::SetVerticalLines(plot, SeriesLinearMask, lines);
        linearLines = lines.size();
    }
    // Asks the view and not the option, since the view holds the speed the labels are computed
    // with.
    if (view.InOrders()) charts::ShowOrders(plot, view.ActiveRpm());
    charts::SaveChartPicture(plot, QString::fromStdString(args.out), args.width, args.height);

    const int mode = view.Mode();
    const std::size_t maskPoints = view.MaskPoints().size();
    static const char* const kModes[] = {"A", "V", "S"};
    // Printed after the save, so the summary appears only if saving did not throw. The mode index
    // is clamped to the three names: -1 would print A and 5 would print S.
    PrintJson({{"chart", args.out},
               {"id", args.id},
               {"kind", int(rec.DataKind)},
               {"mode", kModes[std::clamp(mode, 0, 2)]},
               {"dB", view.Decibels()},
               {"orders", args.orders},
               {"width", args.width},
               {"height", args.height},
               {"maskPoints", maskPoints},
               {"linearLines", linearLines},
               {"middleLine", middle.size()}});
}

}  // namespace

void AddChartCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto args = std::make_shared<ChartArgs>();
    auto* cmd = app.add_subcommand("chart", "Save a measurement's chart as the graph window draws it (no display needed)");
    cmd->add_option("DBFOLDER", args->folder, "The database folder")->required();
    cmd->add_option("ID", args->id, "The measurement's ID")->required();
    cmd->add_option("--out", args->out, "Picture file: .png, .jpg, .bmp, .pdf or .svg")->required();
    cmd->add_option("--mode", args->mode, "Unit mode of an FFT spectrum: A, V or S (default: its own)")
        ->check(CLI::IsMember({"A", "V", "S", "a", "v", "s"}));
    cmd->add_flag("--db-scale", args->dB, "Amplitudes in decibels");
    cmd->add_flag("--orders", args->orders, "Bottom-axis labels in orders of the point's rotation speed");
    // The limits apply to typed values: 49 is refused while parsing, and leaving the option out
    // keeps 1000.
    cmd->add_option("--width", args->width, "Picture width in pixels")->check(CLI::Range(50, 20000));
    cmd->add_option("--height", args->height, "Picture height in pixels")->check(CLI::Range(50, 20000));
    cmd->callback([&ctx, run, args] { run([&ctx, args] { DrawChart(*args, ctx); }); });
}

}  // namespace vmx::cli
