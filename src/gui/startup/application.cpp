#include "startup/application.h"

#include <QMessageBox>
#include <exception>

#include "app/log.h"
#include "base/error.h"

namespace vmx::gui {

void NameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tervanic"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmorix"));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { NameApplication(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const vmx::SilentCancel&) {
        return false;
    } catch (const std::exception& e) {
        app::Log(std::string(e.what()) + ".");
        QMessageBox::critical(activeWindow(), QString(), QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace vmx::gui
