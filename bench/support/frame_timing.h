#pragma once
// Timing the windows' work in milliseconds and printing the median and range of the runs.
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace vmx::bench {

// Milliseconds `f` took; each run written to stderr as well with VMX_BENCH_TRACE set. With
// VMX_BENCH_CPU set, the process's processor time instead of the wall clock: on a machine others
// load, what the work itself costs.
inline double TimeMs(const std::function<void()>& f) {
    const bool cpu = std::getenv("VMX_BENCH_CPU") != nullptr;
    QElapsedTimer t;
    t.start();
    const std::clock_t c = std::clock();
    f();
    const double ms = cpu ? 1000.0 * static_cast<double>(std::clock() - c) / CLOCKS_PER_SEC
                          : static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (std::getenv("VMX_BENCH_TRACE") != nullptr) std::fprintf(stderr, "  %.2f ms\n", ms);
    return ms;
}

inline void ReportMs(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-48s median %8.2f ms  (min %.2f, max %.2f, %zu runs)\n", what, ms[ms.size() / 2], ms.front(),
                ms.back(), ms.size());
}

}  // namespace vmx::bench
