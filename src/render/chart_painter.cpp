#include "render/chart_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number_format.h"
#include "records/chart_model.h"

namespace vmx::render {
namespace {

QColor Colour(reports::Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Tick positions of a linear axis: 1, 2 or 5 times a power of ten, about `count` of them.
std::vector<double> NiceTicks(double lo, double hi, int count) {
    std::vector<double> ticks;
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span)) return ticks;
    const double step = records::NiceTickStep({lo, hi}, count);
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) ticks.push_back(std::fabs(t) < step * 1e-9 ? 0 : t);
    return ticks;
}

// Tick labels as the user reads numbers: the interface language's decimal separator.
QString Number(double v) {
    QString s = QString::number(v, 'g', 6);
    s.replace(QLatin1Char('.'), QLatin1Char(base::DisplayLocale().decimalSeparator));
    return s;
}

struct Range {
    double lo = 0, hi = 1;
};

Range DataRange(const reports::Chart& c, bool xAxis, bool log) {
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& s : c.series) {
        // Vertical lines span whatever range the other series give.
        if (s.kind == reports::SeriesKind::VerticalLines) continue;
        for (const auto& [x, y] : s.points) {
            const double v = xAxis ? x : y;
            if (log && v <= 0) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const reports::ChartAxis& axis = xAxis ? c.x : c.y;
    if (!std::isfinite(lo)) lo = log ? 1 : 0, hi = log ? 10 : 1;
    // Values start at zero unless the data goes below it; a little room above.
    if (!xAxis && !log && lo > 0) lo = 0;
    if (!xAxis && !log && hi > lo) hi += (hi - lo) * 0.05;
    if (axis.min) lo = *axis.min;
    if (axis.max) hi = *axis.max;
    if (hi <= lo) hi = lo + (log ? lo * 10 : 1);
    return {lo, hi};
}

}  // namespace

QFont ReportFont(double points, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 25.4 / 72 * 10))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double TextWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text) / 10; }

void DrawText(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font) {
    p.save();
    p.translate(r.topLeft());
    p.scale(0.1, 0.1);
    p.setFont(font);
    p.drawText(QRectF(0, 0, r.width() * 10, r.height() * 10), flags, text);
    p.restore();
}

namespace {
RecordChartPainter& RecordPainter() {
    static RecordChartPainter painter;
    return painter;
}
}  // namespace

void SetRecordChartPainter(RecordChartPainter painter) {
    RecordPainter() = std::move(painter);
}

