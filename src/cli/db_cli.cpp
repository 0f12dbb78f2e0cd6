// db create / info / upgrade / check / repair: database folders from the command line.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "storage/dm_data.h"
#include "storage/file_survey.h"
#include "storage/integrity.h"
#include "storage/repair.h"
#include "storage/upgrade.h"
#include "storage/versions.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
using namespace vmx::storage;

std::string Text(const fs::path& p) {
    const auto s = p.u8string();
    return {s.begin(), s.end()};
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool KnownVersion(const std::string& version) {
    try {
        VersionFiles(version);
        return true;
    } catch (const vmx::Error&) {
        return false;
    }
}

// Rows of every table of the folder's database; nullopt when the file cannot be read.
std::optional<nlohmann::json> TableCounts(const fs::path& folder) {
    const auto counts = TableRowCounts(folder / kDatabaseFileName);
    if (!counts) return std::nullopt;
    nlohmann::json tables = nlohmann::json::object();
    for (const auto& [name, rows] : *counts) tables[name] = rows;
    return tables;
}

// Damage outside every table (the file's page list) under a name no table has.
std::string JsonName(const std::string& table) { return table == kWholeFile ? "(file)" : table; }

// The engine's check of every table of the version; an empty map entry text means sound.
std::optional<nlohmann::json> CheckTables(const fs::path& folder, const std::string& version, bool& sound) {
    sound = true;
    nlohmann::json result = nlohmann::json::object();
    if (version == kDesktopFormatVersion) return result;  // files of another engine: nothing to check here
    const auto verdicts = CheckFileTables(folder / kDatabaseFileName, VersionFiles(version));
    if (!verdicts) {
        sound = false;
        return std::nullopt;
    }
    for (const TableVerdict& v : *verdicts) {
        if (!v.sound) sound = false;
        result[JsonName(v.table)] = !v.present ? "missing" : v.sound ? "ok" : v.report;
    }
    return result;
}

// The folder described: version, state (none: no folder; empty: no database in it; corrupted:
// a database that is incomplete, unreadable, or, when its last session did not close it, fails
// the engine's check; healthy), whether it is
// complete and needs an upgrade, and the rows of each table.
nlohmann::json Describe(const fs::path& folder) {
    nlohmann::json j;
    j["folder"] = Text(folder);
    if (!IsFolder(folder)) {
        j["version"] = nullptr;
        j["state"] = "none";
        j["complete"] = false;
        j["needsUpgrade"] = false;
        j["tables"] = nlohmann::json::object();
        return j;
    }
    const std::string version = DetectDatabaseVersion(folder);
    const bool known = KnownVersion(version);
    const bool complete = known && IsDatabaseComplete(folder, version);
    const std::optional<nlohmann::json> counts = TableCounts(folder);
    j["version"] = version;
    j["complete"] = complete;
    j["needsUpgrade"] = complete && VersionBefore(version, kCurrentVersion);
    j["tables"] = counts.value_or(nlohmann::json::object());

    const bool desktopFiles = known && CountPresentFiles(folder, kDesktopFormatVersion) > 0;
    const bool hasTables = counts && !counts->empty();
    std::string state;
    if (!known || !counts) {
        state = "corrupted";
    } else if (!hasTables && !desktopFiles) {
        state = "empty";
    } else if (!complete) {
        state = "corrupted";
    } else if (FileClosedCleanly(folder / kDatabaseFileName)) {
        // As the program opens it: the full check is `db check`'s.
        state = "healthy";
    } else {
        bool sound = false;
        CheckTables(folder, version, sound);
        state = sound ? "healthy" : "corrupted";
    }
    j["state"] = state;
    return j;
}

// The full check and, when it finds damage, the repair, as the open repairs when the user
// answers Yes to its question: every row that can still be read is kept, and the damaged file is
// kept beside under a numbered name. Says on stderr what was repaired; the JSON has the rows of
// every table before and after, and the rows that lost their parent.
nlohmann::json Repair(const fs::path& folder, app::Prompter& run) {
    RequireDatabase(folder);
    TdmData data("Session_cli_repair", "VELMRX_CLI");
    data.SetFolder(folder);
    if (data.ReadOnly()) throw vmx::Error(app::TrF("strDbReadOnly", {Text(data.DatabaseFile())}));
    // Refused at once while another program writes, rather than after checking the whole file.
    if (!data.WriteLockFree()) throw vmx::Error(app::Tr("strDbRepairBusy"));
    const std::vector<TableDamage> damage = data.CheckAllTables();
    nlohmann::json repaired = nlohmann::json::object();
    if (damage.empty()) {
        std::cerr << app::TrF("strDbNothingToRepair", {Text(folder)}) << '\n';
    } else {
        CommandPrompter prompter(run);
        prompter.answers["strDbAskRepair"] = app::Button::Yes;  // the command is the request
        data.OfferRepair(damage, prompter);
        const std::vector<TableDamage> left = data.CheckAllTables();
        if (!left.empty()) {
            throw vmx::Error(app::TrF("strDbStillDamaged", {JsonName(left.front().table), left.front().report}));
        }
        for (const TableDamage& d : damage) {
            repaired[JsonName(d.table)] = d.report;
            std::cerr << app::TrF("strDbTableRepaired", {JsonName(d.table), d.report}) << '\n';
        }
    }
    const auto& copy = data.DamagedCopy();
    if (copy) std::cerr << app::TrF("strDbDamagedCopyKept", {Text(*copy)}) << '\n';
    nlohmann::json j;
    j["folder"] = Text(folder);
    j["ok"] = true;
    j["repaired"] = repaired;
    j["damagedCopy"] = copy ? nlohmann::json(Text(*copy)) : nlohmann::json();
    nlohmann::json rows = nlohmann::json::object();
    nlohmann::json orphans = nlohmann::json::array();
    if (const auto& report = data.LastRepair()) {
        for (const TableRows& t : report->tables) {
            rows[t.table] = {{"before", t.before ? nlohmann::json(*t.before) : nlohmann::json()}, {"after", t.after}};
        }
        for (const OrphanRow& o : report->orphans) orphans.push_back({{"table", o.table}, {"id", o.id}, {"parent", o.parent}});
    }
    j["rows"] = rows;
    j["orphans"] = orphans;
    return j;
}

int LanguageCode(const std::string& lang, int fallback) {
    if (lang == "ru") return 1;
    if (lang == "en") return 2;
    return fallback;
}

}  // namespace

void AddDbCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* db = app.add_subcommand("db", "Create, describe, upgrade, check and repair database folders");
    db->require_subcommand(1);

    struct Args {
        std::string folder;
        std::string lang;
        std::string backup;
        bool noBackup = false;
    };
    auto args = std::make_shared<Args>();

    auto* create = db->add_subcommand("create", "Put an empty database of the current version into FOLDER");
    create->add_option("FOLDER", args->folder, "Database folder (created when missing)")->required();
    create->add_option("--lang", args->lang, "Language of the catalogue rows (default: the program's)")
        ->check(CLI::IsMember({"en", "ru"}));
    create->callback([&ctx, run, args] {
        run([&ctx, args] {
            const int language = LanguageCode(args->lang, ctx.settings.ActiveLanguage);
            if (!CreateEmptyDatabase(args->folder, language, false, *ctx.prompter, ctx.progress.get())) {
                throw vmx::SilentCancel();  // declined, or reported through the prompter
            }
            PrintJson(Describe(args->folder));
        });
    });

    auto* info = db->add_subcommand("info", "Describe the database in FOLDER as JSON");
    info->add_option("FOLDER", args->folder, "Database folder")->required();
    info->callback([run, args] { run([args] { PrintJson(Describe(args->folder)); }); });

    auto* upgrade = db->add_subcommand("upgrade", "Upgrade the database in FOLDER to the current version");
    upgrade->add_option("FOLDER", args->folder, "Database folder")->required();
    auto* backupOpt = upgrade->add_option("--backup", args->backup,
                                          "Back the old database up into DIR (default: FOLDER.old, numbered)");
    auto* noBackupOpt = upgrade->add_flag("--no-backup", args->noBackup, "Upgrade without a backup");
    backupOpt->excludes(noBackupOpt);
    upgrade->callback([&ctx, run, args] {
        run([&ctx, args] {
            const fs::path folder = args->folder;
            if (!IsFolder(folder)) throw vmx::Error(app::TrF("strFolderMissing", {Text(folder)}));
            if (!NeedsUpgrade(folder, kMainContext)) {
                const std::string version = DetectDatabaseVersion(folder);
                if (!IsDatabaseComplete(folder, version)) {
                    throw vmx::Error(app::TrF("strNoDatabaseInFolder", {Text(folder)}));
                }
                std::cerr << app::TrF("strDatabaseIsCurrent", {Text(folder), version}) << '\n';
                nlohmann::json j = Describe(folder);
                j["upgraded"] = false;
                PrintJson(j);
                return;
            }
            CommandPrompter prompter(*ctx.prompter);
            prompter.answers["strUpgradeBackupQuestion"] =
                args->noBackup ? app::Button::No : app::Button::Yes;
            if (!args->backup.empty()) prompter.folders["strChooseBackupFolder"] = fs::path(args->backup);
            if (!UpgradeDatabase(folder, prompter, *ctx.progress)) throw vmx::SilentCancel();
            nlohmann::json j = Describe(folder);
            j["upgraded"] = true;
            const auto backup = prompter.ChosenFolder("strChooseBackupFolder");
            j["backup"] = backup ? nlohmann::json(Text(*backup)) : nlohmann::json();
            PrintJson(j);
        });
    });

    auto* check = db->add_subcommand("check", "Check every table of the database in FOLDER");
    check->add_option("FOLDER", args->folder, "Database folder")->required();
    check->callback([run, args] {
        run([args] {
            const fs::path folder = args->folder;
            if (!IsFolder(folder)) throw vmx::Error(app::TrF("strFolderMissing", {Text(folder)}));
            const std::string version = DetectDatabaseVersion(folder);
            VersionFiles(version);  // an unknown version is reported as such
            if (!IsDatabaseComplete(folder, version)) {
                throw vmx::Error(app::TrF("strNoDatabaseInFolder", {Text(folder)}));
            }
            bool sound = false;
            const std::optional<nlohmann::json> tables = CheckTables(folder, version, sound);
            nlohmann::json j;
            j["folder"] = Text(folder);
            j["version"] = version;
            j["ok"] = sound;
            j["tables"] = tables.value_or(nlohmann::json::object());
            PrintJson(j);
            if (!sound) {
                for (const auto& [table, report] : j["tables"].items()) {
                    if (report != "ok") std::cerr << table << ": " << report.get<std::string>() << '\n';
                }
                if (!tables) throw vmx::Error(DatabaseProblem(folder).value_or(app::TrF("strDbCheckDamaged", {Text(folder)})));
                throw vmx::Error(app::TrF("strDbCheckDamaged", {Text(folder)}));
            }
        });
    });

    auto* repair = db->add_subcommand("repair", "Check every table of the database in FOLDER and repair the damaged ones");
    repair->add_option("FOLDER", args->folder, "Database folder")->required();
    repair->callback([&ctx, run, args] { run([&ctx, args] { PrintJson(Repair(args->folder, *ctx.prompter)); }); });
}

}  // namespace vmx::cli
