#pragma once
// Building a tree from the five level tables of its database.
#include <functional>

#include "app/interaction.h"
#include "tree/plant_tree.h"

namespace vmx::tree {

struct LoadOptions {
    bool create = false;  // device-memory tree: put an empty database in its folder first
    int language = 2;     // of that empty database
    // Re-reads the tree filters of the database folder (main and additional trees).
    std::function<void()> reloadFilters;
};

// Rebuilds the tree from its context's folder. A main or additional database that is missing or
// needs an upgrade cancels silently (vmx::SilentCancel). Any other failure leaves the tree empty,
// shows the stage's message through `prompter` and returns false. The selection is restored by
// the IDs along the previously selected node's path.
bool LoadTree(PlantTree& tree, app::Prompter& prompter, app::ProgressSink& progress,
              const LoadOptions& options = {});

}  // namespace vmx::tree
