// Places route files of growing size (every entry a template on the same point) into an empty
// database. Placing must stay linear in the number of entries: the time per entry of the largest
// file may be at most twice that of the smallest.
// Usage: bench_route_placing [smallest entries] (then twice and four times as many)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "device/file_loader.h"
#include "device/file_placing.h"
#include "device/folder_scan.h"
#include "device/route_files.h"
#include "fixtures/instrument_fixtures.h"
#include "storage/dm_data.h"
#include "support/empty_database.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vmx;

namespace {

// Seconds to place a route file of `entries` templates.
double PlaceRouteFile(const fs::path& work, std::size_t entries) {
    const fs::path folder = work / ("routes" + std::to_string(entries));
    std::vector<std::vector<std::uint8_t>> raw;
    raw.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i)
        raw.push_back(fixtures::SpectrumRouteEntry(2, "Plant/Shop/Route/Point", "T" + std::to_string(i),
                                                   fixtures::SpectrumTask{}));
    fixtures::WriteFile(folder / "Point" / "routes.src", device::BuildRouteFile(2, raw));

    storage::TdmData ctx("Session_bench", "VELMRX_BENCH");
    app::DefaultPrompter prompter(true);
    bench::OpenEmptyDatabase(ctx, folder / "db", prompter);

    device::FileList list;
    device::ScanFolder(folder / "Point", device::kRouteFileFilter, list);
    device::LoadFiles(list);
    device::PlacingSelection selection;
    selection.level = 2;
    selection.names = {"Bench plant", "Bench shop", "Any route"};
    const auto start = Clock::now();
    const device::PlacingResult r = device::PlaceFiles(ctx, list, selection, folder, prompter);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (r.measurementsAdded != static_cast<int>(entries))
        std::printf("placed %d of %zu entries\n", r.measurementsAdded, entries);
    ctx.CloseAll();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t smallest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 3000;
    const fs::path work = fs::temp_directory_path() / ("vmx-bench-routes-" + std::to_string(::getpid()));
    app::SetLogFile("/dev/null");
    double first = 0, last = 0;
    for (std::size_t n : {smallest, 2 * smallest, 4 * smallest}) {
        const double s = PlaceRouteFile(work, n);
        const double perEntry = s / static_cast<double>(n) * 1e6;
        std::printf("route file of %6zu entries: %.3f s, %.1f us per entry\n", n, s, perEntry);
        if (first == 0) first = perEntry;
        last = perEntry;
    }
    fs::remove_all(work);
    const bool linear = last <= 2 * first;
    std::printf("time per entry grows %.2fx from the smallest to the largest file (target at most 2x): %s\n",
                last / first, linear ? "met" : "NOT MET");
    return linear ? 0 : 1;
}
