/*
 * Opens a database file directly and returns query results as text, so that a test's check doesn't
 * depend on the code it is testing. Query does the reading, One and Int narrow its result to a
 * single value, and failures are reported through GoogleTest.
 */
#pragma once
// Plain sqlite3, independent of the storage layer, for looking at what ended up in a file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vmx::test {

class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db_); }
    std::vector<std::vector<std::string>> Query(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                // SQLite returns a null pointer for NULL, which could not be made into a string.
                row.emplace_back(t != nullptr ? reinterpret_cast<const char*>(t) : "<null>");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    // No row gives an empty string, while a NULL value gives "<null>".
    std::string One(const std::string& sql) {
        auto rows = Query(sql);
        return rows.empty() || rows[0].empty() ? "" : rows[0][0];
    }
    // Throws when there is no row or the value doesn't start with a number.
    std::int64_t Int(const std::string& sql) { return std::stoll(One(sql)); }
    void Exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace vmx::test
