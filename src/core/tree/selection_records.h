#pragma once
// The decoded records of the nodes a command works on: the measurements at and below those nodes,
// in tree order, each once. Reports, export and writing to the instrument take their records from
// here; what a command does not take is listed with the reason, so a front end can say why
// nothing came of it.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "tree/plant_tree.h"

namespace vmx::tree {

// The checked nodes, else the selected node; none when neither.
std::vector<const TreeNode*> WorkingNodes(const PlantTree& tree);

struct RecordRules {
    bool templates = true;                // template measurements are taken too
    std::function<bool(int kind)> kinds;  // the data kinds taken; empty: every kind
    bool noiseReduction = false;          // how the records are decoded
};

enum class SkipReason { Template, Kind, Unreadable };

struct SkippedRecord {
    std::string path;
    SkipReason reason;
};

struct SelectionRecords {
    std::vector<std::unique_ptr<records::TNodeData>> records;  // decoded and open
    std::vector<SkippedRecord> skipped;                        // in tree order

    std::vector<const records::TNodeData*> Pointers() const;
};

// The reason in the active language.
std::string SkipReasonText(SkipReason reason);

// The records of the measurements at and below `nodes` of `tree`.
SelectionRecords LoadSelectionRecords(const PlantTree& tree, std::span<const TreeNode* const> nodes,
                                      const RecordRules& rules);

}  // namespace vmx::tree
