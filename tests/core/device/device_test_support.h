#pragma once
// Shared pieces of the device tests: a private program home, temporary folders and a progress
// sink that records what an operation reports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"

namespace vmx::test {

inline std::filesystem::path MakeTempDir(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

// Every test binary gets its own program home, so the log and the settings stay private.
class DeviceHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = MakeTempDir("vmx-device-home-");
        ::setenv("VELMORIX_HOME", dir_.c_str(), 1);
        app::Home::Init(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};

inline ::testing::Environment* const kDeviceHome = ::testing::AddGlobalTestEnvironment(new DeviceHome);

inline std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

// Records the status texts and each position with the maximum it was set under; its display's
// Cancel comes once `cancelAt` is reached (never by default).
class RecordingProgress final : public app::ProgressSink {
public:
    explicit RecordingProgress(std::int64_t cancelAt = INT64_MAX) : cancelAt_(cancelAt) {}
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void SetMaximum(std::int64_t maximum) override { maximum_ = maximum; }
    void SetPosition(std::int64_t p) override {
        positions.emplace_back(maximum_, p);
        position_ = p;
    }
    void Step(std::int64_t) override {}
    bool Cancelled() override {
        ++polls;
        return position_ >= cancelAt_;
    }

    // Safe to read from another thread while the operation runs.
    std::int64_t Position() const { return position_; }

    std::vector<std::string> statusTexts;
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;  // (maximum, position)
    std::atomic<int> polls{0};

private:
    std::int64_t cancelAt_;
    std::int64_t maximum_ = 0;
    std::atomic<std::int64_t> position_{0};
};

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vmx::test
