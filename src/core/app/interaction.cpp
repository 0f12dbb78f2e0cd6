#include "app/interaction.h"

#include <algorithm>
#include <ostream>
#include <span>

#include "app/texts.h"

namespace vmx::app {

const std::string& MessageKindCaption(MessageKind kind) {
    static constexpr const char* kKeys[] = {"strMsgDlgError", "strMsgDlgWarning", "strMsgDlgConfirm",
                                            "strMsgDlgInformation"};
    return Tr(kKeys[static_cast<int>(kind)]);
}

const std::string& ButtonCaption(Button button) {
    static constexpr const char* kKeys[] = {"strButtonOk",       "strButtonCancel",  "strButtonYes",
                                            "strButtonNo",       "strButtonYesToAll", "strButtonNoToAll",
                                            "strButtonAbort",    "strButtonRetry",    "strButtonIgnore"};
    return Tr(kKeys[static_cast<int>(button)]);
}

const std::string& CollisionChoiceCaption(CollisionChoice choice) {
    switch (choice) {
        case CollisionChoice::Replace: return Tr("strActionReplace");
        case CollisionChoice::ReplaceAll: return Tr("strActionReplaceAll");
        case CollisionChoice::Create: return Tr("strActionCreate");
        case CollisionChoice::CreateAll: return Tr("strActionCreateAll");
        case CollisionChoice::Skip: return Tr("strActionSkip");
        case CollisionChoice::SkipAll: return Tr("strActionSkipAll");
        case CollisionChoice::Cancel: break;
    }
    return Tr("strActionCancel");
}

namespace {

// The answer of a user who always agrees (or always declines). Retry comes last: nobody fixes
// the cause in between, so it could only loop.
Button Choose(bool confirm, const std::vector<Button>& buttons) {
    static constexpr Button kAgree[] = {Button::Yes, Button::Ok, Button::YesToAll};
    static constexpr Button kDecline[] = {Button::No, Button::Cancel, Button::NoToAll, Button::Abort};
    std::span<const Button> preferred = confirm ? std::span<const Button>(kAgree) : std::span<const Button>(kDecline);
    std::span<const Button> other = confirm ? std::span<const Button>(kDecline) : std::span<const Button>(kAgree);
    for (std::span<const Button> choices : {preferred, other}) {
        for (Button b : choices) {
            if (std::find(buttons.begin(), buttons.end(), b) != buttons.end()) return b;
        }
    }
    if (!buttons.empty()) return buttons.front();
    return confirm ? Button::Ok : Button::Cancel;
}

}  // namespace

Button DefaultPrompter::Ask(MessageKind kind, const std::string& text, const std::vector<Button>& buttons) {
    messages_.push_back(text);
    Button answer = Choose(confirm_, buttons);
    if (echo_) {
        if (kind == MessageKind::Error || kind == MessageKind::Warning) *echo_ << MessageKindCaption(kind) << ": ";
        *echo_ << text;
        if (buttons.size() > 1) *echo_ << " -> " << ButtonCaption(answer);
        *echo_ << '\n';
    }
    return answer;
}

CollisionChoice Prompter::ChooseAction(const std::string&) {
    return CollisionChoice::Cancel;
}

CollisionChoice CollisionRun::Decide(const std::string& message) {
    if (hasSticky_) return sticky_;
    const CollisionChoice choice = prompter_.ChooseAction(message);
    switch (choice) {
        case CollisionChoice::ReplaceAll:
        case CollisionChoice::CreateAll:
        case CollisionChoice::SkipAll:
            sticky_ = static_cast<CollisionChoice>(static_cast<int>(choice) - 1);
            hasSticky_ = true;
            return sticky_;
        case CollisionChoice::Replace:
        case CollisionChoice::Create:
        case CollisionChoice::Skip:
            return choice;
        default:
            return CollisionChoice::Cancel;
    }
}

CollisionChoice DefaultPrompter::ChooseAction(const std::string& message) {
    messages_.push_back(message);
    const CollisionChoice answer = collision_ ? *collision_ : confirm_ ? CollisionChoice::SkipAll : CollisionChoice::Cancel;
    if (echo_) *echo_ << message << " -> " << CollisionChoiceCaption(answer) << '\n';
    return answer;
}

}  // namespace vmx::app
