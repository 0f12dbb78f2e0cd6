#pragma once
// Finding a window's actions as a user's tools would (by object name through Qt), and answering
// the modal dialogs a command opens.
#include <QAction>
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

namespace vmx::test {

inline QAction* FindAction(const QObject* window, const char* name) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) qFatal("The window has no action %s", name);
    return action;
}

// Runs `handle` on the next modal dialog of type T once it is up, and remembers that it came.
template <class T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T&)> handle) : handle_(std::move(handle)) {
        QTimer::singleShot(0, [this] { Poll(); });
    }
    bool seen = false;

private:
    void Poll() {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            seen = true;
            handle_(*dialog);
            return;
        }
        if (++tries_ < 200) QTimer::singleShot(10, [this] { Poll(); });
    }
    std::function<void(T&)> handle_;
    int tries_ = 0;
};

}  // namespace vmx::test
