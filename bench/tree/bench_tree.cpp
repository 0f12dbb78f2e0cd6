// bench_tree [POINTS] [MEASUREMENTS] [DATA_BYTES] [PURGE_MEASUREMENTS] [KEEP_FOLDER] [RUNS]
// Builds a database in a temporary folder, then, RUNS times (default 3) in pairs, times from a
// cold page cache the floor (the measurement rows' ID, PID and NAME read bare through sqlite3)
// and opening and loading the tree after a clean close; the same pair again with the pages
// cached. Prints every run, the medians and the ratios to the floor of the same runs, and the
// peak resident memory of the load. Then, once, the open after an unclean close, the full check,
// and marking and purging a plant (PURGE_MEASUREMENTS 0 leaves these out). With KEEP_FOLDER the
// database is built there once and reused by later runs (the purged plant is not kept).
//
// The figures quoted for a million measurements (Release build, build-rel):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_tree
//   build-rel/bin/bench_tree 10000 1000000 64 1000 DIR 5
// Goal: the cold load (open + LoadTree) within 2x of the cold floor.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/versions.h"
#include "storage/integrity.h"
#include "support/cold_cache.h"
#include "support/large_plant.h"
#include "support/tree_floor.h"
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long points = argc > 1 ? std::atol(argv[1]) : 10000;
    const long measurements = argc > 2 ? std::atol(argv[2]) : 1000000;
    const std::size_t bytes = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 64;
    const long purgeMeasurements = argc > 4 ? std::atol(argv[4]) : 100000;

    const bool keep = argc > 5;
    const long runs = std::max(1L, argc > 6 ? std::atol(argv[6]) : 3L);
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

    ctx.CloseAll();
    const fs::path file = folder / storage::kDatabaseFileName;

    // Pairs in the same run, so that the ratios hold while the machine's load changes.
    std::vector<double> floorCold, loadCold, floorWarm, loadWarm, openCold;
    std::size_t nodes = 0;
    long before = 0;
    for (long run = 0; run < runs; ++run) {
        floorCold.push_back(vmx::bench::TreeFloorSeconds(file, true));
        vmx::bench::EvictFromCache(file);
        start = Clock::now();
        ctx.OpenAllTables(prompter);
        openCold.push_back(Seconds(start));
        if (run == 0) before = PeakRssMb();
        {
            tree::PlantTree t(tree::kMainTree, ctx);
            tree::LoadTree(t, prompter, progress);
            loadCold.push_back(Seconds(start));
            nodes = t.NodeCount();
        }
        floorWarm.push_back(vmx::bench::TreeFloorSeconds(file, false));
        {
            tree::PlantTree t(tree::kMainTree, ctx);
            start = Clock::now();
            tree::LoadTree(t, prompter, progress);
            loadWarm.push_back(Seconds(start));
        }
        ctx.CloseAll();
        std::printf("run %ld: cold: floor %.3f s, open %.3f s, open + LoadTree %.3f s; warm: floor %.3f s, "
                    "LoadTree %.3f s\n",
                    run + 1, floorCold.back(), openCold.back(), loadCold.back(), floorWarm.back(), loadWarm.back());
    }
    std::printf("median of %ld, %zu nodes: cold: floor %.3f s, open + LoadTree %.3f s (%.2fx, %s check); warm: "
                "floor %.3f s, LoadTree %.3f s (%.2fx); peak resident %ld MB (before %ld MB)\n",
                runs, nodes, Median(floorCold), Median(loadCold), Median(loadCold) / Median(floorCold),
                ctx.LastOpenCheckedFully() ? "full" : "cheap", Median(floorWarm), Median(loadWarm),
                Median(loadWarm) / Median(floorWarm), PeakRssMb(), before);
    if (purgeMeasurements <= 0) {
        if (!keep) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
        return 0;
    }

    // After a session that did not close the database: every table checked.
    {
        {
            storage::SqliteDb db(file, storage::OpenMode::ReadWrite);
            db.Exec("PRAGMA user_version = 1");
        }
        vmx::bench::EvictFromCache(file);
        start = Clock::now();
        ctx.OpenAllTables(prompter);
        const double open = Seconds(start);
        tree::PlantTree t(tree::kMainTree, ctx);
        start = Clock::now();
        tree::LoadTree(t, prompter, progress);
        std::printf("cold, after an unclean close: open %.2f s (%s), LoadTree %.2f s\n", open,
                    ctx.LastOpenCheckedFully() ? "full check" : "cheap check", Seconds(start));
        ctx.CloseAll();
    }

    // The full check as the window runs it in the background.
    {
        vmx::bench::EvictFromCache(file);
        start = Clock::now();
        storage::SqliteDb db(file, storage::OpenMode::ReadOnly);
        const auto names = storage::CurrentTableNames();
        const auto damage = storage::CheckTables(db, names);
        std::printf("full check, cold: %.2f s, %zu damaged tables\n", Seconds(start), damage ? damage->size() : 0);
    }
    ctx.OpenAllTables(prompter);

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
