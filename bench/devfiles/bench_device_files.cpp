// Scans, loads and converts a folder of instrument files (mixed kinds, mostly 800-line spectra)
// and reports files per second with the file system warm; the target is 5,000 files/s.
// Usage: bench_device_files [count] [folder]   (the folder is generated when it does not exist)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/log.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "device/folder_scan.h"
#include "fixtures/instrument_fixtures.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Pass {
    std::size_t files = 0;
    std::size_t records = 0;
    double seconds = 0;
};

Pass RunOnce(const fs::path& folder) {
    using namespace vmx::device;
    Pass p;
    const auto start = Clock::now();
    FileList list;
    ScanFolder(folder, kMeasurementFileFilter, list);
    LoadFiles(list);
    for (const auto& e : list) {
        if (!e.File) continue;
        ++p.files;
        p.records += ConvertFile(*e.File, FileBaseName(e.Path)).size();
    }
    p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const bool own = argc <= 2;
    const fs::path folder = own ? fs::temp_directory_path() / ("vmx-bench-files-" + std::to_string(::getpid())) : fs::path(argv[2]);
    vmx::app::SetLogFile("/dev/null");
    if (!fs::exists(folder)) vmx::fixtures::WriteBenchFolder(folder, count);

    RunOnce(folder);  // warms the file system cache
    Pass best;
    for (int i = 0; i < 3; ++i) {
        const Pass p = RunOnce(folder);
        if (best.seconds == 0 || p.seconds < best.seconds) best = p;
    }
    const double rate = best.files / best.seconds;
    std::printf("files: %zu, records: %zu, time: %.3f s, %.0f files/s (target 5000): %s\n", best.files, best.records,
                best.seconds, rate, rate >= 5000 ? "met" : "NOT MET");
    if (own) fs::remove_all(folder);
    return 0;
}
