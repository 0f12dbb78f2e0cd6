#pragma once
// The floor of loading a tree: the measurement rows' ID, PID and NAME read bare through sqlite3,
// each column as sqlite3 hands it over and nothing kept.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "storage/sqlite_db.h"
#include "support/cold_cache.h"

namespace vmx::bench {

// Seconds; with `cold` the file's pages are dropped from the page cache first.
inline double TreeFloorSeconds(const std::filesystem::path& file, bool cold) {
    if (cold) EvictFromCache(file);
    const auto start = std::chrono::steady_clock::now();
    storage::SqliteDb db(file, storage::OpenMode::ReadOnly);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.Handle(), "SELECT ID, PID, NAME FROM Measurements", -1, &st, nullptr);
    long rows = 0;
    std::int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
        sum += sqlite3_column_text(st, 2) != nullptr ? sqlite3_column_bytes(st, 2) : 0;
        ++rows;
    }
    sqlite3_finalize(st);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rows == 0 || sum == 0) std::printf("the floor read no rows\n");
    return seconds;
}

}  // namespace vmx::bench
