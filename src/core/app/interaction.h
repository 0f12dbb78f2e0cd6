#pragma once
// How the core asks the user and reports progress. The core never shows anything itself: the GUI
// implements these with dialogs and the wait window, the CLI with options and defaults, tests with
// scripted answers.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vmx::app {

enum class MessageKind { Error, Warning, Confirmation, Information };
enum class Button { Ok, Cancel, Yes, No, YesToAll, NoToAll, Abort, Retry, Ignore };

// What to do when data being stored meets data already there. The even choices apply to this
// collision and every later one of the same run.
enum class CollisionChoice {
    Replace = 1,
    ReplaceAll = 2,
    Create = 3,
    CreateAll = 4,
    Skip = 5,
    SkipAll = 6,
    Cancel = 100,
};

// Captions in the active language ("Error", "Yes", ...).
const std::string& MessageKindCaption(MessageKind kind);
const std::string& ButtonCaption(Button button);
// The caption of a collision dialog button ("Replace", "Skip all", ...).
const std::string& CollisionChoiceCaption(CollisionChoice choice);

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box with the given buttons; returns the button pressed.
    virtual Button Ask(MessageKind kind, const std::string& text, const std::vector<Button>& buttons) = 0;
    // Folder choice starting at `start`; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> ChooseFolder(const std::string& caption,
                                                              const std::filesystem::path& start,
                                                              bool allowCreate) = 0;
    // File choice (open or save) with a filter such as "Archives (*.z)|*.z"; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                            const std::filesystem::path& start,
                                                            const std::string& filter, bool forSave) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) = 0;

    // The collision dialog ("Choose action"): what to do with the item the message names.
    // Closing it without a choice is Cancel, which is also what a prompter that cannot ask gives.
    virtual CollisionChoice ChooseAction(const std::string& message);

    // Conveniences over Ask.
    void ShowError(const std::string& text) { Ask(MessageKind::Error, text, {Button::Ok}); }
    void ShowWarning(const std::string& text) { Ask(MessageKind::Warning, text, {Button::Ok}); }
    void ShowInfo(const std::string& text) { Ask(MessageKind::Information, text, {Button::Ok}); }
    bool Confirm(const std::string& text) {
        return Ask(MessageKind::Confirmation, text, {Button::Yes, Button::No}) == Button::Yes;
    }
};

// The "all" rule of the collision dialog over one run: after an even choice, later collisions
// get its single action without asking. Decide returns Replace, Create, Skip or Cancel.
class CollisionRun {
public:
    explicit CollisionRun(Prompter& prompter) : prompter_(prompter) {}
    CollisionChoice Decide(const std::string& message);

private:
    Prompter& prompter_;
    CollisionChoice sticky_ = CollisionChoice::Cancel;
    bool hasSticky_ = false;
};

// The progress window: a caption, a bar of `maximum` steps, and the user's Cancel.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual void Step(std::int64_t n = 1) = 0;
    virtual bool Cancelled() = 0;
};

// A sink that shows nothing and is never cancelled.
class NullProgress final : public ProgressSink {
public:
    void SetCaption(const std::string&) override {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t) override {}
    bool Cancelled() override { return false; }
};

// Answers every question with a fixed choice: the default of headless runs. Confirmations get
// `confirm` (Yes or Ok; else No or Cancel, among the buttons offered), folder and file choices
// return the proposed path, text input returns the initial text. Each message is also written to
// `echo` when given: "Error: text", and a question followed by " -> " and the answer given.
class DefaultPrompter final : public Prompter {
public:
    explicit DefaultPrompter(bool confirm = true, std::ostream* echo = nullptr) : confirm_(confirm), echo_(echo) {}
    Button Ask(MessageKind kind, const std::string& text, const std::vector<Button>& buttons) override;
    std::optional<std::filesystem::path> ChooseFolder(const std::string&, const std::filesystem::path& start,
                                                      bool) override { return start; }
    std::optional<std::filesystem::path> ChooseFile(const std::string&, const std::filesystem::path& start,
                                                    const std::string&, bool) override { return start; }
    std::optional<std::string> InputText(const std::string&, const std::string&,
                                         const std::string& initial) override { return initial; }
    // The collision answer of headless runs: Skip all by default, so that nothing stored is
    // overwritten or doubled without being asked for; declining prompters cancel.
    CollisionChoice ChooseAction(const std::string& message) override;
    void SetCollisionChoice(CollisionChoice choice) { collision_ = choice; }
    // Every message shown, in order (for the CLI's stderr and for tests).
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    bool confirm_;
    std::ostream* echo_;
    std::optional<CollisionChoice> collision_;
    std::vector<std::string> messages_;
};

}  // namespace vmx::app
