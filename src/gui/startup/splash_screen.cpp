/*
 * Paints the start-up picture in code and keeps it on screen while main still builds the session
 * and the main window. The picture is drawn once, in the constructor; Refresh then has to push it
 * out by hand, because exec has not been called yet.
 */
#include "startup/splash_screen.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include "shell/tree_icons.h"

namespace vmx::gui {

namespace {
QPixmap SplashPicture() {
    QPixmap pm(420, 220);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x0f, 0x2a, 0x44));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect(), 12, 12);
    // The icon spans x 28 to 124 (28 + 96), so both texts start at 140 and end at 410, inside the
    // width of 420.
    p.drawPixmap(28, 56, TreeIcons::Picture(QStringLiteral("app"), 96));
    p.setPen(Qt::white);
    QFont big = QApplication::font();
    big.setPointSize(26);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(140, 60, 270, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmorix"));
    QFont small = QApplication::font();
    small.setPointSize(10);
    p.setFont(small);
    p.setPen(QColor(0xbf, 0xe6, 0xee));
    p.drawText(QRect(140, 110, 270, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kalvex GUI %1").arg(QStringLiteral(VMX_VERSION_TEXT)));
    return pm;
}
}  // namespace

SplashScreen::SplashScreen() : QSplashScreen(SplashPicture(), Qt::WindowStaysOnTopHint) {}

void SplashScreen::Refresh(const QString& message) {
    // An empty message leaves the text shown before in place.
    if (!message.isEmpty()) showMessage(message, Qt::AlignBottom | Qt::AlignRight, Qt::white);
    repaint();
    QApplication::processEvents();
}

}  // namespace vmx::gui
