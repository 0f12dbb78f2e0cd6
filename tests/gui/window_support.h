#pragma once
// Finding a window's actions as a user's tools would: by object name through Qt.
#include <QAction>
#include <QObject>

namespace vmx::test {

inline QAction* FindAction(const QObject* window, const char* name) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) qFatal("The window has no action %s", name);
    return action;
}

}  // namespace vmx::test
