// bench_graph_window [RUNS]
// Times the spectrum window offscreen: opening on a 6400-line FFT spectrum until its first paint,
// a cursor step (arrow key) with its repaint on that spectrum and on a 2^20-sample time signal,
// and switching the unit mode and dB. Prints the median and the range of RUNS runs (default 15).
// Run it with QT_QPA_PLATFORM=offscreen without a display.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/home.h"
#include "app/log.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "spectrum_window.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/versions.h"
#include "support/frame_timing.h"
#include "support/scripted_prompter.h"

namespace {

using namespace vmx;

records::TNodeData Spectrum(int lines) {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, lines, records::QuantityA);
    rec.Path = "Bench/FFT";
    for (int i = 0; i < lines; ++i) {
        const auto k = static_cast<std::size_t>(i);
        rec.X[k] = i * 0.25;
        const double peak = (i % 100 == 0) ? 5.0 : 0.0;
        rec.A[k] = 0.01 + 0.005 * std::sin(i * 0.37) + peak;
        rec.V[k] = rec.A[k] * 2;
        rec.S[k] = rec.A[k] * 3;
    }
    return rec;
}

records::TNodeData Signal(int samples) {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindSignal, samples, records::QuantityA);
    rec.Path = "Bench/Signal";
    for (int i = 0; i < samples; ++i) {
        const auto k = static_cast<std::size_t>(i);
        rec.X[k] = i * 0.05;
        rec.A[k] = std::sin(i * 0.01) + 0.3 * std::sin(i * 0.173);
        rec.V[k] = rec.S[k] = rec.A[k];
    }
    return rec;
}

// Lets the window handle what is queued (its queued replots included) and paints it now: what
// the user waits for, no more (a forced full replot would hide a layer-only repaint).
void Paint(gui::SpectrumWindow& w) {
    QCoreApplication::processEvents();
    w.repaint();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir home;
    app::Home::Init(home.path().toStdString());
    app::SetLogFile(app::Home::LogFile());
    const auto folder = app::Home::Dir() / "Data";
    std::filesystem::create_directories(folder);
    {
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
        storage::CreateSchema(db);
    }
    storage::WriteConfig(folder, storage::kCurrentVersion, 0, 1, 1);
    storage::TdmData ctx("Session_1", "VELMRX_DATA");
    ctx.SetFolder(folder);
    test::ScriptedPrompter prompter;
    gui::GraphSources sources;
    sources.data = &ctx;
    sources.prompter = &prompter;

    const records::TNodeData fft = Spectrum(6400);
    const records::TNodeData signal = Signal(1 << 20);

    std::vector<double> open, stepFft, stepSignal, mode, dB;
    for (int r = 0; r < runs; ++r) {
        {
            gui::SpectrumWindow w(sources);
            if (std::getenv("VMX_BENCH_NOAA") != nullptr) w.Plot()->setNotAntialiasedElements(QCP::aeAll);
            open.push_back(bench::TimeMs([&] {
                w.SetRecord(fft);
                w.show();
                Paint(w);
            }));
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            stepFft.push_back(bench::TimeMs([&] {
                QApplication::sendEvent(w.Plot(), &right);
                Paint(w);
            }));
            mode.push_back(bench::TimeMs([&] {
                w.SetMode(r % 2 == 0 ? records::QuantityV : records::QuantityA);
                Paint(w);
            }));
            dB.push_back(bench::TimeMs([&] {
                w.SetDecibels(!w.Decibels());
                Paint(w);
            }));
            w.close();
        }
        {
            gui::SpectrumWindow w(sources);
            w.SetRecord(signal);
            w.show();
            Paint(w);
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            int replots = 0;
            QObject::connect(w.Plot(), &QCustomPlot::afterReplot, [&] { ++replots; });
            stepSignal.push_back(bench::TimeMs([&] {
                QApplication::sendEvent(w.Plot(), &right);
                Paint(w);
            }));
            if (std::getenv("VMX_BENCH_TRACE") != nullptr) std::fprintf(stderr, "  full replots on a step: %d\n", replots);
            w.close();
        }
    }
    bench::ReportMs("open on a 6400-line FFT to first paint", open);
    bench::ReportMs("cursor step, 6400-line FFT", stepFft);
    bench::ReportMs("cursor step, 2^20-sample signal", stepSignal);
    bench::ReportMs("switch A/V/S, 6400-line FFT", mode);
    bench::ReportMs("switch dB, 6400-line FFT", dB);
    return 0;
}
