// diag bearing / formula / defects and mask check: the diagnostics from the command line.
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/texts.h"
#include "base/error.h"
#include "base/number_format.h"
#include "cli/cli_context.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_calculator.h"
#include "diagnostics/formula.h"
#include "diagnostics/levels.h"
#include "diagnostics/masks.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "base/plant_levels.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"

namespace vmx::cli {
namespace {

// Registers the bearing, formula and defects diagnostics and the mask check. Bearing and formula
// compute from command-line numbers alone, while defects and mask check first call Load, which
// opens a database folder and decodes one measurement. Each command's options sit in a shared
// object that the parser fills and the callback reads later. Results are printed as JSON, except
// that defects prints plain text unless --json is given. The index in this letter table is the
// mode number, and it is used in both directions.
constexpr const char* kModeLetters[3] = {"A", "V", "S"};

// A measurement loaded and decoded from a database folder.
struct LoadedMeasurement {
    // Kept beside the record because the defect calculator and the mask check need the open
    // database as well as the decoded data.
    std::unique_ptr<storage::TdmData> data;
    records::TNodeData rec;
    std::int64_t pointId = 0;
};

// Throws when the folder has no measurement with this id. Otherwise the row is copied into the
// record and decoded, so callers get a record ready for use.
LoadedMeasurement Load(const CliContext& ctx, const std::string& folder, std::int64_t id) {
    LoadedMeasurement m;
    // Reading the coefficients only: a command that looks at data does not rewrite the settings file.
    app::IniFile ini(app::Home::IniFile());
    // Fills the shared coefficients object, and does so ahead of the decoding at the end of this
    // function.
    records::ActiveCoefficients().Load(ini);
    m.data = std::make_unique<storage::TdmData>("Session_1", "VELMRX_DATA");
    // The folder must be set before the first read, since the row lookup below goes through this
    // object.
    m.data->SetFolder(folder);
    const auto row = storage::ReadMeasurementRow(*m.data, id);
    if (!row) throw Error(app::TrF("strDiagMeasurementMissing", {id}));
    m.pointId = row->pointId;
    // The record is built here by hand and not taken from a tree, so its level has to be set
    // explicitly.
    m.rec.Level = kLevelMeasurement;
    records::LoadMeasurement(*row, m.rec);
    // Noise reduction follows the user's settings, so the levels computed later depend on that
    // setting.
    records::DecodeRecord(m.rec, ctx.settings.NoiseReduction);
    return m;
}

// Returns the letter's index: "V" gives 1. An empty text, which means --mode was not given,
// matches nothing and yields the fallback.
int ModeFromLetter(const std::string& letter, int fallback) {
    for (int i = 0; i < 3; ++i) {
        if (letter == kModeLetters[i]) return i;
    }
    return fallback;
}

// Prints at most four decimals and drops trailing zeros: 12.5 stays 12.5.
std::string Number(double v) { return base::FormatPicture("0.####", v); }

}  // namespace

void AddDiagCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* diag = app.add_subcommand("diag", "Bearing frequencies, defect formulas and defect levels");
    diag->require_subcommand(1);

    // diag bearing
    auto geometry = std::make_shared<diagnostics::BearingGeometry>();
    auto* bearing = diag->add_subcommand("bearing", "Defect orders of a rolling bearing from its geometry");
    bearing->add_option("--balls", geometry->balls, "Number of rolling elements")->required();
    bearing->add_option("--ball-diameter", geometry->ballDiameter, "Rolling-element diameter")->required();
    bearing->add_option("--pitch-diameter", geometry->pitchDiameter, "Pitch (separator) diameter")->required();
    // The only optional size. Without it the default of BearingGeometry applies.
    bearing->add_option("--angle", geometry->contactAngle, "Contact angle, taken as radians");
    bearing->callback([run, geometry] {
        run([geometry] {
            // As the bearing dialog: no coefficients until every given size is above zero.
            const auto& g = *geometry;
            // Infinity would pass v > 0, so finiteness is tested separately. NaN fails both tests.
            const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
            // The angle only has to be finite; zero and negative angles are let through, unlike
            // the sizes.
            if (g.balls <= 0 || !positive(g.ballDiameter) || !positive(g.pitchDiameter) || !std::isfinite(g.contactAngle))
                throw Error(app::Tr("strBearingGeometryImpossible"));
            // The five results come in the order outer ring, innner ring, rolling element, cage,
            // rotation. That is the order --coefficients of the formula command expects, so they
            // can be passed on as they are.
            const auto k = diagnostics::BearingCoefficients(g);
            PrintJson({{"outerRing", k[0]}, {"innerRing", k[1]}, {"rollingElement", k[2]}, {"cage", k[3]},
                       {"rotation", k[4]}});
        });
    });

