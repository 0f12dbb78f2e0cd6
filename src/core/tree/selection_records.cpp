/*
 * Turns the nodes a user has checked or selected into decoded measurement records. WorkingNodes
 * picks the starting nodes; LoadSelectionRecords walks the tree, loads each measurement at or
 * below them and either decodes it or lists it as skipped. The result owns the records, and
 * Pointers lends them out.
 */
#include "tree/selection_records.h"

#include <unordered_set>

#include "app/texts.h"
#include "base/plant_levels.h"
#include "records/decoding.h"
#include "storage/measurement_store.h"

namespace vmx::tree {
namespace {

// Climbs from the node to its root, so a node in the set counts as under itself. The cost follows
// the depth, not the number of nodes chosen.
bool UnderAny(const TreeNode& node, const std::unordered_set<const TreeNode*>& nodes) {
    for (const TreeNode* n = &node; n != nullptr; n = n->parent)
        if (nodes.contains(n)) return true;
    return false;
}

// The path of a measurement whose row is gone, as its point's rows give it.
std::string PathOf(storage::TdmData& ctx, const TreeNode& measurement) {
    const TreeNode* point = measurement.parent;
    return storage::MeasurementPath(point != nullptr ? storage::NodePath(ctx, point->level, point->id) : "",
                                    measurement.text);
}

}  // namespace

std::vector<const TreeNode*> WorkingNodes(const PlantTree& tree) {
    if (!tree.checked.empty()) return {tree.checked.begin(), tree.checked.end()};
    const TreeNode* selected = tree.Selected();
    if (selected != nullptr && !selected->placeholder) return {selected};
    return {};
}

// The pointers are borrowed: they hold as long as this object keeps its records.
std::vector<const records::TNodeData*> SelectionRecords::Pointers() const {
    std::vector<const records::TNodeData*> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(r.get());
    return out;
}

std::string SkipReasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::Template: return app::Tr("strSkipTemplate");
    case SkipReason::Kind: return app::Tr("strSkipKind");
    case SkipReason::Unreadable: return app::Tr("strSkipUnreadable");
    }
    return {};
}

SelectionRecords LoadSelectionRecords(const PlantTree& tree, std::span<const TreeNode* const> nodes,
                                      const RecordRules& rules) {
    SelectionRecords out;
    if (nodes.empty()) return out;
    const std::unordered_set<const TreeNode*> sources(nodes.begin(), nodes.end());
    // A walk of the whole tree gives tree order whatever the order of checking or of the paths.
    tree.ForEach([&](TreeNode& node) {
        if (node.placeholder || node.level != kLevelMeasurement || !UnderAny(node, sources)) return;
        auto rec = std::make_unique<records::TNodeData>();
        rec->Level = kLevelMeasurement;
        if (!storage::LoadNodeForDisplay(tree.Context(), kLevelMeasurement, node.id, *rec)) {
            // The load failed, so the path is built from the tree and not taken from the record.
            out.skipped.push_back({PathOf(tree.Context(), node), SkipReason::Unreadable});
            return;
        }
        // The order of the tests decides the reason: a refused template of a refused kind is
        // listed as Template.
        if (rec->IsTemplate && !rules.templates) {
            out.skipped.push_back({rec->Path, SkipReason::Template});
            return;
        }
        if (rules.kinds && !rules.kinds(rec->DataKind)) {
            out.skipped.push_back({rec->Path, SkipReason::Kind});
            return;
        }
        // Decoding comes last, so skipped records do not pay for it.
        records::DecodeRecord(*rec, rules.noiseReduction);
        rec->Loaded = true;
        out.records.push_back(std::move(rec));
    });
    return out;
}

}  // namespace vmx::tree
