#pragma once
// The start-up window: borderless, the program's picture and name, shown until the main window
// appears.
#include <QSplashScreen>

namespace vmx::gui {

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    SplashScreen();
    // Repaints after each start-up step, since the loop does not run yet.
    void Refresh(const QString& message = {});
};

}  // namespace vmx::gui
