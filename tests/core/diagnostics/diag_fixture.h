/*
 * Gives each test its own database, built from the real schema, and short ways to fill it. SetUp
 * makes the folder, creates the schema and points data_ at it; the helpers then insert nodes,
 * measurements, type rows and masks through that one connection, and TearDown closes it and
 * deletes the folder. Most helpers return the new row's ID, which is passed on to the next call,
 * for instance from Point to SpectrumMaskRow. Spectrum stands apart: it builds a record in memory
 * and stores nothing.
 */
#pragma once
// A real database in a temporary folder for the diagnostics tests, with helpers for points,
// masks and decoded spectra.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <optional>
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
#include "base/plant_levels.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/raw_sql.h"

namespace vmx::diagnostics::test {

namespace fs = std::filesystem;
using storage::Blob;

// An FFT spectrum of n lines 1 Hz apart (line k at k Hz, k = 1..n) with the same values in A,
// V and S.
inline records::TNodeData Spectrum(const std::vector<double>& values, int freqMin = 2, int freqMax = 400) {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Index and frequency differ by one: values[49] is the line at 50 Hz.
        rec.X[i] = static_cast<double>(i + 1);
        rec.A[i] = rec.V[i] = rec.S[i] = values[i];
    }
    // The default band equals that of SpectrumMaskRow, so a spectrum and a mask made without a
    // band belong together. A test that changes one has to change the other as well.
    rec.FreqMin = freqMin;
    rec.FreqMax = freqMax;
    return rec;
}

