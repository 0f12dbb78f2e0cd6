#pragma once
// The rules for node names typed by the user.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/interaction.h"
#include "tree/plant_tree.h"

namespace vmx::tree {

// "Enter the name of the %s" with the level's word.
std::string NamePrompt(int level);
// What typing keeps: names of levels 2 to 4 take no characters above code 127 unless
// international names are allowed.
std::string FilterTypedName(std::string_view typed, int level, bool intNamesAllowed);
bool AsciiNamesOnly(int level, bool intNamesAllowed);
// A typed name may not hold control characters or bytes that are not UTF-8 text. A "/" is allowed:
// node paths write it as "\/".
bool IsAcceptableName(std::string_view name);
// Characters a rename may type: 20 for plants and workshops, 14 for routes and points, 100 for
// templates.
std::size_t RenameLengthLimit(int level);
// Characters the NAME field keeps.
inline constexpr std::size_t kStoredNameLength = 50;
// The name equals (exactly) the text of a real node under `parent` (nullptr: a root).
bool IsDuplicateName(PlantTree& tree, TreeNode* parent, std::string_view name);
// The name dialog: asks until the name is new among the siblings under `parent` (a refused
// name, or one that is not acceptable, is reported and asked again; from a prompter that is no
// person the same refused name given twice ends the dialog as a cancel). The dialog limits the
// typing to `limit` characters (0: the stored length) and, where international names are not
// allowed, to ASCII. nullopt on cancel or an empty name.
std::optional<std::string> AskNodeName(PlantTree& tree, TreeNode* parent, int level, const std::string& initial,
                                       std::size_t limit, app::Prompter& prompter);

}  // namespace vmx::tree
