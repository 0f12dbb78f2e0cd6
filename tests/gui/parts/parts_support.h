#pragma once
// Shared pieces of the GUI part tests: a temporary program home and a prompter with scripted
// answers.
#include <QTemporaryDir>

#include "app/home.h"
#include "app/interaction.h"
#include "app/log.h"
#include "app/texts.h"
#include "support/scripted_prompter.h"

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

using vmx::test::ScriptedPrompter;

}  // namespace vmx::gui::test