void DrawChart(QPainter& p, const QRectF& rect, const reports::Chart& c) {
    if (c.recordView && c.recordView->record && RecordPainter() && RecordPainter()(p, rect, c)) return;
    p.save();
    p.fillRect(rect, Qt::white);
    const QFont small = ReportFont(6.5), titleFont = ReportFont(8, true);
    double top = rect.top();
    if (!c.title.empty()) {
        DrawText(p, QRectF(rect.left(), top, rect.width(), 5), Qt::AlignCenter, QString::fromStdString(c.title), titleFont);
        top += 5.5;
    }
    const QRectF plot(rect.left() + 16, top + 2, rect.width() - 22, rect.bottom() - top - 13);
    const Range xr = DataRange(c, true, c.x.logarithmic), yr = DataRange(c, false, c.y.logarithmic);
    auto mapX = [&](double x) {
        if (c.x.logarithmic) return plot.left() + plot.width() * (std::log10(x) - std::log10(xr.lo)) / (std::log10(xr.hi) - std::log10(xr.lo));
        return plot.left() + plot.width() * (x - xr.lo) / (xr.hi - xr.lo);
    };
    auto mapY = [&](double y) { return plot.bottom() - plot.height() * (y - yr.lo) / (yr.hi - yr.lo); };

    // Grid and tick labels.
    QPen gridPen(Colour(c.gridColour), 0.1, Qt::DotLine);
    std::vector<double> xticks;
    if (c.x.logarithmic) {
        for (double d = std::pow(10, std::floor(std::log10(xr.lo))); d <= xr.hi * 1.0001; d *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if (d * m >= xr.lo * 0.9999 && d * m <= xr.hi * 1.0001) xticks.push_back(d * m);
    } else {
        xticks = NiceTicks(xr.lo, xr.hi, 8);
    }
    for (double t : xticks) {
        const double x = mapX(t);
        if (c.grid) {
            p.setPen(gridPen);
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        p.setPen(QPen(Qt::black, 0.15));
        DrawText(p, QRectF(x - 10, plot.bottom() + 0.8, 20, 3.5), Qt::AlignHCenter | Qt::AlignTop, Number(t), small);
    }
    for (double t : NiceTicks(yr.lo, yr.hi, 6)) {
        const double y = mapY(t);
        if (c.grid) {
            p.setPen(gridPen);
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        p.setPen(QPen(Qt::black, 0.15));
        DrawText(p, QRectF(rect.left(), y - 1.75, 15, 3.5), Qt::AlignRight | Qt::AlignVCenter, Number(t), small);
    }
    p.setPen(QPen(Qt::black, 0.15));
    DrawText(p, QRectF(plot.left(), plot.bottom() + 4.5, plot.width(), 3.5), Qt::AlignCenter,
             QString::fromStdString(c.x.title), small);
    p.save();
    p.translate(rect.left() + 1, plot.center().y());
    p.rotate(-90);
    DrawText(p, QRectF(-plot.height() / 2, -1, plot.height(), 3.5), Qt::AlignCenter, QString::fromStdString(c.y.title), small);
    p.restore();

    p.setClipRect(plot.adjusted(-0.5, -0.5, 0.5, 0.5));
    const double base = mapY(std::clamp(0.0, yr.lo, yr.hi));
    for (const reports::ChartSeries& s : c.series) {
        const QColor colour = Colour(s.colour);
        p.setPen(QPen(colour, 0.2));
        switch (s.kind) {
            case reports::SeriesKind::Line: {
                QPolygonF line;
                line.reserve(static_cast<qsizetype>(s.points.size()));
                for (const auto& [x, y] : s.points) line << QPointF(mapX(x), mapY(y));
                p.drawPolyline(line);
                break;
            }
            case reports::SeriesKind::Sticks: {
                QVector<QLineF> lines;
                lines.reserve(static_cast<qsizetype>(s.points.size()));
                for (const auto& [x, y] : s.points) lines << QLineF(mapX(x), base, mapX(x), mapY(y));
                p.drawLines(lines);
                break;
            }
            case reports::SeriesKind::Points: {
                p.setBrush(colour);
                for (const auto& [x, y] : s.points) p.drawEllipse(QPointF(mapX(x), mapY(y)), 0.7, 0.7);
                p.setBrush(Qt::NoBrush);
                break;
            }
            case reports::SeriesKind::Bars: {
                p.setBrush(colour.lighter(150));
                for (std::size_t i = 0; i < s.points.size(); ++i) {
                    const double x = mapX(s.points[i].first);
                    // Bars fill the space between their neighbours.
                    const double prev = i > 0 ? mapX(s.points[i - 1].first) : x - 2;
                    const double next = i + 1 < s.points.size() ? mapX(s.points[i + 1].first) : x + 2;
                    const double half = std::max(0.2, std::min(x - prev, next - x) * 0.4);
                    p.drawRect(QRectF(QPointF(x - half, mapY(s.points[i].second)), QPointF(x + half, base)));
                }
                p.setBrush(Qt::NoBrush);
                break;
            }
            case reports::SeriesKind::VerticalLines: {
                for (const auto& point : s.points) {
                    const double x = mapX(point.first);
                    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
                }
                break;
            }
        }
    }
    p.setClipping(false);
    p.setPen(QPen(Qt::black, 0.25));
    p.drawRect(plot);
    if (c.legend) {
        // One entry per name, in the colour and shape of its first series.
        std::vector<const reports::ChartSeries*> entries;
        for (const reports::ChartSeries& s : c.series)
            if (!s.name.empty() && std::none_of(entries.begin(), entries.end(), [&](auto* e) { return e->name == s.name; }))
                entries.push_back(&s);
        double w = 0;
        for (const auto* e : entries) w = std::max(w, TextWidth(small, QString::fromStdString(e->name)));
        const QRectF box(plot.right() - w - 9, plot.top() + 1, w + 8, 3.5 * static_cast<double>(entries.size()) + 1);
        if (!entries.empty()) {
            p.fillRect(box, Qt::white);
            p.drawRect(box);
        }
        double y = box.top() + 0.5;
        for (const auto* e : entries) {
            const QColor colour = Colour(e->colour);
            p.setPen(QPen(colour, 0.3));
            p.setBrush(colour);
            const double mid = y + 1.75;
            if (e->kind == reports::SeriesKind::Points) p.drawEllipse(QPointF(box.left() + 3, mid), 0.7, 0.7);
            else p.drawLine(QPointF(box.left() + 1, mid), QPointF(box.left() + 5, mid));
            p.setBrush(Qt::NoBrush);
            DrawText(p, QRectF(box.left() + 6.5, y, w + 1, 3.5), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(e->name), small);
            y += 3.5;
        }
    }
    p.restore();
}

namespace {

void PaintShapes(QPainter& p, const reports::Drawing& d) {
    for (const reports::Shape& s : d.shapes) {
        p.setPen(QPen(Colour(s.pen), s.width));
        p.setBrush(s.fill ? QBrush(Colour(*s.fill)) : Qt::NoBrush);
        switch (s.kind) {
            case reports::Shape::Line:
                if (s.points.size() >= 2)
                    p.drawLine(QPointF(s.points[0].first, s.points[0].second), QPointF(s.points[1].first, s.points[1].second));
                break;
            case reports::Shape::Circle:
                if (!s.points.empty()) p.drawEllipse(QPointF(s.points[0].first, s.points[0].second), s.radius, s.radius);
                break;
            case reports::Shape::Polygon: {
                QPolygonF poly;
                for (const auto& [x, y] : s.points) poly << QPointF(x, y);
                p.drawPolygon(poly);
                break;
            }
            case reports::Shape::Text: {
                if (s.points.empty()) break;
                const QFont f = ReportFont(s.textSize);
                const QString t = QString::fromStdString(s.text);
                const double w = TextWidth(f, t) + 1, h = s.textSize * 0.5 + 1;
                p.save();
                p.translate(s.points[0].first, s.points[0].second);
                p.rotate(-s.rotation);
                DrawText(p, QRectF(-w / 2, -h / 2, w, h), Qt::AlignCenter, t, f);
                p.restore();
                break;
            }
        }
    }
}

// Reduces an image to a third of its size, each pixel the mean of a 3 x 3 block per channel.
QImage AverageThirds(const QImage& big) {
    const int w = big.width() / 3, h = big.height() / 3;
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* rows[3] = {reinterpret_cast<const QRgb*>(big.constScanLine(3 * y)),
                               reinterpret_cast<const QRgb*>(big.constScanLine(3 * y + 1)),
                               reinterpret_cast<const QRgb*>(big.constScanLine(3 * y + 2))};
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (const QRgb* row : rows)
                for (int k = 0; k < 3; ++k) {
                    const QRgb px = row[3 * x + k];
                    r += qRed(px);
                    g += qGreen(px);
                    b += qBlue(px);
                }
            dst[x] = qRgb(r / 9, g / 9, b / 9);
        }
    }
    return out;
}

}  // namespace

void DrawDrawing(QPainter& p, const QRectF& rect, const reports::Drawing& d, double dpi, bool printing) {
    if (d.width <= 0 || d.height <= 0) return;
    const double sx = rect.width() / d.width, sy = rect.height() / d.height;
    if (!d.raster || (printing && d.vectorInPrint)) {
        p.save();
        p.translate(rect.topLeft());
        p.scale(sx, sy);
        PaintShapes(p, d);
        p.restore();
        return;
    }
    const double pxPerMm = std::min(dpi, 300.0) / 25.4;
    const int w = std::max(1, static_cast<int>(rect.width() * pxPerMm)), h = std::max(1, static_cast<int>(rect.height() * pxPerMm));
    QImage big(3 * w, 3 * h, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter bp(&big);
        bp.setRenderHint(QPainter::Antialiasing, false);
        bp.scale(3.0 * w / d.width, 3.0 * h / d.height);
        PaintShapes(bp, d);
    }
    p.drawImage(rect, AverageThirds(big));
}

}  // namespace vmx::render
