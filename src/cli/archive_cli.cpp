// archive create / list / extract: the program's ".z" archives from the command line.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "storage/archive.h"

namespace vmx::cli {
namespace {

// Adds the `archive` command with its `create`, `list` and `extract` subcommands. Parsing fills
// variables held by shared pointers, and each callback then hands a command body to the runner,
// which does the work through a storage::Archive of its own. The two bodies that take options set
// them on the archive before creating or opening it. `create` and `list` end in the same JSON
// listing on stdout, while `extract` prints nothing itself.
std::string Text(const std::filesystem::path& p) {
    // In C++20 u8string holds char8_t and does not convert to std::string, so the bytes are copied
    // by iterator. The result stays UTF-8, as the JSON library expects of its strings.
    const auto s = p.u8string();
    return {s.begin(), s.end()};
}

nlohmann::json Listing(const storage::Archive& archive) {
    // Starting from an explicit array makes an archive without entries print as [] and not as
    // null.
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : archive.Entries()) {
        // The library's default object sorts its keys, so the printed order is alphabetical (crc,
        // level, name ...) whatever the order here.
        entries.push_back({{"name", e.name},
                           {"path", e.path},
                           {"originalSize", e.originalSize},
                           {"storedSize", e.storedSize},
                           {"offset", e.offset},
                           {"crc", e.crc},
                           {"stored", e.stored},
                           {"level", e.level}});
    }
    return {{"archive", Text(archive.File())}, {"entries", std::move(entries)}};
}

// Problems that did not stop the command go to stderr, one a line.
void ReportProblems(const storage::Archive& archive) {
    // Using stderr keeps stdout pure JSON for a program that reads it.
    for (const auto& line : archive.ErrorLog()) std::cerr << line << '\n';
}

}  // namespace

void AddArchiveCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* archive = app.add_subcommand("archive", "Pack files into a .z archive, list one, unpack one");
    archive->require_subcommand(1);

    struct CreateArgs {
        std::string file;
        std::vector<std::string> paths;
        int level = 2;
        bool recurse = false;
        bool storePaths = false;
        bool skip = false;
    };
    // The parser keeps references to these fields and writes them after this function has
    // returned; the copy of the pointer in the callback keeps them alive until then.
    auto create = std::make_shared<CreateArgs>();
    auto* createCmd = archive->add_subcommand("create", "Create a new archive from files and folders");
    createCmd->add_option("ARCHIVE", create->file, "The archive to create (must not exist)")->required();
    createCmd->add_option("PATH", create->paths, "Files and folders to add")->required();
    // A level of 4 is refused while parsing, before the archive file is touched; without the
    // option the level stays 2.
    createCmd->add_option("--level", create->level, "Compression: 0 none, 1 fastest, 2 default, 3 maximum")
        ->check(CLI::Range(0, 3));
    createCmd->add_flag("--recurse", create->recurse, "Add the files of sub-folders too");
    createCmd->add_flag("--paths", create->storePaths, "Store the folder of each file");
    createCmd->add_flag("--skip-unreadable", create->skip,
                        "Leave out files that cannot be added (reported on stderr) instead of failing");
    createCmd->callback([&ctx, run, create] {
        run([&ctx, create] {
            // The progress sink is fetched inside the body because Prepare creates it only after
            // parsing; at registration the pointer would still be null.
            storage::Archive a(ctx.progress.get());
            a.Options().level = create->level;
            a.Options().recurse = create->recurse;
            a.Options().storePaths = create->storePaths;
            a.Options().allowSkipping = create->skip;
            a.CreateArchive(create->file);
            std::vector<std::filesystem::path> paths(create->paths.begin(), create->paths.end());
            a.AddFiles(paths);
            // Reached only when AddFiles returns: if it throws, neither the problems nor the
            // listing is written.
            ReportProblems(a);
            PrintJson(Listing(a));
        });
    });

    auto listFile = std::make_shared<std::string>();
    auto* listCmd = archive->add_subcommand("list", "List the entries of an archive as JSON");
    listCmd->add_option("ARCHIVE", *listFile, "The archive")->required();
    listCmd->callback([run, listFile] {
        run([listFile] {
            storage::Archive a;
            a.OpenArchive(*listFile);
            PrintJson(Listing(a));
        });
    });

    struct ExtractArgs {
        std::string file;
        std::string folder;
        bool withPaths = false;
        bool noCrc = false;
    };
    auto extract = std::make_shared<ExtractArgs>();
    auto* extractCmd = archive->add_subcommand("extract", "Extract every file of an archive into a folder");
    extractCmd->add_option("ARCHIVE", extract->file, "The archive")->required();
    extractCmd->add_option("FOLDER", extract->folder, "Destination folder (created when missing)")->required();
    extractCmd->add_flag("--paths", extract->withPaths, "Recreate the stored folders below FOLDER");
    extractCmd->add_flag("--no-crc", extract->noCrc, "Do not compare the CRC of the extracted files");
    extractCmd->callback([&ctx, run, extract] {
        run([&ctx, extract] {
            storage::Archive a(ctx.progress.get());
            a.Options().extractWithPaths = extract->withPaths;
            // The flag is the negative of the option: without --no-crc, noCrc is false and
            // checkCrc becomes true.
            a.Options().checkCrc = !extract->noCrc;
            a.OpenArchive(extract->file);
            a.ExtractAll(extract->folder);
        });
    });
}

}  // namespace vmx::cli
