#pragma once
// With VMX_SCREENSHOTS naming a folder, the window tests save pictures of what they drove there,
// so that anyone can look at the windows as a user sees them. Without it nothing is written.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QWidget>

namespace vmx::test {

inline void SaveScreenshot(QWidget* window, const char* name) {
    const QByteArray dir = qgetenv("VMX_SCREENSHOTS");
    if (dir.isEmpty() || window == nullptr) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace vmx::test
