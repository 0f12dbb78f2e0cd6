#pragma once
// The interface language: the core's text table and the Qt translators of the windows switch
// together, and every open window retranslates itself on the LanguageChange event that
// installing or removing a translator sends.
#include <QObject>
#include <QTranslator>
#include <memory>
#include <vector>

namespace vmx::gui {

inline constexpr int kLanguageRussian = 1;
inline constexpr int kLanguageEnglish = 2;

class LanguageSwitcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageSwitcher(QObject* parent = nullptr);
    ~LanguageSwitcher() override;

    // 1 Russian, 2 English; anything else is English.
    void Apply(int language);
    int Active() const { return active_; }
    // Reads the translation file beside the program again and shows its texts in the active
    // language in every window.
    void Reload();

signals:
    void languageChanged(int language);

private:
    void RemoveTranslators();
    std::vector<std::unique_ptr<QTranslator>> installed_;
    int active_ = 0;
};

}  // namespace vmx::gui
