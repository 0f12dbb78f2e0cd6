#include "startup/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

#include "app/texts.h"
#include "base/number_format.h"

namespace vmx::gui {

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {}

LanguageSwitcher::~LanguageSwitcher() { RemoveTranslators(); }

void LanguageSwitcher::RemoveTranslators() {
    for (auto& t : installed_) QCoreApplication::removeTranslator(t.get());
    installed_.clear();
}

void LanguageSwitcher::Apply(int language) {
    if (language != kLanguageRussian) language = kLanguageEnglish;
    const app::Language lang = app::LanguageFromSetting(language);
    app::TextTable::Instance().SetLanguage(lang);
    // Numbers and dates in the windows and on printed pages follow the language too; Qt's own
    // number fields (spin boxes, chart axes) through the default locale.
    base::SetDisplayLocale(app::LanguageLocale(lang));
    QLocale locale = language == kLanguageRussian ? QLocale(QLocale::Russian, QLocale::Russia)
                                                  : QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    if (language == active_) return;
    active_ = language;
    bool sent = !installed_.empty();  // removing a translator tells every window
    RemoveTranslators();
    if (language == kLanguageRussian) {
        // Our own windows (one embedded catalogue per area), then Qt's standard dialog buttons
        // when the system has them.
        const QDir ours(QStringLiteral(":/i18n"));
        for (const QString& file : ours.entryList({QStringLiteral("*_ru.qm")}, QDir::Files, QDir::Name)) {
            auto t = std::make_unique<QTranslator>();
            if (t->load(ours.filePath(file))) installed_.push_back(std::move(t));
        }
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            installed_.push_back(std::move(qt));
        }
        for (auto& t : installed_) QCoreApplication::installTranslator(t.get());
        sent = sent || !installed_.empty();
    }
    // Core texts shown in windows change too, even when no translator came or went.
    if (!sent && QCoreApplication::instance() != nullptr) {
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    }
    emit languageChanged(language);
}

void LanguageSwitcher::Reload() {
    const int language = active_ == 0 ? kLanguageEnglish : active_;
    app::InitTexts(language, app::TranslationFile());
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    emit languageChanged(language);
}

}  // namespace vmx::gui
