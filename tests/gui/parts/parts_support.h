#pragma once
// Shared pieces of the GUI part tests: a temporary program home, a new database and a prompter
// with scripted answers.
#include <QTemporaryDir>
#include <filesystem>

#include "app/home.h"
#include "app/interaction.h"
#include "app/log.h"
#include "app/texts.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/dm_data.h"
#include "support/scripted_prompter.h"

namespace vmx::gui::test {

// A fresh home folder for the run: settings file, log and databases stay inside it.
class TempHome {
public:
    TempHome() {
        vmx::app::Home::Init(dir_.path().toStdString());
        vmx::app::SetLogFile(vmx::app::Home::LogFile());
        vmx::app::TextTable::Instance().SetLanguage(vmx::app::Language::English);
    }
    std::filesystem::path Path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

using vmx::test::ScriptedPrompter;

// A new, empty database in `folder` with every table open in `ctx`.
inline void CreateDatabase(vmx::storage::TdmData& ctx, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    {
        vmx::storage::SqliteDb db(folder / vmx::storage::kDatabaseFileName, vmx::storage::OpenMode::Create);
        vmx::storage::CreateSchema(db);
    }
    ctx.SetFolder(folder);
    vmx::app::DefaultPrompter never(false);
    ctx.OpenAllTables(never);
}

}  // namespace vmx::gui::test
