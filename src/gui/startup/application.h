#pragma once
// The program's QApplication: every exception that escapes an event handler ends up here, is
// written to the log and shown, instead of ending the program.
#include <QApplication>

namespace vmx::gui {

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
