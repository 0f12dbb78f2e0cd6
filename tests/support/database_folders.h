/*
 * Gives each test its own folder tree and helpers to fill and inspect it. SetUp builds the tree
 * and points the program home and TMPDIR into it before the test body runs, and TearDown deletes
 * it. MakeDatabase goes through the storage layer to create a database that Query can then read
 * back by folder.
 */
#pragma once
// A temporary program home (and system temporary folder) per test, with small real databases of
// the current version made in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/home.h"
#include "app/texts.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/versions.h"

namespace vmx::test {

namespace fs = std::filesystem;

class TempDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read once, before TMPDIR is changed below. Asking again in a later test of the same
        // process would return the previous test's tmp folder.
        static const fs::path base = fs::temp_directory_path();
        root_ = base / ("vmx_db_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left.
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "tmp");
        app::Home::Init(root_ / "home");
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        app::TextTable::Instance().SetLanguage(app::Language::English);
    }
    void TearDown() override {
        // With an error code, a file that can't be deleted does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Dir(const std::string& name) {
        fs::path p = root_ / name;
        fs::create_directories(p);
        return p;
    }
    // A complete database of the current version with `plants` plant rows named P1, P2, ...
    fs::path MakeDatabase(const std::string& name, int plants = 0) {
        // The inner scope closes the connection before WriteConfig works on the same folder.
        const fs::path folder = Dir(name);
        {
            storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
            storage::Transaction tx(db);
            storage::Statement ins(db, "INSERT INTO Factory (NAME) VALUES (?)");
            for (int i = 1; i <= plants; ++i) {
                ins.BindText(1, "P" + std::to_string(i));
                ins.Run();
                // SQLite refuses new bindings on a statement that has run until it is reset.
                ins.Reset();
            }
            tx.Commit();
        }
        storage::WriteConfig(folder, storage::kCurrentVersion, 0, 1, 1);
        return folder;
    }
    // Returns the first column of the first row; no row and a NULL value both give "<null>".
    static std::string Query(const fs::path& folder, const std::string& sql) {
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::ReadOnly);
        storage::Statement st(db, sql);
        if (!st.Step() || st.IsNull(0)) return "<null>";
        return st.GetText(0);
    }
    // A file that can't be opened reads as an empty string.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteFile(const fs::path& p, const std::string& content) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    }

    fs::path root_;
};

}  // namespace vmx::test
