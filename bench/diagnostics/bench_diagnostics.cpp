// Speed of the defect levels and the mask check on full-size spectra (Google Benchmark).
// Targets: TypeLevel over the eleven delivered defect types of a 3200-line envelope spectrum
// under 2 ms; the mask check of a 3200-line FFT spectrum over three masks under 100 us (the
// comparison; the lookup adds the database reads of the three masks).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/log.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_calculator.h"
#include "diagnostics/masks.h"
#include "records/kinds.h"
#include "base/plant_levels.h"
#include "storage/mask_rows.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx;

// A database in a temporary folder with the delivered defect types, one point at 1500 rpm with
// a standard bearing and spectrum masks of A, V and S.
struct Bench {
    fs::path root;
    storage::TdmData data{"Session_1", "VELMRX_DATA"};
    std::int64_t point = 0;
    records::TNodeData rec;

    Bench() {
        char pattern[] = "/tmp/vmx_bench_diag_XXXXXX";
        root = ::mkdtemp(pattern);
        app::SetLogFile(root / "Velmorix.log");
        fs::create_directories(root / "Data");
        {
            storage::SqliteDb db(root / "Data" / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
            std::ifstream in(fs::path(VMX_BENCH_SOURCE_DIR) / "data" / "seed" / "seed_en.sql");
            std::stringstream sql;
            sql << in.rdbuf();
            sqlite3_exec(db.Handle(), sql.str().c_str(), nullptr, nullptr, nullptr);
        }
        data.SetFolder(root / "Data");
        point = storage::CreateNode(data, kLevelPoint, "P", 1);
        storage::SetPointTacho(data, point, 1500.0);
        diagnostics::LinearMask bearing;
        bearing.geometry = {9, 7.94f, 0, 39, 30, 48};
        bearing.lines = diagnostics::StandardBearingLines(bearing.geometry);
        storage::LinkMask(data, point, 0, diagnostics::CreateLinearMask(data, "6205", bearing));

        rec = records::CreateEmptyRecord(records::DataKindFft, 3200, 0);
        rec.FreqMin = 2;
        rec.FreqMax = 1000;
        rec.RmsA = rec.RmsV = rec.RmsS = 1;
        std::vector<diagnostics::SpectrumMaskEntry> entries(3200);
        for (std::size_t i = 0; i < 3200; ++i) {
            rec.X[i] = 0.3125 * static_cast<double>(i + 1);
            rec.A[i] = rec.V[i] = rec.S[i] = 1.0 + 0.5 * static_cast<double>(i % 37 == 0);
            entries[i] = {static_cast<float>(rec.X[i]), 1.2f};
        }
        for (int mode = 0; mode < 3; ++mode) diagnostics::SaveSpectrumMask(data, entries, rec, point, mode, 0, "m");
    }
    ~Bench() {
        data.CloseAll();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_TypeLevelsEnvelope(benchmark::State& state) {
    Bench& b = Shared();
    b.rec.IntegratorMode = records::IntegratorEnvelope;
    diagnostics::TDefectCalculator calc(b.data, 0, &b.rec, b.point);
    for (auto _ : state) {
        double sum = 0;
        for (int t = 0; t < calc.DefectTypeCount(); ++t) sum += calc.TypeLevel(t);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TypeLevelsEnvelope)->Unit(benchmark::kMicrosecond);

// The comparison itself, with the three masks at hand (as the main window keeps them).
void BM_MaskCheck(benchmark::State& state) {
    Bench& b = Shared();
    b.rec.IntegratorMode = 0;
    const auto masks = diagnostics::MasksToCheck(b.data, b.rec, b.point);
    for (auto _ : state) benchmark::DoNotOptimize(diagnostics::CheckAgainst(b.rec, masks));
}
BENCHMARK(BM_MaskCheck)->Unit(benchmark::kMicrosecond);

// With the lookup and loading of the three masks from the database.
void BM_MaskCheckWithLookup(benchmark::State& state) {
    Bench& b = Shared();
    b.rec.IntegratorMode = 0;
    for (auto _ : state) benchmark::DoNotOptimize(diagnostics::CheckMasks(b.data, b.rec, b.point));
}
BENCHMARK(BM_MaskCheckWithLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
