#pragma once
// How the core asks the user and reports progress. The core never shows anything itself: the GUI
// implements these with dialogs and the wait window, the CLI with options and defaults, tests with
// scripted answers.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/log.h"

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

// A question put to the user. `key` is its identity, the same in every language: the text
// table's key of the question (a question the GUI asks itself has a stable key of its own), so
// that scripted answers and command line options find it. `text` is what the user reads,
// formatted and in the active language.
struct Question {
    MessageKind kind = MessageKind::Confirmation;
    std::string key;
    std::string text;
    std::vector<Button> buttons;
};

// The key of a failure reported with the text its exception carried: which question raised it
// is no longer known there, and an error offers nothing to choose.
inline constexpr const char* kFailureKey = "failure";

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box with the question's buttons; returns the button pressed.
    virtual Button Ask(const Question& question) = 0;
    // Folder choice starting at `start`; nullopt when cancelled. `key` names the choice as
    // Question::key names a question.
    virtual std::optional<std::filesystem::path> ChooseFolder(const std::string& key,
                                                              const std::string& caption,
                                                              const std::filesystem::path& start,
                                                              bool allowCreate) = 0;
    // File choice (open or save) with a filter such as "Archives (*.z)|*.z"; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                            const std::filesystem::path& start,
                                                            const std::string& filter, bool forSave) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) = 0;
    // A name: InputText, where a dialog lets typing enter at most `maxLength` characters (0: any)
    // and, with `asciiOnly`, none above code 127. Without a dialog it is InputText.
    virtual std::optional<std::string> InputName(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial, std::size_t maxLength,
                                                 bool asciiOnly);
    // A person answers: a refused answer is asked again however often it is given. A scripted or
    // headless prompter gives the same answer again, so asking it again would never end.
    virtual bool AsksAPerson() const { return false; }

    // The collision dialog ("Choose action"): what to do with the item the message names.
    // Closing it without a choice is Cancel, which is also what a prompter that cannot ask gives.
    virtual CollisionChoice ChooseAction(const std::string& message);
    // The database error dialog: the message and, on request, the engine's entries with their
    // codes. A prompter without such a dialog shows the message as an error.
    virtual void ShowEngineError(const std::string& text, const std::vector<EngineErrorEntry>& entries);

    // Conveniences over Ask.
    void ShowError(const std::string& key, const std::string& text) {
        Ask({MessageKind::Error, key, text, {Button::Ok}});
    }
    // A failure caught as an exception (see kFailureKey).
    void ShowError(const std::string& text) { ShowError(kFailureKey, text); }
    // A caught exception: an engine error with its codes in the database error dialog, any
    // other failure as an error message.
    void ShowFailure(const std::exception& e);
    void ShowWarning(const std::string& key, const std::string& text) {
        Ask({MessageKind::Warning, key, text, {Button::Ok}});
    }
    void ShowInfo(const std::string& key, const std::string& text) {
        Ask({MessageKind::Information, key, text, {Button::Ok}});
    }
    bool Confirm(const std::string& key, const std::string& text) {
        return Ask({MessageKind::Confirmation, key, text, {Button::Yes, Button::No}}) == Button::Yes;
    }
};

// Passes every question on to another prompter. A command wraps the prompter it was given in
// one to answer some questions itself by key (options given on a command line), to learn which
// folder was chosen, or to clear its own busy display away before anything is shown.
class ForwardingPrompter : public Prompter {
public:
    explicit ForwardingPrompter(Prompter& inner, std::function<void()> beforeShowing = {})
        : inner_(inner), beforeShowing_(std::move(beforeShowing)) {}

    // Questions answered without asking, by key.
    std::map<std::string, Button, std::less<>> answers;
    // Folder choices answered without asking, by key.
    std::map<std::string, std::filesystem::path, std::less<>> folders;
    // The folder chosen last under `key` (given or asked); nullopt when none was or it was cancelled.
    std::optional<std::filesystem::path> ChosenFolder(std::string_view key) const;

    Button Ask(const Question& question) override;
    std::optional<std::filesystem::path> ChooseFolder(const std::string& key, const std::string& caption,
                                                      const std::filesystem::path& start,
                                                      bool allowCreate) override;
    std::optional<std::filesystem::path> ChooseFile(const std::string& caption,
                                                    const std::filesystem::path& start,
                                                    const std::string& filter, bool forSave) override;
    std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override;
    std::optional<std::string> InputName(const std::string& caption, const std::string& prompt,
                                         const std::string& initial, std::size_t maxLength, bool asciiOnly) override;
    bool AsksAPerson() const override { return inner_.AsksAPerson(); }
    CollisionChoice ChooseAction(const std::string& message) override;
    void ShowEngineError(const std::string& text, const std::vector<EngineErrorEntry>& entries) override;

protected:
    // The prompter questions go on to, after the hook has run.
    Prompter& Shown();

private:
    Prompter& inner_;
    std::function<void()> beforeShowing_;
    std::map<std::string, std::optional<std::filesystem::path>, std::less<>> chosen_;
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

// A request to stop a long operation that any thread may make (a Cancel button, Ctrl+C, a
// caller that gives up); the operation sees it at its next step.
class CancelToken {
public:
    void Request() { requested_ = true; }
    void Reset() { requested_ = false; }
    bool Requested() const { return requested_; }

private:
    std::atomic<bool> requested_{false};
};

// The progress window: a caption, a status line, a bar of `maximum` steps, and the user's Cancel.
// A long operation is handed one and reports through it alone: what it does now (status text),
// how far it is (maximum and position), and it asks StopRequested() between steps.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // The step going on now ("Received 8192 of 65536 bytes", the folder being scanned). A
    // display with one line shows it as its caption.
    virtual void SetStatusText(const std::string& text) { SetCaption(text); }
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual void Step(std::int64_t n = 1) = 0;
    // The Cancel of the display itself; a window processes its pending events here, so that it
    // stays alive while the operation runs.
    virtual bool Cancelled() = 0;

    // Cancel from anywhere else than the display.
    CancelToken& Token() { return token_; }
    // What a long operation asks between its steps: the display's Cancel or the token's.
    bool StopRequested() { return Cancelled() || token_.Requested(); }

private:
    CancelToken token_;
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
    Button Ask(const Question& question) override;
    std::optional<std::filesystem::path> ChooseFolder(const std::string&, const std::string&,
                                                      const std::filesystem::path& start, bool) override {
        return start;
    }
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
