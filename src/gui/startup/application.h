#pragma once
// The program's QApplication: every exception that escapes an event handler ends up here, is
// written to the log and shown, instead of ending the program.
#include <QApplication>
#include <QStringList>
#include <filesystem>

namespace vmx::gui {

// The program home named on the command line ("--home DIR" or "--home=DIR", as the command-line
// program takes it); empty when none is given.
std::filesystem::path HomeArgument(const QStringList& arguments);

// The organisation and program names (where the settings go). No display name is set: the
// platform would append it to every window title, which already starts with the product's name.
void NameApplication();

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vmx::gui
