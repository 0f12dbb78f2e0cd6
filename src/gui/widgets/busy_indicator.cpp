/*
 * Paints a small waiting animation, either a ring of fading dots or a magnifier over a sheet of
 * paper. A timer advances one frame counter every 80 ms while the widget is shown, and paintEvent
 * derives the whole picture from that counter.
 */
#include "busy_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace vmx::gui {

namespace {
constexpr int kDots = 12;
}

BusyIndicator::BusyIndicator(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps at 48 frames, about 3.8 seconds: four turns of the ring or one full swing of the
        // lens, so neither jumps.
        frame_ = (frame_ + 1) % (kDots * 4);
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BusyIndicator::sizeHint() const { return style_ == Style::Ring ? QSize(40, 40) : QSize(64, 40); }

void BusyIndicator::showEvent(QShowEvent* event) {
    timer_.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    // frame_ is kept, so the animation resumes where it stopped.
    timer_.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    if (style_ == Style::Ring) {
        const QPointF c(width() / 2.0, height() / 2.0);
        // The 5 pixels leave room for the dots' radius of 3.2.
        const double r = std::min(width(), height()) / 2.0 - 5;
        for (int i = 0; i < kDots; ++i) {
            const double a = 2 * std::numbers::pi * i / kDots;
            // Adding 48 keeps the dividend positive. At frame 2, dot 5 has age 45 % 12 = 9 and
            // gets the lowest opacity, 0.15; age 2 gives 0.75.
            const int age = (frame_ - i + kDots * 4) % kDots;  // 0: the head of the turning dots
            QColor col = accent;
            col.setAlphaF(std::max(0.15, 1.0 - age / 8.0));
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawEllipse(c + QPointF(r * std::sin(a), -r * std::cos(a)), 3.2, 3.2);
        }
        return;
    }
    // A sheet of paper with a magnifier moving to and fro over its lines.
    const QRectF sheet(6, 4, 30, height() - 8);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(sheet);
    p.setPen(QPen(palette().color(QPalette::Mid), 1.5));
    for (double y = sheet.top() + 7; y < sheet.bottom() - 4; y += 6) p.drawLine(QPointF(sheet.left() + 5, y), QPointF(sheet.right() - 5, y));
    // Runs from -1 to 1, which carries the lens 14 pixels to either side of the sheet's centre;
    // frame 12 is the far right.
    const double t = std::sin(frame_ * 2 * std::numbers::pi / (kDots * 4));
    const QPointF lens(sheet.center().x() + 14 * t, sheet.center().y() - 3);
    p.setPen(QPen(accent.darker(130), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPointF(7, 7), lens + QPointF(15, 15));
    p.setPen(QPen(accent.darker(130), 2));
    QColor glass = accent;
    glass.setAlphaF(0.25);
    p.setBrush(glass);
    p.drawEllipse(lens, 9, 9);
}

}  // namespace vmx::gui
