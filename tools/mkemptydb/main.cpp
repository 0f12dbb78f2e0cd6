// mkemptydb SEED.sql ARCHIVE.z
// Writes the empty database of one language: every table of the current version, the seed rows
// of SEED.sql and the Config row of a new database, packed into ARCHIVE.z at maximum compression.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "storage/archive.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/storage_texts.h"
#include "storage/versions.h"

namespace fs = std::filesystem;
using namespace vmx::storage;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the seed file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A work folder of our own, removed on every way out.
struct WorkFolder {
    fs::path path;
    explicit WorkFolder(const fs::path& beside) {
        path = beside.parent_path() / (beside.filename().string() + ".work" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Build(const fs::path& seed, const fs::path& archive) {
    const std::string seedSql = ReadText(seed);
    WorkFolder work(fs::absolute(archive));
    const fs::path dbFile = work.path / kDatabaseFileName;
    {
        SqliteDb db(dbFile, OpenMode::Create);
        CreateSchema(db);
        // The seed is SQL of our own repository: a script of INSERT statements, run as one
        // transaction so that a broken seed leaves no half-filled database.
        char* message = nullptr;
        const std::string script = "BEGIN;\n" + seedSql + "\nCOMMIT;";
        if (sqlite3_exec(db.Handle(), script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(seed.string() + ": " + text);
        }
        db.Exec("VACUUM");
    }
    WriteConfig(work.path, kCurrentVersion, 0, 1, 1);
    ConfigRow row;
    if (!ReadConfig(work.path, row) || row.version != kCurrentVersion) {
        throw std::runtime_error("the Config row could not be written");
    }

    const fs::path partial = archive.string() + ".part";
    std::error_code ec;
    fs::remove(partial, ec);
    Archive zip;
    zip.Options().level = 3;
    zip.CreateArchive(partial);
    zip.AddFiles({dbFile});
    zip.CloseArchive();
    for (const std::string& problem : zip.ErrorLog()) std::cerr << problem << '\n';
    if (!zip.ErrorLog().empty()) {
        fs::remove(partial, ec);
        throw std::runtime_error("the archive could not be written");
    }
    fs::rename(partial, archive);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkemptydb SEED.sql ARCHIVE.z\n";
        return 2;
    }
    vmx::storage::RegisterTexts();  // its failures read as the program's
    try {
        Build(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "mkemptydb: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
