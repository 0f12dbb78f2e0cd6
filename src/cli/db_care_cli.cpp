// db pack / transfer / test-table / cure-table: taking care of database folders from the command
// line, beside the `db` commands of db_cli.cpp.
#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <string>

#include "app/texts.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "maintenance/pack.h"
#include "maintenance/table_repair.h"
#include "maintenance/transfer.h"
#include "storage/desktop_tables.h"
#include "storage/dm_data.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;

// Registers four subcommands under the existing `db` command: two work on database folders, two on
// single table files of the oldest format. Each Add function binds options to a shared object,
// which CLI11 fills while parsing; the callback then reads it inside the given runner, calls the
// maintenance or storage code and prints one JSON object. Failures leave as exceptions: vmx::Error
// where this code supplies the text, vmx::SilentCancel where the outcome has already been
// reported. AddDbCareCommands is the entry point and needs the `db` command to be registered
// beforehand.
void AddPack(CLI::App* db, CliContext& ctx, const Runner& run) {
    auto folder = std::make_shared<std::string>();
    auto* pack = db->add_subcommand("pack", "Rewrite the database in DB without the space of deleted rows");
    pack->add_option("DB", *folder, "Database folder")->required();
    // The callback fires during parsing, after AddPack has returned, so it copies `run` and the
    // shared pointer. `ctx` is held by reference and must outlive the app.
    pack->callback([&ctx, run, folder] {
        run([&ctx, folder] {
            RequireDatabase(*folder);
            const fs::path file = fs::path(*folder) / storage::kDatabaseFileName;
            std::error_code ec;
            // Measured before TdmData opens the folder, so it is the size ahead of the rewrite.
            // The error_code overload keeps a failed query from throwing.
            const auto before = fs::file_size(file, ec);
            storage::TdmData data("Session_Pack", "VELMRX_PACK");
            data.SetFolder(*folder);
            if (!maintenance::PackDatabase(data, *ctx.progress)) throw vmx::Error(app::TrF("strPackFailed", {*folder}));
            // Closed before the second measurement, so sizeAfter is taken with the session's work
            // on the file finished.
            data.CloseAll();
            PrintJson({{"folder", *folder}, {"sizeBefore", before}, {"sizeAfter", fs::file_size(file, ec)}});
        });
    });
}

// "all" or levels "0,2,4".
std::array<bool, kLevelCount> ParseLevels(const std::string& text) {
    std::array<bool, kLevelCount> levels{};
    if (text == "all") {
        levels.fill(true);
        return levels;
    }
    std::size_t start = 0;
    // `<=` rather than `<` gives a trailing comma one more pass with an empty item, which is
    // refused. For "0," the second pass starts at 2, equal to the size; an empty text fails the
    // same way on its first pass.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        // The length test comes first, so item[0] is read only for one-character items. Spaces,
        // signs and numbers of two digits are refused, and the message quotes the whole text, not
        // just the bad item.
        if (item.size() != 1 || item[0] < '0' || item[0] >= '0' + kLevelCount) {
            throw vmx::Error(app::TrF("strCliBadLevels", {text}));
        }
        // '2' minus '0' is index 2, so "0,2,4" sets entries 0, 2 and 4 and leaves the rest false.
        // Order doesn't matter, and a repeated level sets the same entry again.
        levels[static_cast<std::size_t>(item[0] - '0')] = true;
        start = end + 1;
    }
    return levels;
}

