// bench_stack_window [RUNS]
// Times the spectrum stack offscreen on 50 FFT spectra of 6400 lines: opening until the first
// paint, and one frame each of a rotation, a 3D zoom, an elevation change, a cursor step and a
// band zoom. Prints the median and the range of RUNS runs (default 7).
// Run it with QT_QPA_PLATFORM=offscreen without a display.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "records/kinds.h"
#include "records/node_data.h"
#include "stack_window.h"
#include "support/frame_timing.h"

namespace {

using namespace vmx;

// Measures how long the spectrum stack window takes to open and to redraw after single changes.
// Spectra makes the test data once; each run then gives a copy to a fresh window and takes it
// through the same sequence of camera, cursor and band changes, each timed up to the end of Paint.
// The changes build on one another, so their order affects what each frame draws. The times are
// gathered per action over the runs and printed at the end.
std::vector<records::TNodeData> Spectra(int count, int lines) {
    std::vector<records::TNodeData> out;
    for (int s = 0; s < count; ++s) {
        records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, lines, records::QuantityA);
        for (int i = 0; i < lines; ++i) {
            const auto k = static_cast<std::size_t>(i);
            rec.X[k] = i * 0.25;
            // A peak every 400 lines, so every 100 on X, growing from 1.0 in the first spectrum to
            // 3.45 in the fiftieth.
            const double peak = (i % 400 == 0) ? 1.0 + 0.05 * s : 0.0;
            rec.A[k] = 0.01 + 0.005 * std::sin(i * 0.37 + s) + peak;
            rec.V[k] = rec.A[k] * 2;
            rec.S[k] = rec.A[k] * 3;
        }
        rec.PointCount = lines;
        rec.FreqMax = lines / 4;
        // X starts at 0, so 6400 lines end at 1599.75, one step short of the FreqMax of 1600. This
        // needs at least one line.
        rec.XLast = rec.X[static_cast<std::size_t>(lines - 1)];
        rec.CreationDate = 46000 + 7 * s;
        rec.Name = "Spectrum " + std::to_string(s + 1);
        out.push_back(std::move(rec));
    }
    return out;
}

// repaint() draws at once, where update() would only schedule it, so the frame is finished before
// the timer stops.
void Paint(gui::StackWindow& w) {
    QCoreApplication::processEvents();
    w.repaint();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // An argument that is not a number reads as 0 and becomes one run; ReportMs needs at least one
    // value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::vector<records::TNodeData> spectra = Spectra(50, 6400);

    std::vector<double> open, rotate, zoom, elevate, step, band;
    for (int r = 0; r < runs; ++r) {
        // Copied outside the timing; the window then takes the copy by move.
        std::vector<records::TNodeData> copy = spectra;
        std::unique_ptr<gui::StackWindow> w;
        open.push_back(bench::TimeMs([&] {
            w = std::make_unique<gui::StackWindow>(std::move(copy));
            w->resize(1200, 800);
            w->show();
            Paint(*w);
        }));
        trends::StackCamera camera = w->Camera();
        // Cycles through 330 to 334 over the runs. The same camera object goes on to the next
        // steps, so the zoom frame keeps this rotation and the elevation frame keeps both.
        camera.rotation = 330 + r % 5;
        rotate.push_back(bench::TimeMs([&] {
            w->SetCamera(camera);
            Paint(*w);
        }));
        camera.zoom = 150;
        zoom.push_back(bench::TimeMs([&] {
            w->SetCamera(camera);
            Paint(*w);
        }));
        camera.elevation = 320;
        elevate.push_back(bench::TimeMs([&] {
            w->SetCamera(camera);
            Paint(*w);
        }));
        // sendEvent delivers the key straight to the plot and returns once it is handled, so
        // neither focus nor the event queue matters.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        step.push_back(bench::TimeMs([&] {
            QApplication::sendEvent(w->Plot(), &right);
            Paint(*w);
        }));
        band.push_back(bench::TimeMs([&] {
            w->SetBand(trends::BandLimits{200, 800});
            Paint(*w);
        }));
        w->close();
    }
    bench::ReportMs("open on 50 spectra of 6400 lines to first paint", open);
    bench::ReportMs("rotation, one frame", rotate);
    bench::ReportMs("3D zoom, one frame", zoom);
    bench::ReportMs("elevation, one frame", elevate);
    bench::ReportMs("cursor step, one frame", step);
    bench::ReportMs("band zoom 200..800 Hz, one frame", band);
    return 0;
}
