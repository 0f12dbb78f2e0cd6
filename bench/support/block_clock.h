#pragma once
// A progress sink that notes when each block of a transfer arrives, as the transfer reports its
// position: the serial benchmarks time the steady block rate from it.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/interaction.h"

namespace vmx::bench {

class BlockClock final : public app::ProgressSink {
public:
    std::vector<std::chrono::steady_clock::time_point> times;
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t position) override {
        if (position <= last_) return;
        last_ = position;
        times.push_back(std::chrono::steady_clock::now());
    }
    void Step(std::int64_t) override {}
    bool Cancelled() override { return false; }

private:
    std::int64_t last_ = 0;
};

}  // namespace vmx::bench