void AddTransfer(CLI::App* db, CliContext& ctx, const Runner& run) {
    // The defaults are what a bare `transfer SRC DST` uses: all levels, no masks, and no settings,
    // markers or pictures.
    struct Args {
        std::string source, target, levels = "all";
        bool replace = false, rename = false, deleted = false, notDeleted = false;
        std::vector<std::string> masks;
        bool maskReplace = false, maskRename = false;
        bool reportSettings = false, semaphores = false, pictures = false;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = db->add_subcommand("transfer", "Copy the plant of the database in SRC into the database in DST");
    cmd->add_option("SRC", a->source, "Source database folder")->required();
    cmd->add_option("DST", a->target, "Destination database folder (an empty folder gets a new database)")->required();
    cmd->add_option("--levels", a->levels, "Levels to copy: all, or a list such as 0,1,4 (0 plants .. 4 measurements)");
    auto* replace = cmd->add_flag("--replace", a->replace, "Overwrite destination nodes of the same name");
    auto* rename = cmd->add_flag("--rename", a->rename, "Give copies whose name is taken a free name");
    // CLI11 refuses the pair while parsing, so replace and rename never reach the options both
    // true. Both may be false.
    replace->excludes(rename);
    cmd->add_flag("--deleted", a->deleted, "Copy nodes marked as deleted (with --not-deleted or alone)");
    cmd->add_flag("--not-deleted", a->notDeleted, "Copy nodes not marked as deleted (default: both kinds)");
    cmd->add_option("--masks", a->masks, "Masks to copy: used, links, unused (comma separated)")
        ->delimiter(',')
        ->check(CLI::IsMember({"used", "links", "unused"}));
    auto* maskReplace = cmd->add_flag("--mask-replace", a->maskReplace, "Overwrite destination masks of the same name");
    auto* maskRename = cmd->add_flag("--mask-rename", a->maskRename, "Give copied masks whose name is taken a free name");
    maskReplace->excludes(maskRename);
    cmd->add_flag("--report-settings", a->reportSettings, "Copy the report settings of the copied nodes");
    cmd->add_flag("--semaphores", a->semaphores, "Copy the markers of the copied nodes");
    cmd->add_flag("--pictures", a->pictures, "Copy the pictures of the copied nodes");
    cmd->callback([&ctx, run, a] {
        run([&ctx, a] {
            maintenance::TransferOptions o;
            o.levels = ParseLevels(a->levels);
            o.replace = a->replace;
            o.rename = a->rename;
            // These two lines turn the flags into a filter that is never empty. With neither flag,
            // both results are true; with --deleted alone, deleted is true and notDeleted is false
            // || !true = false; with both flags, both are true again.
            o.deleted = a->deleted || !a->notDeleted;
            o.notDeleted = a->notDeleted || !a->deleted;
            // A repeated mask name has no further effect, since only its presence in the list is
            // asked.
            auto has = [&a](const char* m) { return std::find(a->masks.begin(), a->masks.end(), m) != a->masks.end(); };
            o.masksUsed = has("used");
            o.maskLinks = has("links");
            o.masksUnused = has("unused");
            o.maskReplace = a->maskReplace;
            o.maskRename = a->maskRename;
            o.reportSettings = a->reportSettings;
            o.semaphores = a->semaphores;
            o.pictures = a->pictures;
            maintenance::TransferStats stats;
            if (!maintenance::RunTransfer(a->source, a->target, o, *ctx.prompter, *ctx.progress, &stats)) {
                throw vmx::SilentCancel();  // refused or failed: the reason went to stderr
            }
            // Reached only when RunTransfer returned true, so the counts in `stats` belong to a
            // completed run.
            PrintJson({{"source", a->source},
                       {"destination", a->target},
                       {"copied", stats.copied},
                       {"reused", stats.reused},
                       {"masks", stats.masks},
                       {"pictures", stats.pictures}});
        });
    });
}

// Shared by test-table and cure-table so both report the same fields. The status goes out twice,
// as a number for scripts and as a message for people.
nlohmann::json CheckJson(const fs::path& file, const storage::DesktopCheck& check) {
    return {{"table", file.string()},
            {"status", static_cast<int>(check.status)},
            {"message", maintenance::DesktopStatusMessage(check.status)},
            {"blocks", check.blocks},
            {"damagedBlocks", check.damagedBlocks},
            {"readableRecords", check.readableRecords},
            {"problems", check.problems}};
}

void AddDesktopTableCommands(CLI::App* db, const Runner& run) {
    // One string serves both subcommands, which works because `db` accepts a single subcommand per
    // run.
    auto file = std::make_shared<std::string>();
    auto* test = db->add_subcommand("test-table", "Check every block and record of a table of the oldest format (FILE.DB)");
    test->add_option("FILE", *file, "The table")->required();
    test->callback([run, file] {
        run([file] {
            const storage::DesktopCheck check = storage::CheckDesktopTable(*file);
            // Printed before the status is tested, so a damaged table still yields its full report
            // before the command ends through SilentCancel.
            PrintJson(CheckJson(*file, check));
            if (check.status != storage::DesktopStatus::NoErrors) throw vmx::SilentCancel();
        });
    });
    auto* cure = db->add_subcommand("cure-table", "Rebuild a table of the oldest format from every readable record (the old file kept as Backup.Db)");
    cure->add_option("FILE", *file, "The table")->required();
    cure->callback([run, file] {
        run([file] {
            const storage::DesktopCheck check = storage::RebuildDesktopTable(*file);
            nlohmann::json j = CheckJson(*file, check);
            j["rebuilt"] = true;
            // The path is built here from the table's own folder: for data/X.DB it is
            // data/Backup.Db.
            j["backup"] = (fs::path(*file).parent_path() / "Backup.Db").string();
            PrintJson(j);
        });
    });
}

}  // namespace

// get_subcommand throws when `db` doesn't exist, so AddDbCommands has to run on the same app
// first.
void AddDbCareCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    CLI::App* db = app.get_subcommand("db");
    AddPack(db, ctx, run);
    AddTransfer(db, ctx, run);
    AddDesktopTableCommands(db, run);
}

}  // namespace vmx::cli
