#pragma once
// A prompter for tests: answers come from queues (a fixed answer once a queue is empty) and every
// question and collision message is kept, so a test can check what the user would have been asked.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/interaction.h"

namespace vmx::test {

class ScriptedPrompter : public app::Prompter {
public:
    explicit ScriptedPrompter(app::Button whenEmpty = app::Button::Yes) : whenEmpty_(whenEmpty) {}

    std::deque<app::Button> answers;           // Ask
    std::deque<std::string> names;             // InputText; cancelled when none is left
    std::deque<app::CollisionChoice> choices;  // ChooseAction; Cancel when none is left
    std::optional<std::filesystem::path> file;  // what a file dialog returns
    std::vector<std::string> asked;            // every Ask text, in order
    std::vector<std::string> collisions;       // every ChooseAction message, in order

    app::Button Ask(app::MessageKind, const std::string& text, const std::vector<app::Button>&) override {
        asked.push_back(text);
        if (answers.empty()) return whenEmpty_;
        const app::Button b = answers.front();
        answers.pop_front();
        return b;
    }
    std::optional<std::filesystem::path> ChooseFolder(const std::string&, const std::filesystem::path&,
                                                      bool) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFile(const std::string&, const std::filesystem::path&,
                                                    const std::string&, bool) override {
        return file;
    }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        if (names.empty()) return std::nullopt;
        std::string n = names.front();
        names.pop_front();
        return n;
    }
    app::CollisionChoice ChooseAction(const std::string& message) override {
        collisions.push_back(message);
        if (choices.empty()) return app::CollisionChoice::Cancel;
        const app::CollisionChoice c = choices.front();
        choices.pop_front();
        return c;
    }

private:
    app::Button whenEmpty_;
};

}  // namespace vmx::test
