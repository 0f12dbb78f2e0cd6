// Opening a record is load + decode with every derived value; averaging runs over whole
// selections of spectra. Targets on the reference machine: a 6400-line converted FFT under
// 20 us, a 16384-sample time signal under 40 us, 1000 spectra of 3200 lines under 50 ms.
// The heap is left as the program has it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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
    // As the pages open a measurement: into the record they keep, after the row is read.
    static void OpenInto(const MeasurementRow& row, TNodeData& rec) {
        Release(rec);
        rec.Level = 4;
        LoadMeasurement(row, rec);
        DecodeRecord(rec, false);
    }
    TNodeData Open() const {
        TNodeData rec;
        OpenInto(Row(), rec);
        return rec;
    }
};

// Record after record into the same record, as the window shows them.
void OpenRepeatedly(benchmark::State& state, int kind, int n) {
    const MeasurementRow row = StoredRow(kind, n).Row();
    TNodeData rec;
    for (auto _ : state) {
        StoredRow::OpenInto(row, rec);
        benchmark::DoNotOptimize(rec.RmsA);
        benchmark::DoNotOptimize(rec.PeakToPeak);
    }
}

// A record of its own each time: the first record a window opens.
void OpenFresh(benchmark::State& state, int kind, int n) {
    const MeasurementRow row = StoredRow(kind, n).Row();
    for (auto _ : state) {
        TNodeData rec;
        StoredRow::OpenInto(row, rec);
        benchmark::DoNotOptimize(rec.RmsA);
        benchmark::DoNotOptimize(rec.PeakToPeak);
    }
}

void BM_OpenConvertedFft6400(benchmark::State& state) { OpenRepeatedly(state, DataKindFft, 6400); }
BENCHMARK(BM_OpenConvertedFft6400)->Unit(benchmark::kMicrosecond);

void BM_OpenTimeSignal16384(benchmark::State& state) { OpenRepeatedly(state, DataKindSignal, 16384); }
BENCHMARK(BM_OpenTimeSignal16384)->Unit(benchmark::kMicrosecond);

void BM_OpenConvertedFft6400Fresh(benchmark::State& state) { OpenFresh(state, DataKindFft, 6400); }
BENCHMARK(BM_OpenConvertedFft6400Fresh)->Unit(benchmark::kMicrosecond);

void BM_OpenTimeSignal16384Fresh(benchmark::State& state) { OpenFresh(state, DataKindSignal, 16384); }
BENCHMARK(BM_OpenTimeSignal16384Fresh)->Unit(benchmark::kMicrosecond);

// The floor of an open: the stored values copied into the four arrays of a record, nothing
// derived. Measured beside the opens, it shows how busy the machine is at that moment.
void BM_FloorCopyIntoFourArrays(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> stored(n, 0.5);
    std::vector<double> x(n), a(n), v(n), s(n);
    for (auto _ : state) {
        for (auto* to : {&x, &a, &v, &s}) std::memcpy(to->data(), stored.data(), n * sizeof(double));
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorCopyIntoFourArrays)->Arg(6400)->Arg(16384)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
