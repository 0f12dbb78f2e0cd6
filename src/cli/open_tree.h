#pragma once
// A database folder with its plant tree loaded, for the commands that work on nodes.
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "cli/cli_context.h"
#include "storage/dm_data.h"
#include "tree/plant_tree.h"

namespace vmx::cli {

struct OpenTree {
    storage::TdmData context;
    tree::PlantTree tree;
    // Throws vmx::Error when the folder is no database, vmx::SilentCancel when loading was cancelled.
    OpenTree(const std::filesystem::path& folder, int index, CliContext& ctx, bool showDeleted,
             app::Prompter& prompter);
    // The node a path names (plant/workshop/route/point or #LEVEL:ID); throws vmx::Error when none.
    tree::TreeNode* Node(const std::string& path);
    // The nodes of several paths in the order given; throws at the first path that names none.
    std::vector<const tree::TreeNode*> Nodes(const std::vector<std::string>& paths);
};

}  // namespace vmx::cli
