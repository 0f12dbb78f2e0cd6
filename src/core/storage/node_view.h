#pragma once
// Everything the node pages show of one node, read at once: the record (row, marker, paths,
// creation date, the attributes it shows), its remark list and a measurement's comment. One
// operation so that a click costs one consistent read, and one round trip where the database
// is on a server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"

namespace vmx::storage {

struct NodeView {
    records::TNodeData record;    // as LoadNodeForDisplay fills it
    std::vector<Remark> remarks;  // the node's own list
    std::string dataRemark;       // a measurement's comment; empty above measurements
};

// Reads the node (level 0..4, row ID) inside one read transaction; writes nothing, so a
// read-only database or a second reader is never changed by looking. nullopt when the node
// does not exist.
std::optional<NodeView> ReadNodeView(TdmData& ctx, int level, std::int64_t id);

}  // namespace vmx::storage