// The test framework builds a new object for every test, so no rows carry over from one test to
// the next.
class DiagDb : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vmx_diag_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        app::SetLogFile(root_ / "Velmorix.log");
        app::TextTable::Instance().SetLanguage(app::Language::English);
        folder_ = root_ / "Data";
        fs::create_directories(folder_);
        {
            // The inner block closes this connection before data_ opens the same file.
            storage::SqliteDb db(folder_ / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        data_.SetFolder(folder_);
    }
    void TearDown() override {
        // The language is process-wide and outlives the object, so a test that changed it must not
        // affect the next one.
        app::TextTable::Instance().SetLanguage(app::Language::English);
        // The database is closed before its folder is removed.
        data_.CloseAll();
        std::error_code ec;
        // With an error code the removal does not throw, so a leftover file cannot fail a test
        // that has passed.
        fs::remove_all(root_, ec);
    }

    // Runs a script of statements (the seed files) on the database.
    void RunScript(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(storage::RawSql(data_).Handle(), sql.c_str(), nullptr, nullptr, &message);
        // The message belongs to SQLite, so it is copied before it is freed. On success it stays
        // null, which sqlite3_free accepts.
        const std::string text = message ? message : "";
        sqlite3_free(message);
        // A failed ASSERT leaves only this helper. The test is marked as failed, but its body goes
        // on.
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    void LoadSeed(const std::string& lang) {
        const char* env = std::getenv("VMX_SOURCE_DIR");
        // The environment variable takes precedence over the path set at build time, so the tests
        // can run against a source tree that has been moved.
        const char* source = env ? env : VMX_TEST_SOURCE_DIR;
        std::ifstream in(fs::path(source) / "data" / "seed" / ("seed_" + lang + ".sql"));
        ASSERT_TRUE(in) << "seed_" << lang << ".sql";
        std::stringstream text;
        text << in.rdbuf();
        RunScript(text.str());
    }

    // The tacho value is in revolutions per minute: 1500 is read by the calculator as 25 Hz.
    std::int64_t Point(double tacho = 0) {
        const std::int64_t id = storage::CreateNode(data_, kLevelPoint, "P", 1);
        storage::SetPointTacho(data_, id, tacho);
        return id;
    }
    // A measurement row of a kind under the point.
    std::int64_t Measurement(std::int64_t point, int kind = records::DataKindFft, int alarm = 1) {
        records::MeasurementRow m;
        m.pointId = point;
        m.kind = kind;
        m.alarm = alarm;
        // A fixed date keeps the row independent of the clock.
        m.creationDate = 40000;
        return storage::StoreMeasurement(data_, m);
    }
    // The first column of the first row of a query with one bound ID.
    storage::Value One(const std::string& sql, std::int64_t id) {
        storage::Statement st(storage::RawSql(data_), sql);
        st.BindInt(1, id);
        // A query without rows gives a default Value and no failure.
        return st.Step() ? st.Get(0) : storage::Value{};
    }
    // A bearing-condition or defect type row; thresholds, texts and lines left out stay null.
    void LevelType(std::int64_t id, int ltype, const std::string& name, std::optional<std::array<double, 3>> dbm = {},
                   const std::array<std::string, 4>& dbmRecommend = {}, const Blob& lines = {}) {
        storage::Statement st(storage::RawSql(data_),
                              "INSERT INTO InfoLevelTypes (ID, LTYPE, Name, DBM1, DBM2, DBM3, DBMRECOMMEND1, "
                              "DBMRECOMMEND2, DBMRECOMMEND3, DBMRECOMMEND4, DData) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.BindInt(1, id).BindInt(2, ltype).BindText(3, name);
        for (int i = 0; i < 3; ++i) {
            if (dbm) st.BindDouble(4 + i, (*dbm)[static_cast<std::size_t>(i)]);
            else st.BindNull(4 + i);
        }
        for (int i = 0; i < 4; ++i) {
            const std::string& text = dbmRecommend[static_cast<std::size_t>(i)];
            // An empty text is stored as null, so this helper cannot write an empty
            // recommendation.
            if (text.empty()) st.BindNull(7 + i);
            else st.BindText(7 + i, text);
        }
        if (lines.empty()) st.BindNull(11);
        else st.BindBlob(11, lines);
        st.Run();
    }
    // The level row (TYPE 3) of a point naming a bearing-condition type.
    void PointLevelRow(std::int64_t point, std::int64_t typeId) {
        // The ID column of this table holds the ID of the named type, not a key of the row's own;
        // PID is the point.
        storage::Statement st(storage::RawSql(data_), "INSERT INTO InfoLevel (ID, PID, TYPE) VALUES (?, ?, 3)");
        st.BindInt(1, typeId).BindInt(2, point).Run();
    }
    // The quantity goes into DataSubType, which is how a mask is tied to a mode. A line count of
    // -1 means the true number of entries; 0 or more is written as given, even where it disagrees
    // with the data. Point 0 leaves the mask unlinked.
    std::int64_t SpectrumMaskRow(std::int64_t point, const std::vector<float>& amplitudes, int mode,
                                 int dataType = records::DataKindFft, int minFrq = 2, int maxFrq = 400,
                                 std::int64_t lines = -1) {
        std::vector<SpectrumMaskEntry> entries;
        for (std::size_t i = 0; i < amplitudes.size(); ++i) {
            entries.push_back({static_cast<float>(i + 1), amplitudes[i]});
        }
        // Written as it is: a body shorter than its line count is a case of its own.
        storage::Statement st(storage::RawSql(data_),
                              "INSERT INTO Masks (Type, Name, LinesCount, DataType, DataSubType, MinFrq, MaxFrq, Data, "
                              "Date) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 40000)");
        st.BindText(1, "S" + std::to_string(mode))
            .BindInt(2, lines >= 0 ? lines : static_cast<std::int64_t>(entries.size()))
            .BindInt(3, dataType)
            .BindInt(4, mode)
            .BindInt(5, minFrq)
            .BindInt(6, maxFrq)
            .BindBlob(7, EncodeSpectrumMask(entries))
            .Run();
        // The ID is read at once, because another insert on the connection would replace it.
        const std::int64_t id = storage::RawSql(data_).LastInsertId();
        if (point != 0) storage::LinkMask(data_, point, 0, id);
        return id;
    }
    std::int64_t LinearMaskRow(std::int64_t point, const LinearMask& mask) {
        const std::int64_t id = CreateLinearMask(data_, "bearing", mask);
        if (point != 0) storage::LinkMask(data_, point, 0, id);
        return id;
    }

    fs::path root_, folder_;
    storage::TdmData data_{"Session_1", "VELMRX_DATA"};
};

}  // namespace vmx::diagnostics::test
