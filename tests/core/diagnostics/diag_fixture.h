#pragma once
// A real database in a temporary folder for the diagnostics tests, with helpers for points,
// masks and decoded spectra.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/log.h"
#include "app/texts.h"
#include "diagnostics/linear_mask.h"
#include "diagnostics/masks.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"

namespace vmx::diagnostics::test {

namespace fs = std::filesystem;
using storage::Blob;

// An FFT spectrum of n lines 1 Hz apart (line k at k Hz, k = 1..n) with the same values in A,
// V and S.
inline records::TNodeData Spectrum(const std::vector<double>& values, int freqMin = 2, int freqMax = 400) {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        rec.X[i] = static_cast<double>(i + 1);
        rec.A[i] = rec.V[i] = rec.S[i] = values[i];
    }
    rec.FreqMin = freqMin;
    rec.FreqMax = freqMax;
    return rec;
}

class DiagDb : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vmx_diag_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        app::SetLogFile(root_ / "Velmorix.log");
        app::TextTable::Instance().SetLanguage(app::Language::English);
        folder_ = root_ / "Data";
        fs::create_directories(folder_);
        {
            storage::SqliteDb db(folder_ / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        data_.SetFolder(folder_);
    }
    void TearDown() override {
        app::TextTable::Instance().SetLanguage(app::Language::English);
        data_.CloseAll();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs a script of statements (the seed files) on the database.
    void RunScript(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(data_.Db().Handle(), sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    void LoadSeed(const std::string& lang) {
        const char* env = std::getenv("VMX_SOURCE_DIR");
        const char* source = env ? env : VMX_TEST_SOURCE_DIR;
        std::ifstream in(fs::path(source) / "data" / "seed" / ("seed_" + lang + ".sql"));
        ASSERT_TRUE(in) << "seed_" << lang << ".sql";
        std::stringstream text;
        text << in.rdbuf();
        RunScript(text.str());
    }

    std::int64_t Point(double tacho = 0) {
        return data_.InsertRow("Location", {{"PID", std::int64_t{1}}, {"NAME", std::string("P")}, {"TACHO", tacho}});
    }
    std::int64_t SpectrumMaskRow(std::int64_t point, const std::vector<float>& amplitudes, int mode,
                                 int dataType = records::DataKindFft, int minFrq = 2, int maxFrq = 400,
                                 std::int64_t lines = -1) {
        std::vector<SpectrumMaskEntry> entries;
        for (std::size_t i = 0; i < amplitudes.size(); ++i) {
            entries.push_back({static_cast<float>(i + 1), amplitudes[i]});
        }
        const std::int64_t id = data_.InsertRow(
            "Masks", {{"Type", std::int64_t{1}}, {"Name", std::string("S") + std::to_string(mode)},
                      {"LinesCount", lines >= 0 ? lines : static_cast<std::int64_t>(entries.size())},
                      {"DataType", std::int64_t{dataType}}, {"DataSubType", std::int64_t{mode}},
                      {"MinFrq", std::int64_t{minFrq}}, {"MaxFrq", std::int64_t{maxFrq}},
                      {"Data", EncodeSpectrumMask(entries)}});
        if (point != 0) data_.LinkMask(point, 0, id);
        return id;
    }
    std::int64_t LinearMaskRow(std::int64_t point, const LinearMask& mask) {
        const std::int64_t id = CreateLinearMask(data_, "bearing", mask);
        if (point != 0) data_.LinkMask(point, 0, id);
        return id;
    }

    fs::path root_, folder_;
    storage::TdmData data_{"Session_1", "VELMRX_DATA"};
};

}  // namespace vmx::diagnostics::test
