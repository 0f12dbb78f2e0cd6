#pragma once
// An empty database of the current schema in `folder`, opened on `ctx`, for the placing benchmarks.
#include <filesystem>

#include "app/interaction.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"

namespace vmx::bench {

inline void OpenEmptyDatabase(storage::TdmData& ctx, const std::filesystem::path& folder, app::Prompter& prompter) {
    std::filesystem::create_directories(folder);
    {
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
        storage::CreateSchema(db);
    }
    ctx.SetFolder(folder);
    ctx.OpenAllTables(prompter);
}

}  // namespace vmx::bench
