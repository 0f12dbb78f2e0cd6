/*
 * Asks for a node name until an answer can be used or the dialog ends. AskNodeName takes each
 * answer through fixed steps: filter by level, cut to length, then refuse it if it is empty,
 * unacceptable or already used by a sibling. The small functions before it hold the single rules
 * and keep no state.
 */
#include "tree/name_rules.h"

#include "app/texts.h"
#include "base/oem_text.h"
#include "base/plant_levels.h"

namespace vmx::tree {

std::string NamePrompt(int level) {
    if (level < 0 || level >= kLevelCount) level = 0;
    return app::TrF("strEnterNameOf", {app::Tr("strNameOfLevel" + std::to_string(level))});
}

bool AsciiNamesOnly(int level, bool intNamesAllowed) { return !intNamesAllowed && level >= kLevelRoute; }

std::string FilterTypedName(std::string_view typed, int level, bool intNamesAllowed) {
    if (!AsciiNamesOnly(level, intNamesAllowed)) return std::string(typed);
    std::string out;
    // Every byte of a multi-byte UTF-8 sequence is above 127, so this drops whole characters.
    for (char c : typed) {
        // With international names off, a route typed as "Käse" becomes "Kse".
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    }
    return out;
}

std::size_t RenameLengthLimit(int level) {
    if (level <= kLevelWorkshop) return 20;
    if (level <= kLevelPoint) return 14;
    return 100;
}

bool IsAcceptableName(std::string_view name) {
    return base::IsValidUtf8(name) && !base::HasControlCharacters(name);
}

bool IsDuplicateName(PlantTree& tree, TreeNode* parent, std::string_view name) {
    for (const auto& c : tree.ChildrenOf(parent)) {
        // Placeholders are skipped so that their dashes do not block a real name. The comparison
        // is exact, so "Pump" and "pump" may stand side by side. Only nodes in the tree are looked
        // at, not the database rows.
        if (!c->placeholder && c->text == name) return true;
    }
    return false;
}

std::optional<std::string> AskNodeName(PlantTree& tree, TreeNode* parent, int level, const std::string& initial,
                                       std::size_t limit, app::Prompter& prompter) {
    std::string current = initial;
    std::optional<std::string> refused;
    const bool asciiOnly = AsciiNamesOnly(level, tree.intNamesAllowed);
    // A prompter that is no person could give the same answer forever, so a repeat of the last
    // refused name has to end the loop.
    const bool giveUpOnRepeat = !prompter.AsksAPerson();
    for (;;) {
        auto typed = prompter.InputName(NamePrompt(level), app::Tr("strNameLabel"), current,
                                        limit > 0 ? limit : kStoredNameLength, asciiOnly);
        if (!typed) return std::nullopt;
        // Filtered here whatever the prompter let through. This can leave nothing of the name, so
        // the empty test has to come after it.
        std::string name = FilterTypedName(*typed, level, tree.intNamesAllowed);
        // Compared as it will be stored: two names equal in their first 50 characters are one.
        const std::size_t kept = limit > 0 ? limit : kStoredNameLength;
        if (base::Utf8Length(name) > kept) name = base::Utf8Left(name, kept);
        if (name.empty()) {
            // OK on an empty field is not a cancel: say why nothing was named, and ask again.
            if (giveUpOnRepeat && refused && refused->empty()) return std::nullopt;
            prompter.ShowError("strNameEmpty", app::Tr("strNameEmpty"));
            refused = name;
            current.clear();
            continue;
        }
        if (!IsAcceptableName(name)) {
            if (giveUpOnRepeat && refused && *refused == name) return std::nullopt;
            prompter.ShowError("strNameBadCharacters", app::TrF("strNameBadCharacters", {base::EscapeControlCharacters(name)}));
            // `refused` keeps the name as given, since a repeat is compared with that; only the
            // text offered for editing is sanitized.
            refused = name;
            current = base::SanitizeText(name);
            continue;
        }
        if (!IsDuplicateName(tree, parent, name)) return name;
        if (giveUpOnRepeat && refused && *refused == name) return std::nullopt;
        prompter.ShowError("strDuplicateName", app::Tr("strDuplicateName"));
        refused = name;
        current = name;
    }
}

}  // namespace vmx::tree
