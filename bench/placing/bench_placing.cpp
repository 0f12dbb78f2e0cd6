// Places a folder of instrument files (mixed kinds, mostly 800-line spectra) into an empty
// database, then the same folder again, where every name exists already and is skipped, the way
// the program does: the scan keeps the files' names, each placing reads the files one by one.
// As in the window, the placings read the copies the read keeps (so that the files can be
// placed after the drive is gone); making them is timed apart.
// Targets: 2,000 files/s for the first placing, 5,000 files/s for the second. The scan is timed
// apart; the peak resident memory is reported at the end, beside the floor measured before the
// folder was scanned (the database open and empty), so that what the files cost shows.
// Usage: bench_placing [count] [folder]   (the folder is generated when it does not exist)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/interaction.h"
#include "app/log.h"
#include "device/device_contents.h"
#include "device/folder_scan.h"
#include "fixtures/instrument_fixtures.h"
#include "storage/dm_data.h"
#include "support/empty_database.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vmx;

namespace {

double PeakMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Report(const char* what, std::size_t files, double seconds, double target) {
    const double rate = files / seconds;
    std::printf("%-28s %zu files, %.3f s, %.0f files/s (target %.0f): %s\n", what, files, seconds, rate, target,
                rate >= target ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const fs::path work = fs::temp_directory_path() / ("vmx-bench-placing-" + std::to_string(::getpid()));
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : work / "files";
    app::SetLogFile("/dev/null");
    if (!fs::exists(folder)) fixtures::WriteBenchFolder(folder, count);

    storage::TdmData ctx("Session_bench", "VELMRX_BENCH");
    app::DefaultPrompter prompter(true);  // collisions: Skip all
    bench::OpenEmptyDatabase(ctx, work / "db", prompter);
    const double floorMb = PeakMb();

    auto start = Clock::now();
    device::FoundFiles found;
    device::ScanFolder(folder, device::kMeasurementFileFilter, found);
    const double readSeconds = Seconds(start);
    const std::size_t files = found.size();
    // What a read in the window adds: a private copy of every file, which the placings then read.
    start = Clock::now();
    found.KeepCopies(work / "copies");
    const double copySeconds = Seconds(start);

    device::DeviceContents contents;
    contents.SetFiles(std::move(found), folder, "000000000");
    // The folders name routes and points; a selected route names the plant and workshop.
    device::PlacingSelection selection;
    selection.level = 2;
    selection.names = {"Bench plant", "Bench shop", "Any route"};
    start = Clock::now();
    const device::PlacingResult first = contents.PlaceInto(ctx, selection, prompter, false);
    const double firstSeconds = Seconds(start);
    start = Clock::now();
    const device::PlacingResult again = contents.PlaceInto(ctx, selection, prompter, false);
    const double againSeconds = Seconds(start);

    std::printf("scan                         %zu files, %.3f s, %.0f files/s\n", files, readSeconds,
                files / readSeconds);
    std::printf("copies kept                  %zu files, %.3f s, %.0f files/s\n", files, copySeconds,
                files / copySeconds);
    Report("placing into an empty db", files, firstSeconds, 2000);
    Report("placing again (all skipped)", files, againSeconds, 5000);
    std::printf("measurements added %d, skipped on the second run %d, nodes created %d\n", first.measurementsAdded,
                again.measurementsSkipped, first.nodesCreated);
    std::printf("peak resident memory: %.1f MB (floor %.1f MB: the database open, nothing scanned)\n", PeakMb(), floorMb);
    ctx.CloseAll();
    fs::remove_all(work);
    return 0;
}
