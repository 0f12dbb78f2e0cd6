#pragma once
// Node paths as typed on the command line: the names from the plant down joined by "/" (a "/"
// inside a name written "\/", a backslash "\\"), or "#LEVEL:ID".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"
#include "storage/plant_rows.h"

namespace vmx::tree {

// The names of a path; nullopt when it is not well formed (empty, an empty name, more than
// five names, a dangling backslash).
std::optional<std::vector<std::string>> SplitNodePath(std::string_view path);
std::string JoinNodePath(const std::vector<std::string>& names);
// The node a path names; nullopt when there is none. Throws vmx::Error for a malformed path.
std::optional<storage::NodeKey> ResolveNodePath(storage::TdmData& ctx, std::string_view path);

}  // namespace vmx::tree
