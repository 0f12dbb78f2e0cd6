// tree show / node ...: the plant tree of a database folder from the command line.
#include <charconv>
#include <iostream>
#include <system_error>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "cli/cli_context.h"
#include "cli/open_tree.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "tree/checking.h"
#include "tree/name_rules.h"
#include "tree/node_paths.h"
#include "tree/tree_commands.h"
#include "tree/tree_loader.h"
#include "base/plant_levels.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
using namespace vmx::tree;

// The node's own fields.
nlohmann::json NodeJson(const TreeNode& n) {
    // Missing values are written as null and not left out, so a reader finds the same keys on each
    // node; "deleted" is the exception and appears only when true.
    nlohmann::json j;
    j["name"] = n.text;
    j["level"] = n.level;
    // A placeholder has no record behind it to name, so its id is null.
    j["id"] = n.placeholder ? nlohmann::json() : nlohmann::json(n.id);
    j["image"] = n.Image();
    j["overlay"] = n.overlay == Overlay::None ? nlohmann::json() : nlohmann::json(static_cast<int>(n.overlay));
    // A negative state means there is none; 0 is a real state and is printed as a number.
    j["state"] = n.state < 0 ? nlohmann::json() : nlohmann::json(n.state);
    j["bold"] = n.bold;
    if (n.deleted) j["deleted"] = true;
    return j;
}

// The node with its subtree, written node by node: a large tree is never held as JSON.
void WriteNodeJson(JsonWriter& out, const TreeNode& n) {
    // Calls itself for each child, so only the fields of the nodes on the current path are in
    // memory at one time.
    out.BeginObject();
    bool childrenWritten = false;
    // Writes the children at most once per node. The flag is set here so that the loop below and
    // the check after it cannot both do it.
    auto writeChildren = [&] {
        out.Key("children");
        out.BeginArray();
        for (const auto& c : n.children) WriteNodeJson(out, *c);
        out.EndArray();
        childrenWritten = true;
    };
    // The members in the order a whole object prints them.
    const nlohmann::json fields = NodeJson(n);
    // The library walks an object's keys in alphabetical order. "bold" comes before "children",
    // and the next key, "deleted" or "id", comes after it, so the children are written between
    // them. The object is a named variable because items() refers to it for the whole loop.
    for (const auto& [key, value] : fields.items()) {
        if (!childrenWritten && key > "children") writeChildren();
        out.Key(key);
        out.Value(value);
    }
    // Covers a set of fields in which no key sorts after "children", so that the array is still
    // written.
    if (!childrenWritten) writeChildren();
    out.EndObject();
}

// Indents by two spaces a level, so a node at depth 3 starts after six. Control characters in a
// name are escaped to keep each node on one line. The bold mark is printed as the word template.
void PrintText(const TreeNode& n, int depth) {
    std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << base::EscapeControlCharacters(n.text);
    if (n.deleted) std::cout << " [deleted]";
    if (n.bold) std::cout << " [template]";
    std::cout << '\n';
    for (const auto& c : n.children) PrintText(*c, depth + 1);
}

// An empty name cancels the name dialog, and the dialog lets no more than `limit` characters be
// typed; on the command line either is a mistake worth naming.
std::string GivenName(const std::string& name, std::size_t limit) {
    // A control character is no blank: the dialog names it (a lone DEL is not "empty").
    if (IsAcceptableName(name) && base::Trim(name).empty()) throw vmx::Error(app::Tr("strNameEmpty"));
    // The length is counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8
    // but counts as one. Blanks at the ends count too, and the name is returned with them.
    if (base::Utf8Length(name) > limit) throw vmx::Error(app::TrF("strNameTooLong", {static_cast<std::int64_t>(limit)}));
    return name;
}

// A null node is how the tree commands say that nothing was done; it becomes a silent cancel and
// no JSON is printed. The node must still be alive, since its fields are read here.
void PrintResult(const TreeNode* node) {
    if (node == nullptr) throw vmx::SilentCancel();
    PrintJson(NodeJson(*node));
}

