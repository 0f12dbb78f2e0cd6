// backup run / create / restore: backups by plan and by hand, and restores, from the command line.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "maintenance/backup.h"
#include "maintenance/backup_plan.h"
#include "maintenance/restore.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;

// The moment the plans run at: --now as YYYY-MM-DDTHH:MM:SS, else the local time.
double Moment(const std::string& now) {
    if (now.empty()) return base::NowDayCount();
    // Minutes are written nn because mm already stands for the month, and the quotes make the T a
    // literal letter.
    const auto parsed = base::ParseDayCount("yyyy-mm-dd'T'hh:nn:ss", now);
    // A moment that cannot be read ends the command instead of falling back to the current time,
    // which would apply the period rules to a moment nobody asked for.
    if (!parsed) throw vmx::Error(app::TrF("strCliBadMoment", {now}));
    return *parsed;
}

nlohmann::json Paths(const std::vector<fs::path>& paths) {
    nlohmann::json out = nlohmann::json::array();
    for (const fs::path& p : paths) out.push_back(p.string());
    return out;
}

// Both keys are present even when nothing was deleted or made; their lists are then [].
nlohmann::json Json(const maintenance::BackupResult& r) {
    return {{"deleted", Paths(r.deleted)}, {"made", Paths(r.made)}};
}

}  // namespace

// The three subcommands differ in where their folders come from: `run` takes them from the
// settings, `create` from its arguments, and `restore` from one or the other. ctx is captured by
// reference, so it must outlive the parser that holds the callbacks.
void AddBackupCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* backup = app.add_subcommand("backup", "Back databases up by the plans of the settings file or by hand, restore them");
    backup->require_subcommand(1);

    auto now = std::make_shared<std::string>();
    auto* runCmd = backup->add_subcommand("run", "Run the backup plans of the settings file on the main and additional database");
    runCmd->add_option("--now", *now, "The moment the period rules compare with (YYYY-MM-DDTHH:MM:SS; default: now)");
    runCmd->callback([&ctx, run, now] {
        run([&ctx, now] {
            // Read first, so that a bad --now fails before the plans are loaded or a backup is
            // started.
            const double moment = Moment(*now);
            app::SettingsStore store;
            const auto plans = maintenance::LoadBackupPlans(store);
            // The second of the three folders is left empty here; a manual backup fills only the
            // first.
            const maintenance::BackupFolders folders{fs::path(ctx.settings.DataFolder), fs::path(),
                                                     fs::path(ctx.settings.AnotherFolder)};
            PrintJson(Json(maintenance::RunBackupPlans(folders, plans, ctx.settings.BackupFolder, moment,
                                                       *ctx.progress, *ctx.prompter)));
        });
    });

    struct CreateArgs {
        std::vector<std::string> databases;
        std::string to;
    };
    auto create = std::make_shared<CreateArgs>();
    auto* createCmd = backup->add_subcommand("create", "Back database folders up by hand into FOLDER");
    createCmd->add_option("DB", create->databases, "Database folders")->required();
    createCmd->add_option("--to", create->to, "Folder of the archives (created when missing)")->required();
    createCmd->callback([&ctx, run, create] {
        run([&ctx, create] {
            // Taken once before the loop, so all databases of one call are backed up under the
            // same moment however long each takes.
            const double moment = base::NowDayCount();
            maintenance::BackupResult all;
            for (const std::string& db : create->databases) {
                // Each folder is checked just before its own backup. With folders A and B where B
                // is no database, A is already backed up when the error is thrown, and no JSON is
                // printed.
                RequireDatabase(db);
                const auto one = maintenance::RunManualBackup({fs::path(db), fs::path(), fs::path()}, create->to,
                                                              moment, *ctx.progress);
                // Only the made archives are gathered, in the order of the command line, so
                // "deleted" prints as [] for this command.
                all.made.insert(all.made.end(), one.made.begin(), one.made.end());
            }
            PrintJson(Json(all));
        });
    });

    struct RestoreArgs {
        std::string archive;
        std::string db;
        std::string to;
        bool yes = false;
    };
    auto restore = std::make_shared<RestoreArgs>();
    auto* restoreCmd = backup->add_subcommand("restore", "Restore a database from a backup archive");
    restoreCmd->add_option("ARCHIVE", restore->archive, "The archive")->required();
    auto* dbOpt = restoreCmd->add_option("--db", restore->db, "Into the main or the additional database of the settings")
                      ->check(CLI::IsMember({"main", "additional"}));
    auto* toOpt = restoreCmd->add_option("--to", restore->to, "Into a new database folder (created when missing)");
    // Giving both options is a parse error. Giving neither is not, which is why the body counts
    // them itself.
    dbOpt->excludes(toOpt);
    restoreCmd->add_flag("--yes", restore->yes, "Replace a database already in the target folder");
    restoreCmd->callback([&ctx, run, restore, dbOpt, toOpt] {
        run([&ctx, restore, dbOpt, toOpt] {
            // The option objects are asked, since their count tells whether an option was given at
            // all, whatever its text.
            if (dbOpt->count() == 0 && toOpt->count() == 0) throw vmx::Error(app::Tr("strCliRestoreTarget"));
            fs::path target;
            if (!restore->to.empty()) {
                target = restore->to;
                std::error_code ec;
                // A folder that already exists is no error for create_directories, so the same
                // call serves new and existing targets.
                fs::create_directories(target, ec);
            } else {
                // The membership check on --db admits two words, so with that option anything
                // other than "main" is "additional".
                target = restore->db == "main" ? ctx.settings.DataFolder : ctx.settings.AnotherFolder;
                // Stops an unset folder setting here, before an empty path reaches the restore.
                if (target.empty()) throw vmx::Error(app::Tr("strCliNoAdditional"));
            }
            CommandPrompter prompter(*ctx.prompter);
            // Answers this one question by its key. Without --yes it is Cancel, even though the
            // run answers questions Yes by default, so replacing a database has to be requested
            // explicitly.
            prompter.answers["strRestoreDataThere"] = restore->yes ? app::Button::Ok : app::Button::Cancel;
            // A false result becomes a silent cancel, so the JSON below is printed only for a
            // restore that went through.
            if (!maintenance::RestoreWithChecks(restore->archive, target, prompter, *ctx.progress)) {
                throw vmx::SilentCancel();
            }
            PrintJson({{"archive", restore->archive}, {"restored", target.string()}});
        });
    });
}

}  // namespace vmx::cli
