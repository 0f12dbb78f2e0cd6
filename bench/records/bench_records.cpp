// Opening a record is load + decode with every derived value; averaging runs over whole
// selections of spectra. Targets on the reference machine: a 6400-line converted FFT under
// 20 us, a 16384-sample time signal under 40 us, 1000 spectra of 3200 lines under 50 ms.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "records/decoding.h"
#include "records/kinds.h"
#include "records/node_data.h"

namespace {

using namespace vmx::records;

void Put16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) { std::memcpy(b.data() + off, &v, 2); }

// A converted record with explicit sizes: `n` doubles after a calibration block with gain 1.
struct StoredRow {
    std::vector<std::uint8_t> header = std::vector<std::uint8_t>(74, 0);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(256, 0);
    int kind;

    StoredRow(int recordKind, int n) : kind(recordKind) {
        header[2] = 1;                 // Hanning
        header[15] = 3;                // doubles, explicit sizes
        Put16(header, 12, 32768);      // sensitivity 1
        header[14] = 15;
        Put16(header, 10, 100);        // sampling period, us
        Put16(header, 20, static_cast<std::uint16_t>(n));
        Put16(header, 64, 1000);       // Fmax
        Put16(data, 0, 32768);         // gain 1
        Put16(data, 18, 15);
        data.resize(256 + 8 * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double v = 0.01 + std::fabs(std::sin(i * 0.01));
            std::memcpy(data.data() + 256 + 8 * static_cast<std::size_t>(i), &v, 8);
        }
    }
    MeasurementRow Row() const {
        MeasurementRow r;
        r.id = 1;
        r.kind = kind;
        r.header.assign(header.begin(), header.end());
        r.data.assign(data.begin(), data.end());
        return r;
    }
    TNodeData Open() const {
        TNodeData rec;
        rec.Level = 4;
        LoadMeasurement(Row(), rec);
        DecodeRecord(rec, false);
        return rec;
    }
};

void BM_OpenConvertedFft6400(benchmark::State& state) {
    const StoredRow row(DataKindFft, 6400);
    for (auto _ : state) {
        TNodeData rec = row.Open();
        benchmark::DoNotOptimize(rec.RmsA);
    }
}
BENCHMARK(BM_OpenConvertedFft6400)->Unit(benchmark::kMicrosecond);

void BM_OpenTimeSignal16384(benchmark::State& state) {
    const StoredRow row(DataKindSignal, 16384);
    for (auto _ : state) {
        TNodeData rec = row.Open();
        benchmark::DoNotOptimize(rec.PeakToPeak);
    }
}
BENCHMARK(BM_OpenTimeSignal16384)->Unit(benchmark::kMicrosecond);

void BM_AverageFft1000x3200(benchmark::State& state) {
    const StoredRow row(DataKindFft, 3200);
    std::vector<TNodeData> records(1000, row.Open());
    std::vector<const TNodeData*> selection;
    for (const TNodeData& r : records) selection.push_back(&r);
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<TNodeData> averages = AverageRecords(selection, method);
        benchmark::DoNotOptimize(averages.front().RmsA);
    }
}
BENCHMARK(BM_AverageFft1000x3200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// A running program's heap keeps the pages it has used; without this, glibc hands the freed
// arrays back to the system after every iteration and the benchmark measures page faults
// (very costly in sandboxed hosts) instead of decoding. --fresh-heap keeps glibc's defaults.
int main(int argc, char** argv) {
    bool freshHeap = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--fresh-heap") freshHeap = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    if (!freshHeap) {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
