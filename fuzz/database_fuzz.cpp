// A small database with bytes changed at the places the input picks, then every table opened
// with verification and, where that fails, repaired. Errors are expected; a crash, a hang or an
// escaped exception is a find.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/log.h"
#include "base/error.h"
#include "fuzz_inputs.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;

// Builds one populated database on the first call, keeps its bytes in memory and gives each input
// a patched copy of them. The entry point rewrites the database folder from that copy, opens the
// tables through a new TdmData, then walks the plant rows and looks up a mask if the tables they
// need are open. The folder paths and the image live in one static object shared by all inputs, so
// patches must go into a copy and never into the image.
struct Scratch {
    fs::path root;
    fs::path folder;
    std::vector<char> image;  // the healthy database file
    Scratch() {
        root = fs::temp_directory_path() / ("vmx_fuzz_database_" + std::to_string(::getpid()));
        folder = root / "db";
        fs::remove_all(root);
        fs::create_directories(folder);
        vmx::app::SetLogFile(root / "Velmorix.log");
        {
            // The connection ends with this block, before the file is read back into image below.
            SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
            CreateSchema(db);
            Transaction tx(db);
            for (int i = 1; i <= 40; ++i) {
                Statement st(db, "INSERT INTO Location (PID, NAME, REMARK, TACHO) VALUES (?, ?, ?, ?)");
                st.BindInt(1, i % 3)
                    .BindText(2, "Point " + std::to_string(i))
                    .BindText(3, std::string(150, 'r'));
                st.BindDouble(4, i * 10.5).Run();
                Statement ml(db, "INSERT INTO MaskLinks (PID, MID) VALUES (?, ?)");
                ml.BindInt(1, i).BindInt(2, i % 5).Run();
            }
            db.Exec("INSERT INTO Factory (NAME) VALUES ('Plant')");
            tx.Commit();
        }
        std::ifstream f(folder / kDatabaseFileName, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Scratch& Area() {
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& area = Area();
    // A stream that fails to read leaves image empty without throwing; stopping here also keeps
    // the modulo below from dividing by zero.
    if (area.image.empty()) std::abort();
    // Every 4 bytes: a 24-bit position in the file and the byte to put there.
    std::vector<char> bytes = area.image;
    // A tail shorter than four bytes is ignored, and a later patch wins at the same position.
    // Bytes 01 00 02 FF give position 65538, which wraps to 15538 in a 50000-byte image.
    for (std::size_t i = 0; i + vmx::fuzz::kPatchSize <= size; i += vmx::fuzz::kPatchSize) {
        const std::size_t pos =
            ((std::size_t{data[i]} << 16) | (std::size_t{data[i + 1]} << 8) | data[i + 2]) % bytes.size();
        bytes[pos] = static_cast<char>(data[i + 3]);
    }
    std::error_code ec;
    // Clearing the whole folder also drops side files such as an SQLite journal, which could
    // otherwise be applied to the next image.
    fs::remove_all(area.folder, ec);
    fs::create_directories(area.folder);
    {
        std::ofstream f(area.folder / kDatabaseFileName, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        TdmData ctx("Session_4", "VELMRX_TMP");
        ctx.SetFolder(area.folder);
        for (auto table : CurrentTableNames()) {
            if (ctx.OpenTableChecked(table, true, false, false) != 0)
                ctx.OpenTableChecked(table, false, true, true);
        }
        // The result of the second open is ignored, so a table may still be closed here.
        if (ctx.IsTableOpen("Location") && ctx.IsTableOpen("DeletedNodes") && ctx.IsTableOpen("MaskLinks"))
            ForEachPlantRow(ctx, vmx::kLevelPoint, [](const PlantRow&) {});
        if (ctx.IsTableOpen("MaskLinks") && ctx.IsTableOpen("Masks")) FindMask(ctx, {.pointId = 1});
    } catch (const std::exception&) {
        // Refused input is fine.
    }
    return 0;
}
