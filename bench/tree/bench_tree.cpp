// bench_tree [POINTS] [MEASUREMENTS] [DATA_BYTES] [PURGE_MEASUREMENTS] [KEEP_FOLDER]
// Builds a database in a temporary folder, then times, from a cold page cache, reading the
// measurement rows bare (the floor), opening and loading the tree after a clean and after an
// unclean close, and the full check; then marking and purging a plant. Prints wall times and the
// peak resident memory of the load. With KEEP_FOLDER the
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
#include "storage/integrity.h"
#include "support/cold_cache.h"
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

    ctx.CloseAll();
    const fs::path file = folder / storage::kDatabaseFileName;

    // The floor: the rows the tree needs most of, read straight from a cold file.
    {
        vmx::bench::EvictFromCache(file);
        start = Clock::now();
        storage::SqliteDb db(file, storage::OpenMode::ReadOnly);
        storage::Statement st(db, "SELECT ID, PID, NAME FROM Measurements");
        long rows = 0;
        while (st.Step()) ++rows;
        std::printf("floor, cold: select id,pid,name of %ld measurements: %.2f s\n", rows, Seconds(start));
    }

    // Closed cleanly, then after a session that did not close the database (every table checked).
    for (const bool unclean : {false, true}) {
        if (unclean) {
            storage::SqliteDb db(file, storage::OpenMode::ReadWrite);
            db.Exec("PRAGMA user_version = 1");
        }
        vmx::bench::EvictFromCache(file);
        start = Clock::now();
        ctx.OpenAllTables(prompter);
        const double open = Seconds(start);
        const long before = PeakRssMb();
        tree::PlantTree t(tree::kMainTree, ctx);
        start = Clock::now();
        tree::LoadTree(t, prompter, progress);
        const double load = Seconds(start);
        std::printf("cold, %s: open %.2f s (%s), LoadTree %zu nodes %.2f s, together %.2f s, peak resident %ld MB "
                    "(before %ld MB)\n",
                    unclean ? "after an unclean close" : "closed cleanly", open,
                    ctx.LastOpenCheckedFully() ? "full check" : "cheap check", t.NodeCount(), load, open + load,
                    PeakRssMb(), before);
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
