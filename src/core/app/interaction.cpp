/*
 * Turns prompts into answers for runs with and without a person present, and supplies the captions
 * shown with them. Failures caught as exceptions enter through ShowFailure and go to
 * ShowEngineError or to an ordinary Ask. The forwarding prompter looks for a prepared answer by
 * key where it keeps one, and otherwise runs its hook and passes the call to the inner prompter;
 * the default prompter picks a fixed answer and records the message. CollisionRun sits above a
 * prompter and keeps an "all" choice for the rest of its life.
 */
#include "app/interaction.h"

#include <algorithm>
#include <ostream>
#include <span>

#include "app/texts.h"

namespace vmx::app {

const std::string& MessageKindCaption(MessageKind kind) {
    // The enum value is the index, so the keys must stand in the order of MessageKind, and a new
    // kind needs its key at the same place: Warning, with value 1, reads strMsgDlgWarning.
    // ButtonCaption depends on the order of Button in the same way.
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
    // List order decides, not button order: {YesToAll, Yes} with confirm gives Yes. The second
    // pass takes the opposite answer when nothing preferred is offered, so a declining run still
    // answers an Ok-only message with Ok, and {Abort, Retry, Ignore} gives Abort even when
    // agreeing.
    for (std::span<const Button> choices : {preferred, other}) {
        for (Button b : choices) {
            if (std::find(buttons.begin(), buttons.end(), b) != buttons.end()) return b;
        }
    }
    // Reached with buttons that are in neither list, such as Ignore alone; the line after it
    // serves a question without buttons.
    if (!buttons.empty()) return buttons.front();
    return confirm ? Button::Ok : Button::Cancel;
}

}  // namespace

Button DefaultPrompter::Ask(const Question& question) {
    messages_.push_back(question.text);
    Button answer = Choose(confirm_, question.buttons);
    if (echo_) {
        if (question.kind == MessageKind::Error || question.kind == MessageKind::Warning)
            *echo_ << MessageKindCaption(question.kind) << ": ";
        *echo_ << question.text;
        if (question.buttons.size() > 1) *echo_ << " -> " << ButtonCaption(answer);
        *echo_ << '\n';
    }
    return answer;
}

CollisionChoice Prompter::ChooseAction(const std::string&) {
    return CollisionChoice::Cancel;
}

void Prompter::ShowEngineError(const std::string& text, const std::vector<EngineErrorEntry>&) {
    ShowError(text);
}

void Prompter::ShowFailure(const std::exception& e) {
    // ShowEngineError is virtual, so a prompter with a database dialog gets the entries; the base
    // version drops them and asks under kFailureKey.
    if (const auto* engine = dynamic_cast<const EngineError*>(&e)) ShowEngineError(e.what(), engine->Entries());
    else ShowError(e.what());
}

Prompter& ForwardingPrompter::Shown() {
    // An empty std::function would throw when called, hence the test. Answers taken from the maps
    // do not come through here, so the hook does not run for them.
    if (beforeShowing_) beforeShowing_();
    return inner_;
}

Button ForwardingPrompter::Ask(const Question& question) {
    if (auto it = answers.find(question.key); it != answers.end()) return it->second;
    return Shown().Ask(question);
}

std::optional<std::filesystem::path> ForwardingPrompter::ChooseFolder(const std::string& key,
                                                                      const std::string& caption,
                                                                      const std::filesystem::path& start,
                                                                      bool allowCreate) {
    std::optional<std::filesystem::path> folder;
    if (auto it = folders.find(key); it != folders.end()) {
        folder = it->second;
    } else {
        folder = Shown().ChooseFolder(key, caption, start, allowCreate);
    }
    // A cancelled choice is stored too, as nullopt, and replaces an earlier folder under the same
    // key.
    chosen_.insert_or_assign(key, folder);
    return folder;
}

std::optional<std::filesystem::path> ForwardingPrompter::ChosenFolder(std::string_view key) const {
    auto it = chosen_.find(key);
    return it == chosen_.end() ? std::nullopt : it->second;
}

std::optional<std::filesystem::path> ForwardingPrompter::ChooseFile(const std::string& caption,
                                                                    const std::filesystem::path& start,
                                                                    const std::string& filter, bool forSave) {
    return Shown().ChooseFile(caption, start, filter, forSave);
}

// The length and ASCII limits are ignored here, so a caller that depends on them must check the
// returned name itself.
std::optional<std::string> Prompter::InputName(const std::string& caption, const std::string& prompt,
                                               const std::string& initial, std::size_t, bool) {
    return InputText(caption, prompt, initial);
}

std::optional<std::string> ForwardingPrompter::InputText(const std::string& caption,
                                                         const std::string& prompt,
                                                         const std::string& initial) {
    return Shown().InputText(caption, prompt, initial);
}

std::optional<std::string> ForwardingPrompter::InputName(const std::string& caption, const std::string& prompt,
                                                         const std::string& initial, std::size_t maxLength,
                                                         bool asciiOnly) {
    // Without this override the base version would go through InputText, and the inner prompter
    // would not learn maxLength and asciiOnly.
    return Shown().InputName(caption, prompt, initial, maxLength, asciiOnly);
}

CollisionChoice ForwardingPrompter::ChooseAction(const std::string& message) {
    return Shown().ChooseAction(message);
}

void ForwardingPrompter::ShowEngineError(const std::string& text, const std::vector<EngineErrorEntry>& entries) {
    Shown().ShowEngineError(text, entries);
}

CollisionChoice CollisionRun::Decide(const std::string& message) {
    if (hasSticky_) return sticky_;
    const CollisionChoice choice = prompter_.ChooseAction(message);
    switch (choice) {
        case CollisionChoice::ReplaceAll:
        case CollisionChoice::CreateAll:
        case CollisionChoice::SkipAll:
            // Each "all" value is its single action plus one: ReplaceAll 2 becomes Replace 1,
            // SkipAll 6 becomes Skip 5. Renumbering the enum would break this.
            sticky_ = static_cast<CollisionChoice>(static_cast<int>(choice) - 1);
            hasSticky_ = true;
            return sticky_;
        case CollisionChoice::Replace:
        case CollisionChoice::Create:
        case CollisionChoice::Skip:
            return choice;
        // Cancel is not remembered, so another Decide after it asks again; ending the run is up to
        // the caller.
        default:
            return CollisionChoice::Cancel;
    }
}

CollisionChoice DefaultPrompter::ChooseAction(const std::string& message) {
    messages_.push_back(message);
    // A choice set by SetCollisionChoice wins over confirm_. Under CollisionRun the default
    // SkipAll makes later collisions skip without coming here, so only the first one is recorded.
    const CollisionChoice answer = collision_ ? *collision_ : confirm_ ? CollisionChoice::SkipAll : CollisionChoice::Cancel;
    if (echo_) *echo_ << message << " -> " << CollisionChoiceCaption(answer) << '\n';
    return answer;
}

}  // namespace vmx::app