    // diag formula
    struct FormulaArgs {
        std::string formula;
        double rpm = 0;
        // Without --coefficients only the rotation order is 1. The other four frequencies are then
        // zero, and a formula that uses them is evaluated with zero.
        std::vector<double> coefficients{0, 0, 0, 0, 1};
        int balls = 0;
    };
    auto fa = std::make_shared<FormulaArgs>();
    auto* formula = diag->add_subcommand("formula", "Evaluate a defect formula");
    formula->add_option("FORMULA", fa->formula, "The formula, e.g. \"2*[Fvr]\"")->required();
    formula->add_option("--rpm", fa->rpm, "Rotation speed, rpm")->required();
    // Five values are required, and the default also has five, so the fixed indexes 0 to 4 in the
    // callback are valid.
    formula->add_option("--coefficients", fa->coefficients,
                        "Orders of linear-mask lines 1-5: outer ring, inner ring, rolling element, cage, rotation")
        ->delimiter(',')
        ->expected(5);
    formula->add_option("--balls", fa->balls, "Number of rolling elements ([z])");
    formula->callback([run, fa] {
        run([fa] {
            // From revolutions per minute to Hz: 1500 rpm gives f = 25, and an outer ring order of
            // 3.5 then makes v.fout 87.5 Hz.
            const double f = fa->rpm / 60.0;
            const auto& c = fa->coefficients;
            diagnostics::FormulaValues v;
            v.fout = f * c[0];
            v.fin = f * c[1];
            v.fball = f * c[2];
            v.fsep = f * c[3];
            v.fvr = f * c[4];
            // Stays 0 when --balls is not given.
            v.z = fa->balls;
            PrintJson({{"formula", fa->formula}, {"value", diagnostics::EvaluateFormula(fa->formula, v)}});
        });
    });

