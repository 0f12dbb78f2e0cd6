#pragma once
// With VMX_SCREENSHOTS naming a folder, the window tests save pictures of what they drove there,
// so that anyone can look at the windows as a user sees them. Without it nothing is written.
#include <QByteArray>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace vmx::test {

inline void SaveScreenshot(const QPixmap& picture, const char* name) {
    const QByteArray dir = qgetenv("VMX_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    picture.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

inline void SaveScreenshot(QWidget* window, const char* name) {
    if (window != nullptr) SaveScreenshot(window->grab(), name);
}

// A message box as the user sees it over the window it belongs to.
inline QPixmap BoxOverWindow(QWidget* window, QWidget* box) {
    QPixmap picture = window->grab();
    const QPixmap front = box->grab();
    QPainter painter(&picture);
    painter.drawPixmap((picture.width() - front.width()) / 2, (picture.height() - front.height()) / 3, front);
    painter.setPen(Qt::darkGray);
    painter.drawRect((picture.width() - front.width()) / 2, (picture.height() - front.height()) / 3,
                     front.width() - 1, front.height() - 1);
    return picture;
}

}  // namespace vmx::test
