#pragma once
// A prompter for tests: questions are answered by their key, whatever the language, and every
// question, name dialog, folder choice and collision message is kept, so a test can check what
// the user would have been asked.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/interaction.h"

namespace vmx::test {

class ScriptedPrompter : public app::Prompter {
public:
    // `otherwise` answers a question whose key has no answer given; a message with a single
    // button gets that button.
    explicit ScriptedPrompter(app::Button unanswered = app::Button::Yes) : otherwise(unanswered) {}

    std::map<std::string, app::Button, std::less<>> answers;  // Ask, by question key
    app::Button otherwise;
    std::deque<std::string> names;             // InputText; cancelled when none is left
    std::deque<app::CollisionChoice> choices;  // ChooseAction; Cancel when none is left
    std::optional<std::filesystem::path> file;  // what a file dialog returns
    // What a folder choice returns, from its key and proposed start; cancelled by default.
    std::function<std::optional<std::filesystem::path>(const std::string& key,
                                                       const std::filesystem::path& start)>
        folder = [](const std::string&, const std::filesystem::path&) { return std::nullopt; };

    std::vector<std::string> asked;                   // every Ask text, in order
    std::vector<std::string> keys;                    // every Ask key, in order
    std::vector<std::string> inputs;                  // every InputText caption, in order
    std::vector<std::filesystem::path> folderStarts;  // every folder choice's start, in order
    std::vector<std::string> collisions;              // every ChooseAction message, in order
    std::vector<std::vector<app::EngineErrorEntry>> engineErrors;  // every database error dialog's entries

    app::Button Ask(const app::Question& q) override {
        asked.push_back(q.text);
        keys.push_back(q.key);
        if (auto it = answers.find(q.key); it != answers.end()) return it->second;
        return q.buttons.size() == 1 ? q.buttons.front() : otherwise;
    }
    std::optional<std::filesystem::path> ChooseFolder(const std::string& key, const std::string&,
                                                      const std::filesystem::path& start, bool) override {
        folderStarts.push_back(start);
        return folder(key, start);
    }
    std::optional<std::filesystem::path> ChooseFile(const std::string&, const std::filesystem::path&,
                                                    const std::string&, bool) override {
        return file;
    }
    std::optional<std::string> InputText(const std::string& caption, const std::string&,
                                         const std::string&) override {
        inputs.push_back(caption);
        if (names.empty()) return std::nullopt;
        std::string n = names.front();
        names.pop_front();
        return n;
    }
    void ShowEngineError(const std::string& text, const std::vector<app::EngineErrorEntry>& entries) override {
        engineErrors.push_back(entries);
        app::Prompter::ShowEngineError(text, entries);
    }
    app::CollisionChoice ChooseAction(const std::string& message) override {
        collisions.push_back(message);
        if (choices.empty()) return app::CollisionChoice::Cancel;
        const app::CollisionChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

}  // namespace vmx::test