    // diag defects
    struct DefectsArgs {
        std::string db;
        std::int64_t id = 0;
        bool json = false;
        std::string mode;
        // Negative means not given. Zero cannot serve for that, because a speed of 0 typed by the
        // user is applied.
        double rpm = -1;
    };
    auto da = std::make_shared<DefectsArgs>();
    auto* defects = diag->add_subcommand("defects", "Defect levels of a spectrum for every defect type");
    defects->add_option("DB", da->db, "Database folder")->required();
    defects->add_option("MEASUREMENT_ID", da->id, "ID of the measurement")->required();
    defects->add_flag("--json", da->json, "Print JSON");
    defects->add_option("--mode", da->mode, "Quantity A, V or S (default: the record's own)")
        ->check(CLI::IsMember({"A", "V", "S"}));
    defects->add_option("--rpm", da->rpm, "Rotation speed instead of the point's");
    defects->callback([&ctx, run, da] {
        run([&ctx, da] {
            LoadedMeasurement m = Load(ctx, da->db, da->id);
            const int kind = m.rec.DataKind;
            // The defect levels are read from spectral lines, so time signals and other kinds are
            // turned away before the calculator is built.
            if (kind != records::DataKindFft && kind != records::DataKindOctave) {
                throw Error(app::TrF("strDiagNotSpectrum", {da->id}));
            }
            // The record's own quantity is used unless --mode names another.
            const int mode = ModeFromLetter(da->mode, m.rec.Quantity);
            // The calculator is handed the open database and a pointer to the record inside m. As
            // m is declared first, it is destroyed after calc.
            diagnostics::TDefectCalculator calc(*m.data, mode, &m.rec, m.pointId);
            // Must come before the loop, so that the line frequencies and levels are taken at the
            // new speed. 3000 rpm is passed as 50 Hz.
            if (da->rpm >= 0) calc.SetRotationFrequency(da->rpm / 60.0);
            nlohmann::json types = nlohmann::json::array();
            for (int t = 0; t < calc.DefectTypeCount(); ++t) {
                const auto& type = calc.DefectTypes()[static_cast<std::size_t>(t)];
                nlohmann::json lines = nlohmann::json::array();
                // The calculator addresses a line by the pair of type index and line index, so
                // both loops run on indexes.
                for (int l = 0; l < static_cast<int>(type.lines.size()); ++l) {
                    const auto& line = type.lines[static_cast<std::size_t>(l)];
                    lines.push_back({{"name", line.name},
                                     {"formula", line.formula},
                                     {"harmonics", line.harmonics},
                                     {"frequency", calc.LineFrequency(t, l)},
                                     {"levels", calc.HarmonicLevels(t, l)}});
                }
                // Computed once and used for zone, recommendation and output, so the three agree.
                const double level = calc.TypeLevel(t);
                const int zone = diagnostics::DefectZoneOf(level, type.thresholds[0], type.thresholds[1],
                                                           type.thresholds[2]);
                types.push_back({{"ltype", type.ltype},
                                 {"name", type.name},
                                 {"thresholds", type.thresholds},
                                 {"lines", std::move(lines)},
                                 {"level", level},
                                 {"zone", zone},
                                 {"recommendation", diagnostics::Recommendation(type, level)}});
            }
            // Built for both output forms, since the text form takes its mode and mask flags from
            // here. The clamp keeps a record's quantity outside 0 to 2 from indexing past the
            // letter table. The types are copied, not moved, because the text loop below still
            // reads them.
            const nlohmann::json out = {{"measurement", da->id},
                                        {"point", m.pointId},
                                        {"mode", kModeLetters[std::clamp(mode, 0, 2)]},
                                        {"rotationFrequency", calc.RotationFrequency()},
                                        {"linearMask", calc.LinearMaskData().has_value()},
                                        {"referenceMask", !calc.ReferenceMask().empty()},
                                        {"envelope", m.rec.IntegratorMode == records::IntegratorEnvelope},
                                        {"defects", types}};
            if (da->json) {
                PrintJson(out);
                return;
            }
            std::cout << "Measurement " << da->id << ", mode " << out["mode"].get<std::string>() << ", rotation "
                      << Number(calc.RotationFrequency()) << " Hz" << (out["linearMask"] ? "" : ", no linear mask")
                      << '\n';
            for (const auto& t : types) {
                std::cout << t["name"].get<std::string>() << ": " << Number(t["level"].get<double>()) << " %, zone "
                          << t["zone"].get<int>() << '\n';
                for (const auto& l : t["lines"]) {
                    std::cout << "  " << l["name"].get<std::string>() << " = " << l["formula"].get<std::string>()
                              << ": " << Number(l["frequency"].get<double>()) << " Hz";
                    const auto& levels = l["levels"];
                    // A line without harmonic levels ends after its frequency.
                    if (!levels.empty()) {
                        std::cout << "; levels";
                        for (const auto& v : levels) std::cout << ' ' << Number(v.get<double>());
                    }
                    std::cout << '\n';
                }
                // Types without a recommendation get no extra line.
                const auto& rec = t["recommendation"].get<std::string>();
                if (!rec.empty()) std::cout << "  " << rec << '\n';
            }
        });
    });

    // mask check
    auto* mask = app.add_subcommand("mask", "Spectrum masks of measuring points");
    mask->require_subcommand(1);
    struct CheckArgs {
        std::string db;
        std::int64_t id = 0;
        // Off by default, so a plain check leaves the stored ALARM state as it is.
        bool save = false;
    };
    auto ca = std::make_shared<CheckArgs>();
    auto* check = mask->add_subcommand("check", "Check a spectrum against its point's masks");
    check->add_option("DB", ca->db, "Database folder")->required();
    check->add_option("MEASUREMENT_ID", ca->id, "ID of the measurement")->required();
    check->add_flag("--save", ca->save, "Store the resulting ALARM state in the measurement");
    check->callback([&ctx, run, ca] {
        run([&ctx, ca] {
            LoadedMeasurement m = Load(ctx, ca->db, ca->id);
            const auto r = diagnostics::CheckMasks(*m.data, m.rec, m.pointId);
            // Stored before the summary is printed, so "saved": true appears only after the store
            // call has returned.
            if (ca->save) diagnostics::StoreAlarm(*m.data, ca->id, r.alarm);
            PrintJson({{"measurement", ca->id},
                       {"largestExcess", r.largestExcess},
                       {"alarm", r.alarm},
                       {"masks", r.masksUsed},
                       {"saved", ca->save}});
        });
    });
}

}  // namespace vmx::cli
