#pragma once
// Shared pieces of the GUI part tests: a temporary program home and a prompter with scripted
// answers.
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"
#include "app/log.h"
#include "app/texts.h"

namespace vmx::gui::test {

// A fresh home folder for the run: settings file, log and databases stay inside it.
class TempHome {
public:
    TempHome() {
        vmx::app::Home::Init(dir_.path().toStdString());
        vmx::app::SetLogFile(vmx::app::Home::LogFile());
        vmx::app::TextTable::Instance().SetLanguage(vmx::app::Language::English);
    }
    std::filesystem::path Path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

// Answers questions from a queue (Yes when empty) and keeps every question asked.
class ScriptedPrompter : public vmx::app::Prompter {
public:
    std::deque<vmx::app::Button> answers;
    std::vector<std::string> asked;

    vmx::app::Button Ask(vmx::app::MessageKind, const std::string& text, const std::vector<vmx::app::Button>&) override {
        asked.push_back(text);
        if (answers.empty()) return vmx::app::Button::Yes;
        const auto b = answers.front();
        answers.pop_front();
        return b;
    }
    std::optional<std::filesystem::path> ChooseFolder(const std::string&, const std::filesystem::path&, bool) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFile(const std::string&, const std::filesystem::path&,
                                                    const std::string&, bool) override {
        return std::nullopt;
    }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace vmx::gui::test
