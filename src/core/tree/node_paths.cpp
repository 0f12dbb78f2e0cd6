/*
 * Converts between typed paths and node keys. ResolveNodePath takes either the "#" form, which it
 * parses itself, or names, which SplitNodePath separates and which are then looked up level by
 * level, each ID found being the parent for the next. JoinNodePath writes the escaped form that
 * SplitNodePath reads.
 */
#include "tree/node_paths.h"

#include <charconv>

#include "app/texts.h"
#include "base/error.h"

namespace vmx::tree {

std::optional<std::vector<std::string>> SplitNodePath(std::string_view path) {
    // Starting with one empty name means that an empty path, "/a" and "a//b" each leave an empty
    // name behind, which is refused below.
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\') {
            if (i + 1 >= path.size()) return std::nullopt;
            names.back() += path[++i];
        } else if (c == '/') {
            names.emplace_back();
        } else {
            names.back() += c;
        }
    }
    if (names.size() > static_cast<std::size_t>(storage::kLevelCount)) return std::nullopt;
    for (const auto& n : names) {
        if (n.empty()) return std::nullopt;
    }
    return names;
}

std::string JoinNodePath(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        // Relies on the first name not being empty; otherwise the separator after it is left out.
        if (!out.empty()) out += '/';
        for (char c : n) {
            if (c == '/' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out;
}

std::optional<storage::NodeKey> ResolveNodePath(storage::TdmData& ctx, std::string_view path) {
    if (!path.empty() && path.front() == '#') {
        const auto colon = path.find(':');
        // The start value -1 matters: "#:5" or a level too large for an int leaves it unchanged,
        // and the range test then refuses the path.
        int level = -1;
        std::int64_t id = 0;
        const char* end = path.data() + path.size();
        if (colon == std::string_view::npos ||
            std::from_chars(path.data() + 1, path.data() + colon, level).ptr != path.data() + colon ||
            std::from_chars(path.data() + colon + 1, end, id).ptr != end || level < 0 ||
            level >= storage::kLevelCount || colon + 1 >= path.size()) {
            throw vmx::Error(app::TrF("strTreeBadPath", {std::string(path)}));
        }
        if (!storage::ReadNodeRow(ctx, level, id)) return std::nullopt;
        return storage::NodeKey{level, id};
    }
    const auto names = SplitNodePath(path);
    if (!names) throw vmx::Error(app::TrF("strTreeBadPath", {std::string(path)}));
    std::int64_t parent = 0;
    for (std::size_t level = 0; level < names->size(); ++level) {
        const auto id = storage::FindChildByName(ctx, static_cast<int>(level), parent, (*names)[level], false);
        if (!id) return std::nullopt;
        parent = *id;
    }
    // Three names end at level 2, with `parent` holding the last ID found.
    return storage::NodeKey{static_cast<int>(names->size()) - 1, parent};
}

}  // namespace vmx::tree