// A remark without a date gets null. The date pattern is the one --add reads, so a printed date
// can be typed back.
nlohmann::json RemarksJson(const std::vector<storage::Remark>& remarks) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : remarks) {
        out.push_back({{"date", r.date ? nlohmann::json(base::FormatDayCount("yyyy-mm-dd", *r.date)) : nlohmann::json()},
                       {"text", r.text}});
    }
    return out;
}

// One object serves all the subcommands, and the meaning of a field depends on which one ran: path
// is a parent for add, a source for copy and a point for template. The second database and path
// are the destination.
struct Args {
    std::string db, db2, path, path2, name;
    std::vector<std::string> paths;
    bool showDeleted = false, json = false, withChildren = false, replace = false, noBackup = false;
    int model = 1, kind = 4;
    std::string backup;
    std::vector<std::string> addRemark;
    std::vector<std::string> setAttributes;
};

}  // namespace

// The callbacks follow one pattern: open the database, resolve the paths, call the tree command,
// print its result as JSON. Parsing ends after this function has returned, so they hold the
// arguments through a shared pointer and ctx by reference.
void AddTreeCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto args = std::make_shared<Args>();

    auto* treeCmd = app.add_subcommand("tree", "The plant tree of a database");
    auto* show = treeCmd->add_subcommand("show", "Print the tree of the database in DB");
    show->add_option("DB", args->db, "Database folder")->required();
    show->add_flag("--show-deleted", args->showDeleted, "Show nodes marked as deleted");
    show->add_flag("--json", args->json, "Nested nodes as JSON");
    show->callback([&ctx, run, args] {
        run([&ctx, args] {
            // The fourth argument tells whether nodes marked as deleted are in the tree. Here the
            // user decides; most commands that change the tree pass true, so that such nodes can
            // be named by path.
            OpenTree t(args->db, kMainTree, ctx, args->showDeleted, *ctx.prompter);
            if (args->json) {
                JsonWriter out(std::cout);
                out.BeginArray();
                // The roots are streamed one after another into a single array, so an empty tree
                // prints as an empty array.
                for (const auto& r : t.tree.Roots()) WriteNodeJson(out, *r);
                out.EndArray();
            } else {
                for (const auto& r : t.tree.Roots()) PrintText(*r, 0);
            }
        });
    });

    auto* node = app.add_subcommand("node", "Change the plant tree of a database");
    node->require_subcommand(1);

    auto* add = node->add_subcommand("add", "Add a node named NAME under PARENTPATH (\"/\" for a plant)");
    add->add_option("DB", args->db, "Database folder")->required();
    add->add_option("PARENTPATH", args->path, "Parent path, or / for a new plant")->required();
    add->add_option("NAME", args->name, "Name of the new node")->required();
    add->callback([&ctx, run, args] {
        run([&ctx, args] {
            // Stands in for the name dialog: the answer is put in beforehand and the tree command
            // asks for it. It is declared before the tree, which is given a reference to it, and
            // so is destroyed after it.
            CommandPrompter p(*ctx.prompter);
            OpenTree t(args->db, kMainTree, ctx, true, p);
            // A null parent stands for the top of the tree, where plants are added.
            TreeNode* parent = args->path == "/" ? nullptr : t.Node(args->path);
            // Points and the levels below them are refused here; what goes under a point is added
            // by the template subcommand.
            if (parent != nullptr && parent->level >= kLevelPoint)
                throw vmx::Error(app::TrF("strTreeNotAllowed", {args->path}));
            const auto& children = t.tree.ChildrenOf(parent);
            if (children.empty()) throw vmx::Error(app::TrF("strTreeNotAllowed", {args->path}));
            // AddNode takes no parent, it works from the selected node. Selecting the first row
            // under the parent tells it where to add, and an empty list would leave nothing to
            // select.
            t.tree.Select(children.front().get());
            // The name is checked before AddNode runs, so an empty or too long one stops the
            // command with nothing added.
            p.GiveName(GivenName(args->name, kStoredNameLength));
            PrintResult(AddNode(t.tree, p));
        });
    });

    auto* templ = node->add_subcommand("template", "Add a measurement template under the point POINTPATH");
    templ->add_option("DB", args->db, "Database folder")->required();
    templ->add_option("POINTPATH", args->path, "Point path")->required();
    templ->add_option("--model", args->model, "Instrument model (1 or 5)")->check(CLI::IsMember({1, 5}));
    templ->add_option("--kind", args->kind, "Record kind");
    templ->callback([&ctx, run, args] {
        run([&ctx, args] {
            OpenTree t(args->db, kMainTree, ctx, true, *ctx.prompter);
            // The parent is passed directly, so unlike add this needs no selection and no prepared
            // name.
            PrintResult(AddTemplate(t.tree, t.Node(args->path), {args->model, args->kind, std::nullopt}));
        });
    });

    auto* rename = node->add_subcommand("rename", "Rename the node PATH to NAME");
    rename->add_option("DB", args->db, "Database folder")->required();
    rename->add_option("PATH", args->path, "Node path")->required();
    rename->add_option("NAME", args->name, "New name")->required();
    rename->callback([&ctx, run, args] {
        run([&ctx, args] {
            CommandPrompter p(*ctx.prompter);
            OpenTree t(args->db, kMainTree, ctx, true, p);
            TreeNode* renamed = t.Node(args->path);
            t.tree.Select(renamed);
            // The limit depends on the level of the node, so the path has to be resolved before
            // the name can be checked.
            p.GiveName(GivenName(args->name, RenameLengthLimit(renamed->level)));
            if (!RenameSelected(t.tree, p)) throw vmx::SilentCancel();
            PrintResult(t.tree.Selected());
        });
    });

    auto* del = node->add_subcommand("delete", "Mark the nodes PATH... as deleted");
    del->add_option("DB", args->db, "Database folder")->required();
    del->add_option("PATH", args->paths, "Node paths")->required();
    del->callback([&ctx, run, args] {
        run([&ctx, args] {
            OpenTree t(args->db, kMainTree, ctx, true, *ctx.prompter);
            // The paths are first gathered as check marks in the tree, and one call then marks the
            // whole set as deleted. The database is thus not changed until the last path has been
            // looked up.
            for (const auto& path : args->paths) CheckNode(t.tree, t.Node(path));
            PrintJson({{"marked", DeleteWorkingSet(t.tree)}});
        });
    });

    auto* restore = node->add_subcommand("restore", "Restore the nodes PATH... marked as deleted");
    restore->add_option("DB", args->db, "Database folder")->required();
    restore->add_option("PATH", args->paths, "Node paths")->required();
    restore->add_flag("--with-children", args->withChildren, "Restore the nodes below them too");
    restore->callback([&ctx, run, args] {
        run([&ctx, args] {
            CommandPrompter p(*ctx.prompter);
            // Answers are keyed by the id of the question. The flag answers it in advance, so
            // without --with-children the reply is No and the user is not asked.
            p.answers["strRestoreWithChildren"] = args->withChildren ? app::Button::Yes : app::Button::No;
            OpenTree t(args->db, kMainTree, ctx, true, p);
            for (const auto& path : args->paths) CheckNode(t.tree, t.Node(path));
            PrintJson({{"restored", RestoreWorkingSet(t.tree, p)}});
        });
    });

    auto* purge = node->add_subcommand("purge", "Remove for good the deleted nodes of DB (or below PATH...)");
    purge->add_option("DB", args->db, "Database folder")->required();
    purge->add_option("PATH", args->paths, "Node paths (default: the whole database)");
    auto* backupOpt = purge->add_option("--backup", args->backup, "Back up into DIR first (default: beside DB)");
    // The parser refuses this flag together with --backup, so the two answers prepared in the
    // callback cannot contradict each other.
    purge->add_flag("--no-backup", args->noBackup, "Do not back up first")->excludes(backupOpt);
    purge->callback([&ctx, run, args] {
        run([&ctx, args] {
            CommandPrompter p(*ctx.prompter);
            p.answers["strPurgeBackupAsk"] = args->noBackup ? app::Button::No : app::Button::Yes;
            // The folder question gets an answer only if DIR was given; otherwise the default
            // place is left to the purge itself.
            if (!args->backup.empty()) p.folders["strChooseBackupFolder"] = fs::path(args->backup);
            OpenTree t(args->db, kMainTree, ctx, true, p);
            for (const auto& path : args->paths) CheckNode(t.tree, t.Node(path));
            // The second argument is true when no path was given and widens the purge to the whole
            // database. With paths, the nodes checked above set its bounds.
            if (!PurgeDeletedNodes(t.tree, args->paths.empty(), p, *ctx.progress)) throw vmx::SilentCancel();
            // The count is taken after the purge, so it tells how many nodes are left and not how
            // many were removed.
            PrintJson({{"purged", true}, {"nodes", t.tree.NodeCount()}});
        });
    });

    auto* copy = node->add_subcommand("copy", "Copy SRCPATH with its subtree under DSTPARENTPATH");
    copy->add_option("DB", args->db, "Database folder")->required();
    copy->add_option("SRCPATH", args->path, "Source node path")->required();
    copy->add_option("DSTPARENTPATH", args->path2, "Destination parent path")->required();
    copy->add_flag("--replace", args->replace, "Overwrite a namesake instead of numbering the copy");
    copy->callback([&ctx, run, args] {
        run([&ctx, args] {
            CommandPrompter p(*ctx.prompter);
            // Without --replace a namesake is never overwritten.
            p.answers["strReplaceSameName"] = app::Button::No;
            // Opened without the deleted nodes, unlike most commands here, so a node marked as
            // deleted is not offered as source or destination.
            OpenTree t(args->db, kMainTree, ctx, false, p);
            // In Ask mode the prepared No makes a namesake lead to a numbered copy; --replace
            // chooses the mode that overwrites.
            PrintResult(CopySubtree(t.tree, t.Node(args->path), t.Node(args->path2),
                                    args->replace ? CopyMode::Replace : CopyMode::Ask, p));
        });
    });

    auto* move = node->add_subcommand("move", "Move SRCPATH under DSTPARENTPATH");
    move->add_option("DB", args->db, "Database folder")->required();
    move->add_option("SRCPATH", args->path, "Source node path")->required();
    move->add_option("DSTPARENTPATH", args->path2, "Destination parent path")->required();
    move->callback([&ctx, run, args] {
        run([&ctx, args] {
            OpenTree t(args->db, kMainTree, ctx, true, *ctx.prompter);
            TreeNode* s = t.Node(args->path);
            if (!MoveNode(t.tree, s, t.Node(args->path2))) throw vmx::SilentCancel();
            // Prints through the pointer taken before the move, so it relies on MoveNode keeping
            // the same node object in its new place.
            PrintResult(s);
        });
    });

    auto* transfer = node->add_subcommand("transfer", "Copy SRCPATH of SRCDB into DSTDB, merging by name");
    transfer->add_option("SRCDB", args->db, "Source database folder")->required();
    transfer->add_option("SRCPATH", args->path, "Source node path")->required();
    transfer->add_option("DSTDB", args->db2, "Target database folder")->required();
    transfer->add_option("DSTPARENTPATH", args->path2, "Target parent path (none for a plant)");
    transfer->callback([&ctx, run, args] {
        run([&ctx, args] {
            // Two databases are open at once, each under its own tree kind. The source is loaded
            // without deleted nodes, the target with them.
            OpenTree source(args->db, kMainTree, ctx, false, *ctx.prompter);
            OpenTree target(args->db2, kAdditionalTree, ctx, true, *ctx.prompter);
            // Without a parent path the pointer is null, which is the form for a plant, since it
            // has nothing above it.
            TreeNode* d = args->path2.empty() ? nullptr : target.Node(args->path2);
            PrintResult(TransferSubtree(source.tree, source.Node(args->path), target.tree, d));
        });
    });

    auto* remarks = node->add_subcommand("remarks", "Print (or add to) the remark list of PATH");
    remarks->add_option("DB", args->db, "Database folder")->required();
    remarks->add_option("PATH", args->path, "Node path")->required();
    // Takes exactly two values, so when the list is not empty both index 0, the date, and index 1,
    // the text, exist.
    remarks->add_option("--add", args->addRemark, "A remark: date yyyy-mm-dd and text")->expected(2);
    remarks->callback([run, args] {
        run([args] {
            RequireDatabase(args->db);
            // Works on the database directly: remarks need only the level and id of the node, so
            // no tree is loaded.
            storage::TdmData context("Session_cli", "VELMRX_CLI");
            context.SetFolder(args->db);
            const auto key = ResolveNodePath(context, args->path);
            if (!key) throw vmx::Error(app::TrF("strTreeNodeNotFound", {args->path}));
            auto list = storage::ReadRemarks(context, key->level, key->id);
            if (!args->addRemark.empty()) {
                // A date that does not parse stops the command before the list is touched.
                const auto date = base::ParseDayCount("yyyy-mm-dd", args->addRemark[0]);
                if (!date) throw vmx::Error(app::TrF("strTreeBadValue", {args->addRemark[0]}));
                list.push_back({*date, RequireText(args->addRemark[1])});
                // The whole list is written back with the new remark at its end, then read again,
                // so the output shows what the database holds.
                storage::WriteRemarks(context, key->level, key->id, list);
                list = storage::ReadRemarks(context, key->level, key->id);
            }
            PrintJson(RemarksJson(list));
        });
    });

    auto* attributes = node->add_subcommand("attributes", "Print (or set) the attribute list of PATH");
    attributes->add_option("DB", args->db, "Database folder")->required();
    attributes->add_option("PATH", args->path, "Node path")->required();
    attributes->add_option("--set", args->setAttributes, "N=VALUE (1..10; an empty VALUE removes it)");
    attributes->callback([run, args] {
        run([args] {
            RequireDatabase(args->db);
            storage::TdmData context("Session_cli", "VELMRX_CLI");
            context.SetFolder(args->db);
            const auto key = ResolveNodePath(context, args->path);
            if (!key) throw vmx::Error(app::TrF("strTreeNodeNotFound", {args->path}));
            if (!args->setAttributes.empty()) {
                // Note the order of the arguments: the id comes before the level here and in
                // WriteAttributes, but after it in ShownAttributes and ReadRemarks.
                auto list = storage::ReadAttributes(context, key->id, key->level);
                for (const auto& item : args->setAttributes) {
                    const auto eq = item.find('=');
                    // The whole text before "=" is the number: "1e3" or "2x" is none.
                    int number = 0;
                    // Without "=" the number stays 0, and the range check below refuses it
                    // together with "=x", "0=x" and "12=x".
                    if (eq != std::string::npos) {
                        const auto [end, error] = std::from_chars(item.data(), item.data() + eq, number);
                        if (error != std::errc() || end != item.data() + eq) number = 0;
                    }
                    // Thrown before anything is written, so one bad item leaves the stored list as
                    // it was, even if earlier items were good.
                    if (number < 1 || number > 10) throw vmx::Error(app::TrF("strTreeBadValue", {item}));
                    const std::string value = RequireText(item.substr(eq + 1));
                    // The old entry goes first, so a number occurs once at most: "3=a" followed by
                    // "3=b" leaves only b, and "3=" just removes it. A changed attribute moves to
                    // the end of the list.
                    std::erase_if(list, [number](const records::AttributeEntry& e) { return e.Number == number; });
                    if (!value.empty()) list.push_back({static_cast<std::uint16_t>(number), value});
                }
                // One write for all the items, after the last of them has been accepted.
                storage::WriteAttributes(context, key->id, key->level, list);
            }
            nlohmann::json out = nlohmann::json::array();
            // Read from the database after any write, so the command prints the same kind of list
            // with --set as without it.
            for (const auto& e : storage::ShownAttributes(context, key->level, key->id)) {
                out.push_back({{"number", e.Number}, {"name", records::AttributeName(e.Number)}, {"value", e.Value}});
            }
            PrintJson(out);
        });
    });
}

}  // namespace vmx::cli
