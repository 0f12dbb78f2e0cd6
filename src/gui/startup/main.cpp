// velmorix: the program with its windows.
#include "startup/application.h"
#include "app/home.h"
#include "startup/language.h"
#include "app/settings.h"
#include "startup/splash_screen.h"
#include "app/texts.h"
#include "core_texts.h"
#include "render/charts/printed_chart.h"
#include "shell/main_window.h"
#include "storage/session.h"

int main(int argc, char** argv) {
    // Comes first because QCoreApplication::arguments() and the windows below need the application
    // object.
    vmx::gui::Application application(argc, argv);
    // Printed record charts look like the windows' charts.
    vmx::charts::InstallPrintedCharts();
    vmx::app::Home::Init(vmx::gui::HomeArgument(QCoreApplication::arguments()));
    vmx::RegisterCoreTexts();
    vmx::app::InitTexts();

    vmx::app::ProgramSettings settings;
    settings.Load();
    vmx::gui::LanguageSwitcher language;
    // Applied before the splash and the main window are built, so their texts start in the
    // language from the settings.
    language.Apply(settings.ActiveLanguage);

    vmx::gui::SplashScreen splash;
    splash.show();
    splash.Refresh();

    int rc = 0;
    {
        // The inner block sets the order of the end: the window is destroyed before the session it
        // was given, and both are gone when LogStopped runs.
        vmx::storage::DatabaseSession session;
        splash.Refresh();
        vmx::gui::MainWindow window(session, language);
        window.Initialize();
        window.show();
        splash.finish(&window);
        window.ShowStartupTip();
        rc = application.exec();
    }
    vmx::storage::DatabaseSession::LogStopped();
    return rc;
}
