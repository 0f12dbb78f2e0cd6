/*
 * Opens a database folder, loads its plant tree and finds nodes in it by path. The constructor
 * applies the display settings and checks the folder before loading, because the loader works with
 * both. Lookups then take two steps: the path is resolved to a key in the database, and the key is
 * looked up in the loaded tree.
 */
#include "cli/open_tree.h"

#include "app/texts.h"
#include "base/error.h"
#include "tree/node_paths.h"
#include "tree/tree_loader.h"

namespace vmx::cli {

OpenTree::OpenTree(const std::filesystem::path& folder, int index, CliContext& ctx, bool showDeleted,
                   app::Prompter& prompter)
    : context("Session_cli_" + std::to_string(index), "VELMRX_CLI"), tree(index, context) {
    context.SetFolder(folder);
    tree.showDeleted = showDeleted || ctx.settings.ShowDeleted;
    tree.intNamesAllowed = ctx.settings.IntNamesAllowed;
    RequireDatabase(folder);
    if (!tree::LoadTree(tree, prompter, *ctx.progress)) throw SilentCancel();
}

tree::TreeNode* OpenTree::Node(const std::string& path) {
    const auto key = tree::ResolveNodePath(context, path);
    // A key can exist in the database and still have no node in the loaded tree; both cases end in
    // the same error.
    tree::TreeNode* node = key ? tree.Find(key->level, key->id) : nullptr;
    if (node == nullptr) throw Error(app::TrF("strTreeNodeNotFound", {path}));
    return node;
}

std::vector<const tree::TreeNode*> OpenTree::Nodes(const std::vector<std::string>& paths) {
    std::vector<const tree::TreeNode*> nodes;
    nodes.reserve(paths.size());
    for (const std::string& path : paths) nodes.push_back(Node(path));
    return nodes;
}

}  // namespace vmx::cli
