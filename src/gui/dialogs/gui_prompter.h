#pragma once
// The GUI's answer to the core's questions: message boxes with the program's own captions,
// the system folder and file choosers, a one-line input and the collision dialog.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/interaction.h"

namespace vmx::gui {

// "Archives (*.z)|*.z|All files (*.*)|*.*" -> "Archives (*.z);;All files (*.*)". Pairs whose
// description already names the patterns keep it; otherwise the patterns are appended in
// brackets. An empty filter gives an empty string (all files).
QString QtFileFilter(const std::string& filter);

class GuiPrompter : public vmx::app::Prompter {
public:
    explicit GuiPrompter(QWidget* parent = nullptr);

    // The window the dialogs are centred on (may change, e.g. once the main window exists).
    void SetParent(QWidget* parent) { parent_ = parent; }
    QWidget* Parent() const { return parent_; }

    vmx::app::Button Ask(const vmx::app::Question& question) override;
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
    bool AsksAPerson() const override { return true; }
    vmx::app::CollisionChoice ChooseAction(const std::string& message) override;
    void ShowEngineError(const std::string& text, const std::vector<vmx::app::EngineErrorEntry>& entries) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace vmx::gui
