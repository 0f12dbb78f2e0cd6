// bench_tree [POINTS] [MEASUREMENTS] [DATA_BYTES] [PURGE_MEASUREMENTS] [KEEP_FOLDER]
// Builds a database in a temporary folder, then times LoadTree over it and marking and purging a
// plant, printing wall times and the peak resident memory of the load. With KEEP_FOLDER the
// database is built there once and reused by later runs (the purged plant is not kept).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/interaction.h"
#include "app/log.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/versions.h"
#include "support/large_plant.h"
#include "tree/tree_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}


}  // namespace

int main(int argc, char** argv) {
    const long points = argc > 1 ? std::atol(argv[1]) : 10000;
    const long measurements = argc > 2 ? std::atol(argv[2]) : 1000000;
    const std::size_t bytes = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 64;
    const long purgeMeasurements = argc > 4 ? std::atol(argv[4]) : 100000;

    const bool keep = argc > 5;
    fs::path root;
    if (keep) {
        root = argv[5];
    } else {
        char pattern[] = "/tmp/vmx_bench_tree_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return 1;
        root = pattern;
    }
    app::SetLogFile(root / "Velmorix.log");
    const fs::path folder = root / "Data";
    const bool reuse = keep && fs::exists(folder / storage::kDatabaseFileName);
    if (!reuse) {
        fs::create_directories(folder);
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
        storage::CreateSchema(db);
        storage::WriteConfig(folder, storage::kCurrentVersion, 0, 1, 1);
    }
    storage::TdmData ctx("Session_1", "VELMRX_DATA");
    ctx.SetFolder(folder);
    app::DefaultPrompter prompter(false);
    app::NullProgress progress;

    auto start = Clock::now();
    if (!reuse) {
        vmx::bench::FillLargePlant(ctx, "Big", points, measurements, bytes);
        std::printf("fill: %ld points, %ld measurements of %zu bytes: %.2f s\n", points, measurements, bytes,
                    Seconds(start));
    }

    start = Clock::now();
    ctx.OpenAllTables(prompter);
    std::printf("opening every table with checks: %.2f s\n", Seconds(start));

    {
        const long before = PeakRssMb();
        tree::PlantTree t(tree::kMainTree, ctx);
        start = Clock::now();
        tree::LoadTree(t, prompter, progress);
        std::printf("LoadTree: %zu nodes in %.2f s, peak resident %ld MB (before %ld MB)\n", t.NodeCount(),
                    Seconds(start), PeakRssMb(), before);
    }

    const auto plant = vmx::bench::FillLargePlant(ctx, "Purged", std::max(1L, purgeMeasurements / 1000), purgeMeasurements, bytes);
    start = Clock::now();
    storage::MarkDeleted(ctx, plant, 0);
    const double mark = Seconds(start);
    start = Clock::now();
    storage::PurgeAllDeleted(ctx);
    std::printf("mark plant of %ld measurements: %.2f s, purge: %.2f s\n", purgeMeasurements, mark, Seconds(start));

    ctx.CloseAll();
    if (!keep) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    return 0;
}
