// Report benchmarks (the catalogue, the FFT report of 1,000 spectra, the summary of 100 points,
// the tree preview). Run offscreen: QT_QPA_PLATFORM=offscreen bench_reports
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "records/kinds.h"
#include "records/node_data.h"
#include "render/report_layout.h"
#include "render/report_output.h"
#include "reports/measurement_reports.h"
#include "reports/small_reports.h"
#include "reports/summary_report.h"
#ifdef VMX_BENCH_PREVIEW
#include "report_preview.h"
#endif

namespace {

using namespace vmx;

// Times making reports out of synthetic data. Spectra supplies decoded records for the catalogue,
// FFT and summary cases, which hand ReportToPdf a builder; it runs the builder, the layout and the
// PDF writer inside the timed loop and publishes the page count and peak memory. The tree cases
// share TreeDocument and end at a page image or a shown window instead of a PDF. The benchmark
// functions own the records and pass them on as raw pointers, so the records must outlive the
// loop.
double MaxRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024;
}

// 800-line velocity spectra with a few harmonics, as decoded records.
std::vector<std::unique_ptr<records::TNodeData>> Spectra(int count) {
    std::vector<std::unique_ptr<records::TNodeData>> out;
    for (int i = 0; i < count; ++i) {
        // 801 points give 800 intervals: with a step of 1.25, X runs from 0 to 1000.
        auto rec = std::make_unique<records::TNodeData>(records::CreateEmptyRecord(records::DataKindFft, 801, records::QuantityV));
        rec->Level = 4;
        rec->PointCount = 801;
        for (std::size_t k = 0; k < rec->X.size(); ++k) {
            rec->X[k] = 1.25 * static_cast<double>(k);
            // Every 20th point, so every 25 on X, carries a peak that falls off with k: 3.05 at k
            // = 0, 1.55 at k = 100. The rest stays between 0.03 and 0.07, and adding i shifts the
            // sine so that the records differ.
            const double v = 0.05 + (k % 20 == 0 ? 3.0 / (1 + static_cast<double>(k) / 100) : 0.02 * std::sin(static_cast<double>(k + i)));
            rec->A[k] = v * 10;
            rec->V[k] = std::fabs(v);
            rec->S[k] = v / 10;
        }
        rec->RmsV = 1.234;
        // Twenty records share a route: record 39 becomes Point 39 of Route 1.
        rec->Path = "Plant/Shop/Route " + std::to_string(i / 20) + "/Point " + std::to_string(i) + " (FFT)";
        rec->Name = "FFT " + std::to_string(i);
        rec->Loaded = true;
        out.push_back(std::move(rec));
    }
    return out;
}

// Builds a document with `build`, lays it out and writes it as a PDF, each iteration; counts the
// pages and the peak memory.
void ReportToPdf(benchmark::State& state, const std::function<reports::Document()>& build) {
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        const reports::Document doc = build();
        const render::ReportLayout layout(doc);
        pages = layout.PageCount();
        QString error;
        if (!render::WritePdf(layout, dir.filePath(QStringLiteral("report.pdf")), &error)) state.SkipWithError("pdf");
    }
    state.counters["pages"] = pages;
    // ru_maxrss is the peak of the whole process so far, so this figure cannot fall below that of
    // a benchmark that ran earlier.
    state.counters["maxrss_MB"] = MaxRssMb();
}

void BM_Catalogue200Pages(benchmark::State& state) {
    // Made before the timed loop, so generating the spectra does not count.
    const auto recs = Spectra(200);
    reports::ReportInput in;
    for (const auto& r : recs) in.records.push_back(r.get());
    ReportToPdf(state, [&] { return reports::BuildCatalogueReport(in); });
}
BENCHMARK(BM_Catalogue200Pages)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The FFT report of 1,000 spectra of 800 lines (value tables, summaries, no parameters) to PDF.
void BM_FftReport1000(benchmark::State& state) {
    const auto recs = Spectra(1000);
    reports::ReportInput in;
    in.settings.printParameters = false;
    for (const auto& r : recs) in.records.push_back(r.get());
    ReportToPdf(state, [&] { return reports::BuildFftReport(in); });
}
BENCHMARK(BM_FftReport1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The summary report of 100 points with 50 spectra each and three followed frequencies per point
// (harmonics, subharmonics, sidebands), to PDF.
void BM_Summary100Points(benchmark::State& state) {
    // The 100 points share these 50 spectra, so memory holds 50 records and not 5,000.
    const auto recs = Spectra(50);
    std::vector<const records::TNodeData*> measurements;
    for (const auto& r : recs) measurements.push_back(r.get());
    reports::PointFrequencies settings;
    settings.rpm = 1500;
    // 25 and 50 fall on peaks of the spectra, while 137.5 is index 110, no multiple of 20, and
    // falls between two peaks.
    for (double f : {25.0, 50.0, 137.5}) {
        reports::FrequencyRow row;
        row.freq = f;
        row.active = true;
        row.harmK = 4;
        row.subHarmK = 2;
        row.modK = 2;
        row.modFreq = 2.5;
        settings.tables[records::QuantityV].push_back(row);
    }
    // The tabs of the 100 points are worked out inside the builder, so that work is timed along
    // with the layout and the PDF.
    ReportToPdf(state, [&] {
        std::vector<reports::SummaryPoint> points;
        for (int p = 0; p < 100; ++p) {
            reports::SummaryPoint point{p + 1, "Plant/Shop/Route/Point " + std::to_string(p), settings, {}};
            point.tabs = reports::SummaryTabsOf(settings, measurements);
            points.push_back(std::move(point));
        }
        return reports::SummaryDocument(points, {});
    });
}
BENCHMARK(BM_Summary100Points)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// About 26 000 rows: 500 pages of the tree report.
reports::Document TreeDocument() {
    reports::ReportInput in;
    for (int p = 0; p < 10; ++p) {
        // Rows go in depth first, each parent ahead of its children, and the fourth value is true
        // for the last child of its parent. The loops give 10 + 100 + 500 + 25,000 = 25,610 rows.
        in.tree.push_back({0, "Plant " + std::to_string(p), true, p == 9, true, 0});
        for (int w = 0; w < 10; ++w) {
            in.tree.push_back({1, "Workshop " + std::to_string(w), true, w == 9, true, 1});
            for (int r = 0; r < 5; ++r) {
                in.tree.push_back({2, "Route " + std::to_string(r), true, r == 4, true, 2});
                for (int q = 0; q < 50; ++q) in.tree.push_back({3, "Point " + std::to_string(q), false, q == 49, true, 3});
            }
        }
    }
    return reports::BuildTreeReport(in);
}

void BM_TreeFirstPage(benchmark::State& state) {
    // Built once outside the loop: the timing covers laying out the document and drawing its first
    // page.
    const reports::Document doc = TreeDocument();
    int pages = 0;
    for (auto _ : state) {
        const render::ReportLayout layout(doc);
        pages = layout.PageCount();
        // Keeps the compiler from dropping an image that nothing else uses.
        benchmark::DoNotOptimize(layout.PageImage(0, 96));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_TreeFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

#ifdef VMX_BENCH_PREVIEW
void BM_TreePreviewShown(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        // Here the document is built anew inside the timing, unlike in BM_TreeFirstPage, so the
        // two figures do not compare directly.
        gui::ReportPreview preview(TreeDocument());
        preview.show();
        // show() leaves painting to the event loop, so pending events are handled before the
        // iteration ends.
        QApplication::processEvents();
        pages = preview.PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_TreePreviewShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
#endif

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before that. A platform or display the caller has set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
