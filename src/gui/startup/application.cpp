/*
 * Reads the program home from the command line, sets the names Qt files settings under, and puts a
 * net under event delivery. Qt hands events to receivers through notify, so an exception thrown in
 * a handler unwinds to its catch blocks and the event loop carries on with the next event.
 */
#include "startup/application.h"

#include <QMessageBox>
#include <exception>

#include "app/log.h"
#include "base/error.h"
#include "database_error_dialog.h"

namespace vmx::gui {

std::filesystem::path HomeArgument(const QStringList& arguments) {
    const QString option = QStringLiteral("--home");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A trailing "--home" with no value after it matches neither test and is passed over; the
        // first match wins.
        if (a == option && i + 1 < arguments.size()) return arguments[i + 1].toStdString();
        if (a.startsWith(option + QLatin1Char('='))) return a.mid(option.size() + 1).toStdString();
    }
    return {};
}

void NameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tervanic"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmorix"));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { NameApplication(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const vmx::SilentCancel&) {
        // A silent cancel is dropped without log or message; false tells Qt the event was not
        // handled.
        return false;
    } catch (const app::EngineError& e) {
        // Already logged with its codes where it was raised.
        DatabaseErrorDialog::Show(QString::fromStdString(e.what()), e.Entries(), activeWindow());
        return false;
    } catch (const std::exception& e) {
        app::Log(std::string(e.what()) + ".");
        QMessageBox::critical(activeWindow(), QString(), QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace vmx::gui
