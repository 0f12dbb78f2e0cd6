#include "render/report_layout.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "render/qt_text.h"
#include "render/chart_painter.h"
#include "app/texts.h"

namespace vmx::render {
namespace {

using namespace reports;

constexpr double kMargin = 12;
constexpr double kHeader = 7;
constexpr double kFooter = 7;
constexpr double kSpacing = 3;
constexpr double kRowHeight = 4.3;
constexpr double kTreeRowHeight = 5;
constexpr double kCellGap = 4;
constexpr double kLabelHeight = 3.5;

QColor Colour(Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// An image of a picture block or the logo; null when it cannot be read.
QImage LoadImage(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    QImage img;
    if (!bytes.empty()) img.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    else if (!file.empty()) img.load(Q(file));
    return img;
}
QSizeF ImageSizeMm(const QImage& img) { return {img.width() * 25.4 / 96, img.height() * 25.4 / 96}; }

double TableFontSize(const Table& t) { return t.columns.size() > 12 ? 5.5 : 7; }

// "upper|lower" split of a column caption.
std::pair<QString, QString> SplitCaption(const std::string& caption) {
    const auto bar = caption.find('|');
    if (bar == std::string::npos) return {QString(), Q(caption)};
    return {Q(caption.substr(0, bar)), Q(caption.substr(bar + 1))};
}

// How the cells of a drawing row fill the width: cells per line and the height of a line.
struct CellGrid {
    std::size_t perLine = 1;
    double lineHeight = 0;
};
CellGrid GridOf(const DrawingRow& row, double width) {
    double cw = 0, ch = 0;
    std::size_t labels = 0;
    for (const Drawing& d : row.cells) {
        cw = std::max(cw, d.width);
        ch = std::max(ch, d.height);
        labels = std::max(labels, d.labels.size());
    }
    return {std::max<std::size_t>(1, static_cast<std::size_t>((width + kCellGap) / (cw + kCellGap))),
            ch + kLabelHeight * static_cast<double>(labels) + 2};
}

double WrappedHeight(const QFont& f, const QString& text, double width) {
    const QRectF r = QFontMetricsF(f).boundingRect(QRectF(0, 0, width * 10, 1e6), Qt::TextWordWrap, text);
    return r.height() / 10;
}

}  // namespace

struct ReportLayout::Impl {
    QSizeF page;
    double bodyLeft = kMargin, bodyWidth = 0, bodyTop = 0, bodyBottom = 0;
    double titleHeight = 0;
    QImage logo;
    QRectF logoRect;
    std::vector<std::vector<Placement>> pages;
    // Per tree-rows block: for each row the levels whose connecting line passes it (bit per level).
    std::vector<std::vector<std::uint8_t>> treeLines;
    std::vector<std::vector<std::size_t>> treeIndex;  // [group][block] -> index into treeLines

    struct Measure {
        bool split = false;
        double head = 0, rowHeight = 0, whole = 0;
        std::size_t rows = 0;
        std::size_t perLine = 1;  // drawing rows: cells per line
    };

    Measure Measured(const Block& b, std::size_t g, std::size_t k, const reports::Document& doc) {
        Measure m;
        if (const auto* h = std::get_if<Heading>(&b)) {
            m.whole = h->level == 1 ? 8 : h->level == 2 ? 6 : 5;
        } else if (const auto* kv = std::get_if<KeyValueList>(&b)) {
            m.split = true;
            m.head = (kv->caption.empty() ? 0 : 6) + (kv->keyCaption.empty() && kv->valueCaption.empty() ? 0 : 5);
            m.rowHeight = kRowHeight;
            m.rows = kv->rows.size();
        } else if (const auto* t = std::get_if<Table>(&b)) {
            m.split = true;
            const QFont f = ReportFont(TableFontSize(*t), true);
            double upper = 0, lower = 0;
            double total = 0;
            for (const auto& c : t->columns) total += c.weight;
            for (const auto& c : t->columns) {
                const double w = bodyWidth * c.weight / std::max(total, 1e-9);
                const auto [up, low] = SplitCaption(c.caption);
                if (!up.isEmpty()) upper = std::max(upper, 4.0);
                lower = std::max(lower, WrappedHeight(f, low, w - 1) + 1);
            }
            // A shared upper caption wraps over the width of its columns.
            for (std::size_t i = 0; i < t->columns.size();) {
                const auto up = SplitCaption(t->columns[i].caption).first;
                double w = 0;
                std::size_t j = i;
                for (; j < t->columns.size() && SplitCaption(t->columns[j].caption).first == up; ++j)
                    w += bodyWidth * t->columns[j].weight / std::max(total, 1e-9);
                if (!up.isEmpty()) upper = std::max(upper, WrappedHeight(f, up, w - 1) + 1);
                i = j;
            }
            m.head = (t->caption.empty() ? 0 : 6) + upper + std::max(lower, 4.5);
            m.rowHeight = TableFontSize(*t) < 7 ? 3.6 : kRowHeight;
            m.rows = t->rows.size();
        } else if (const auto* tr = std::get_if<TreeRows>(&b)) {
            m.split = true;
            m.rowHeight = kTreeRowHeight;
            m.rows = tr->rows.size();
            TreeLinesOf(*tr, g, k);
        } else if (const auto* row = std::get_if<DrawingRow>(&b)) {
            m.split = true;
            m.head = row->caption.empty() ? 0 : 6;
            const CellGrid grid = GridOf(*row, bodyWidth);
            m.perLine = grid.perLine;
            m.rows = (row->cells.size() + m.perLine - 1) / m.perLine;
            m.rowHeight = grid.lineHeight;
        } else if (const auto* memo = std::get_if<Memo>(&b)) {
            m.whole = WrappedHeight(ReportFont(8), Q(memo->text), bodyWidth) + 1;
        } else if (const auto* c = std::get_if<Chart>(&b)) {
            m.whole = c->height;
        } else if (const auto* d = std::get_if<Drawing>(&b)) {
            const double scale = d->width > bodyWidth ? bodyWidth / d->width : 1;
            m.whole = d->height * scale + kLabelHeight * static_cast<double>(d->labels.size());
        } else if (const auto* p = std::get_if<Picture>(&b)) {
            QSizeF size(bodyWidth, p->maxHeight);
            QImageReader reader;
            QBuffer buffer;
            QByteArray data;
            if (!p->bytes.empty()) {
                data = QByteArray(reinterpret_cast<const char*>(p->bytes.data()), static_cast<qsizetype>(p->bytes.size()));
                buffer.setData(data);
                reader.setDevice(&buffer);
            } else {
                reader.setFileName(Q(p->file));
            }
            const QSize px = reader.size();
            if (px.isValid() && px.width() > 0) {
                QSizeF natural(px.width() * 25.4 / 96, px.height() * 25.4 / 96);
                if (p->stretch || natural.width() > bodyWidth || natural.height() > p->maxHeight)
                    natural.scale(QSizeF(bodyWidth, p->maxHeight), Qt::KeepAspectRatio);
                size = natural;
            }
            m.whole = size.height() + (p->caption.empty() ? 0 : 5);
        }
        (void)doc;
        return m;
    }

    void TreeLinesOf(const TreeRows& tr, std::size_t g, std::size_t k) {
        if (treeIndex.size() <= g) treeIndex.resize(g + 1);
        if (treeIndex[g].size() <= k) treeIndex[g].resize(k + 1, SIZE_MAX);
        treeIndex[g][k] = treeLines.size();
        std::vector<std::uint8_t> lines(tr.rows.size());
        std::array<bool, 8> open{};  // the last node seen at a level has siblings after it
        for (std::size_t i = 0; i < tr.rows.size(); ++i) {
            const int level = std::clamp(tr.rows[i].level, 0, 7);
            std::uint8_t mask = 0;
            for (int a = 0; a < level; ++a)
                if (open[static_cast<std::size_t>(a)]) mask |= static_cast<std::uint8_t>(1u << a);
            lines[i] = mask;
            open[static_cast<std::size_t>(level)] = !tr.rows[i].isLast;
        }
        treeLines.push_back(std::move(lines));
    }
};

ReportLayout::ReportLayout(const reports::Document& doc) : doc_(doc), impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.page = doc.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    m.bodyWidth = m.page.width() - 2 * kMargin;
    m.bodyTop = kMargin + kHeader;
    m.bodyBottom = m.page.height() - kMargin - kFooter;

    // Title band: the title on the left, the logo kept inside its box.
    m.titleHeight = doc.title.empty() ? 0 : 12;
    if (doc.logo) {
        m.logo = LoadImage(doc.logo->file, {});
        if (!m.logo.isNull()) {
            QSizeF size = ImageSizeMm(m.logo);
            const double maxW = doc.logo->maxWidth > 0 ? std::min(doc.logo->maxWidth, m.bodyWidth / 2) : m.bodyWidth / 2;
            const double maxH = doc.logo->maxHeight > 0 ? doc.logo->maxHeight : m.page.height() / 4;
            if (size.width() > maxW || size.height() > maxH) size.scale(QSizeF(maxW, maxH), Qt::KeepAspectRatio);
            const double x = doc.logo->keepRightEdge ? kMargin + m.bodyWidth - size.width() : kMargin;
            m.logoRect = QRectF(QPointF(x, m.bodyTop), size);
            m.titleHeight = std::max(m.titleHeight, size.height() + 2);
        }
    }

    m.pages.emplace_back();
    double y = m.bodyTop + m.titleHeight + (m.titleHeight > 0 ? kSpacing : 0);
    auto pageEmpty = [&] { return m.pages.back().empty(); };
    auto newPage = [&] {
        m.pages.emplace_back();
        y = m.bodyTop;
    };
    const double bodyHeight = m.bodyBottom - m.bodyTop;
    for (std::size_t g = 0; g < doc.groups.size(); ++g) {
        const Group& group = doc.groups[g];
        std::vector<Impl::Measure> measures;
        double total = 0;
        for (std::size_t k = 0; k < group.blocks.size(); ++k) {
            measures.push_back(m.Measured(group.blocks[k], g, k, doc));
            const auto& ms = measures.back();
            total += (ms.split ? ms.head + ms.rowHeight * static_cast<double>(ms.rows) : ms.whole) + kSpacing;
        }
        if (group.newPage && !pageEmpty()) newPage();
        else if (group.keepTogether && total <= bodyHeight && y + total > m.bodyBottom && !pageEmpty()) newPage();
        for (std::size_t k = 0; k < group.blocks.size(); ++k) {
            const Impl::Measure& ms = measures[k];
            if (!ms.split) {
                if (y + ms.whole > m.bodyBottom && !pageEmpty()) newPage();
                m.pages.back().push_back({g, k, y, ms.whole, 0, 0, false});
                y += ms.whole + kSpacing;
                continue;
            }
            std::size_t from = 0;
            do {
                const double avail = m.bodyBottom - y - ms.head;
                auto n = static_cast<std::size_t>(std::max(0.0, std::floor(avail / ms.rowHeight + 1e-9)));
                if ((n == 0 || avail < 0) && !pageEmpty() && (ms.rows > 0 || y + ms.head > m.bodyBottom)) {
                    newPage();
                    continue;
                }
                n = std::min(std::max<std::size_t>(n, ms.rows > from ? 1 : 0), ms.rows - from);
                const double h = ms.head + ms.rowHeight * static_cast<double>(n);
                m.pages.back().push_back({g, k, y, h, from, from + n, from > 0});
                y += h;
                from += n;
                if (from < ms.rows) newPage();
            } while (from < ms.rows);
            y += kSpacing;
        }
    }
}

ReportLayout::~ReportLayout() = default;

QSizeF ReportLayout::PageSizeMm() const { return impl_->page; }
int ReportLayout::PageCount() const { return static_cast<int>(impl_->pages.size()); }

const std::vector<ReportLayout::Placement>& ReportLayout::PagePlacements(int index) const {
    return impl_->pages.at(static_cast<std::size_t>(index));
}

namespace {

struct Painter {
    QPainter& p;
    double left, width;
    double dpi;
    bool printing;

    void HeadingAt(const Heading& h, double y) {
        const QFont f = ReportFont(h.level == 1 ? 10 : h.level == 2 ? 9 : 8, true);
        DrawText(p, QRectF(left, y, width, h.level == 1 ? 7 : 5), Qt::AlignLeft | Qt::AlignVCenter, Q(h.text), f);
        if (h.level == 1) {
            p.setPen(QPen(Qt::black, 0.3));
            p.drawLine(QPointF(left, y + 7), QPointF(left + width, y + 7));
        }
    }

    void KeyValuesAt(const KeyValueList& kv, double y, std::size_t from, std::size_t to) {
        const QFont bold = ReportFont(8, true), plain = ReportFont(7.5);
        if (!kv.caption.empty()) {
            DrawText(p, QRectF(left, y, width, 6), Qt::AlignLeft | Qt::AlignVCenter, Q(kv.caption), bold);
            y += 6;
        }
        const double keyW = width * 0.4;
        if (!kv.keyCaption.empty() || !kv.valueCaption.empty()) {
            DrawText(p, QRectF(left + 1, y, keyW - 2, 5), Qt::AlignLeft | Qt::AlignVCenter, Q(kv.keyCaption), bold);
            DrawText(p, QRectF(left + keyW + 1, y, width - keyW - 2, 5), Qt::AlignLeft | Qt::AlignVCenter, Q(kv.valueCaption), bold);
            p.setPen(QPen(Qt::black, 0.2));
            p.drawLine(QPointF(left, y + 5), QPointF(left + width, y + 5));
            y += 5;
        }
        const QFontMetricsF fm(plain);
        for (std::size_t r = from; r < to; ++r) {
            const auto& [key, value] = kv.rows[r];
            DrawText(p, QRectF(left + 1, y, keyW - 2, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(Q(key), Qt::ElideRight, (keyW - 2) * 10), plain);
            DrawText(p, QRectF(left + keyW + 1, y, width - keyW - 2, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(Q(value), Qt::ElideRight, (width - keyW - 2) * 10), plain);
            y += kRowHeight;
        }
    }

    void TableAt(const Table& t, double y, std::size_t from, std::size_t to, double head) {
        const double size = TableFontSize(t);
        const QFont bold = ReportFont(size, true), plain = ReportFont(size);
        const QFontMetricsF fm(plain);
        const double rowH = size < 7 ? 3.6 : kRowHeight;
        if (!t.caption.empty()) {
            DrawText(p, QRectF(left, y, width, 6), Qt::AlignLeft | Qt::AlignVCenter, Q(t.caption), ReportFont(8, true));
            y += 6;
            head -= 6;
        }
        double total = 0;
        for (const auto& c : t.columns) total += c.weight;
        std::vector<double> xs{left};
        for (const auto& c : t.columns) xs.push_back(xs.back() + width * c.weight / std::max(total, 1e-9));
        bool anyUpper = false;
        for (const auto& c : t.columns) anyUpper = anyUpper || !SplitCaption(c.caption).first.isEmpty();
        // Upper captions take the room the measuring gave them; the rest is the lower line.
        double upperH = 0;
        if (anyUpper) {
            for (std::size_t i = 0; i < t.columns.size();) {
                const auto up = SplitCaption(t.columns[i].caption).first;
                std::size_t j = i;
                while (j < t.columns.size() && SplitCaption(t.columns[j].caption).first == up) ++j;
                if (!up.isEmpty()) upperH = std::max(upperH, WrappedHeight(bold, up, xs[j] - xs[i] - 1) + 1);
                i = j;
            }
            upperH = std::max(upperH, 4.0);
        }
        const double lowerH = head - upperH;
        p.setPen(QPen(Qt::black, 0.15));
        p.fillRect(QRectF(left, y, width, head), QColor(235, 235, 235));
        for (std::size_t i = 0; i < t.columns.size();) {
            const auto up = SplitCaption(t.columns[i].caption).first;
            std::size_t j = i;
            while (j < t.columns.size() && SplitCaption(t.columns[j].caption).first == up) ++j;
            if (!up.isEmpty()) {
                const QRectF r(xs[i], y, xs[j] - xs[i], upperH);
                DrawText(p, r.adjusted(0.5, 0, -0.5, 0), Qt::AlignCenter | Qt::TextWordWrap, up, bold);
                p.drawRect(r);
                for (std::size_t c = i; c < j; ++c) {
                    const QRectF lr(xs[c], y + upperH, xs[c + 1] - xs[c], lowerH);
                    DrawText(p, lr.adjusted(0.5, 0, -0.5, 0), Qt::AlignCenter | Qt::TextWordWrap,
                             SplitCaption(t.columns[c].caption).second, bold);
                    p.drawRect(lr);
                }
            } else {
                for (std::size_t c = i; c < j; ++c) {
                    const QRectF r(xs[c], y, xs[c + 1] - xs[c], head);
                    DrawText(p, r.adjusted(0.5, 0, -0.5, 0), Qt::AlignCenter | Qt::TextWordWrap,
                             SplitCaption(t.columns[c].caption).second, bold);
                    p.drawRect(r);
                }
            }
            i = j;
        }
        y += head;
        for (std::size_t r = from; r < to; ++r) {
            const auto& row = t.rows[r];
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const QRectF cell(xs[c], y, xs[c + 1] - xs[c], rowH);
                if (r < t.shading.size() && c < t.shading[r].size() && t.shading[r][c] != kWhite)
                    p.fillRect(cell, Colour(t.shading[r][c]));
                if (c < row.size()) {
                    const int align = t.columns[c].align == Align::Left    ? Qt::AlignLeft
                                      : t.columns[c].align == Align::Right ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
                    DrawText(p, cell.adjusted(0.7, 0, -0.7, 0), align | Qt::AlignVCenter,
                             fm.elidedText(Q(row[c]), Qt::ElideRight, (cell.width() - 1.4) * 10), plain);
                }
            }
            const bool groupStart = std::find(t.groupStarts.begin(), t.groupStarts.end(), r) != t.groupStarts.end();
            p.setPen(QPen(Qt::black, groupStart && r != from ? 0.5 : 0.1));
            p.drawLine(QPointF(left, y), QPointF(left + width, y));
            p.setPen(QPen(Qt::black, 0.1));
            y += rowH;
        }
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        const double bottom = y;
        const double top = bottom - rowH * static_cast<double>(to - from);
        for (double x : xs) p.drawLine(QPointF(x, top), QPointF(x, bottom));
    }

    void TreeAt(const TreeRows& tr, const std::vector<std::uint8_t>& lines, double y, std::size_t from, std::size_t to) {
        const QFont f = ReportFont(8), sign = ReportFont(7, true);
        constexpr double kIndent = 6;
        static const QColor kLevelColours[] = {QColor(60, 90, 160), QColor(70, 140, 70), QColor(170, 120, 40),
                                               QColor(150, 60, 60), QColor(90, 90, 90)};
        for (std::size_t i = from; i < to; ++i) {
            const TreeRow& row = tr.rows[i];
            const int level = std::clamp(row.level, 0, 7);
            const double mid = y + kTreeRowHeight / 2;
            p.setPen(QPen(QColor(120, 120, 120), 0.15, Qt::DotLine));
            for (int a = 0; a < level; ++a)
                if (lines[i] & (1u << a)) {
                    const double x = left + 2 + kIndent * a;
                    p.drawLine(QPointF(x, y), QPointF(x, y + kTreeRowHeight));
                }
            const double x0 = left + 2 + kIndent * level;
            if (level > 0) {
                const double xp = x0 - kIndent;
                p.drawLine(QPointF(xp, y), QPointF(xp, row.isLast ? mid : y + kTreeRowHeight));
                p.drawLine(QPointF(xp, mid), QPointF(x0 - 1.5, mid));
            }
            p.setPen(QPen(Qt::black, 0.15));
            if (row.hasChildren) {
                const QRectF box(x0 - 1.5, mid - 1.5, 3, 3);
                p.fillRect(box, Qt::white);
                p.drawRect(box);
                DrawText(p, box, Qt::AlignCenter, row.open ? QStringLiteral("-") : QStringLiteral("+"), sign);
            }
            const QRectF icon(x0 + 2.5, mid - 1.5, 3, 3);
            p.fillRect(icon, kLevelColours[std::clamp(row.image % 30, 0, 4)]);
            DrawText(p, QRectF(x0 + 7, y, left + width - x0 - 7, kTreeRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(row.name), f);
            y += kTreeRowHeight;
        }
    }

    void DrawingAt(const Drawing& d, double y) {
        const double scale = d.width > width ? width / d.width : 1;
        const QRectF r(left, y, d.width * scale, d.height * scale);
        DrawDrawing(p, r, d, dpi, printing);
        LabelsAt(d, left, y + r.height(), r.width());
    }

    void LabelsAt(const Drawing& d, double x, double y, double w) {
        const QFont f = ReportFont(6.5);
        for (const std::string& l : d.labels) {
            DrawText(p, QRectF(x, y, w, kLabelHeight), Qt::AlignHCenter | Qt::AlignVCenter, Q(l), f);
            y += kLabelHeight;
        }
    }

    void DrawingRowAt(const DrawingRow& row, double y, std::size_t from, std::size_t to, std::size_t perLine,
                      double rowHeight) {
        if (!row.caption.empty()) {
            DrawText(p, QRectF(left, y, width, 6), Qt::AlignLeft | Qt::AlignVCenter, Q(row.caption), ReportFont(8.5, true));
            y += 6;
        }
        for (std::size_t line = from; line < to; ++line) {
            double x = left;
            for (std::size_t i = line * perLine; i < std::min(row.cells.size(), (line + 1) * perLine); ++i) {
                const Drawing& d = row.cells[i];
                DrawDrawing(p, QRectF(x, y, d.width, d.height), d, dpi, printing);
                LabelsAt(d, x, y + d.height, d.width);
                x += d.width + kCellGap;
            }
            y += rowHeight;
        }
    }

    void PictureAt(const Picture& pic, const QImage& img, double y, double h) {
        const double captionH = pic.caption.empty() ? 0 : 5;
        if (!img.isNull()) {
            QImage shown = img;
            if (pic.marker) {
                // The marker drawn onto a copy of the image at its pixel position.
                shown = img.convertToFormat(QImage::Format_RGB32);
                QPainter mp(&shown);
                mp.setRenderHint(QPainter::Antialiasing);
                const double r = std::max(4.0, std::min(img.width(), img.height()) / 40.0);
                const QPointF c(pic.marker->first, pic.marker->second);
                mp.setPen(QPen(Qt::red, r / 3));
                mp.drawEllipse(c, r, r);
                mp.drawLine(c - QPointF(r * 1.6, 0), c + QPointF(r * 1.6, 0));
                mp.drawLine(c - QPointF(0, r * 1.6), c + QPointF(0, r * 1.6));
            }
            QSizeF size = ImageSizeMm(shown);
            const QSizeF box(width, h - captionH);
            if (pic.stretch || size.width() > box.width() || size.height() > box.height())
                size.scale(box, Qt::KeepAspectRatio);
            p.drawImage(QRectF(QPointF(left + (width - size.width()) / 2, y), size), shown);
        }
        if (captionH > 0)
            DrawText(p, QRectF(left, y + h - captionH, width, captionH), Qt::AlignHCenter | Qt::AlignVCenter,
                     Q(pic.caption), ReportFont(7.5));
    }
};

}  // namespace

void ReportLayout::PaintPage(QPainter& p, int index, double dpi, bool printing) const {
    const Impl& m = *impl_;
    if (index < 0 || index >= PageCount()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double left = kMargin, width = m.bodyWidth;
    // Header and footer.
    const QFont small = ReportFont(7);
    DrawText(p, QRectF(left, kMargin, width, kHeader - 2), Qt::AlignLeft | Qt::AlignVCenter, Q(doc_.name), small);
    p.setPen(QPen(Qt::black, 0.2));
    p.drawLine(QPointF(left, kMargin + kHeader - 1.5), QPointF(left + width, kMargin + kHeader - 1.5));
    p.drawLine(QPointF(left, m.bodyBottom + 1.5), QPointF(left + width, m.bodyBottom + 1.5));
    DrawText(p, QRectF(left, m.bodyBottom + 2, width, kFooter - 2), Qt::AlignCenter,
             Q(app::TrF("rptPage", {index + 1, PageCount()})), small);
    if (index == 0 && m.titleHeight > 0) {
        // A long title (a record's path) gets a smaller font, then an ellipsis, beside the logo.
        double x = left, avail = width;
        if (!m.logo.isNull() && doc_.logo->keepRightEdge) {
            avail = m.logoRect.left() - left - 2;
        } else if (!m.logo.isNull()) {
            x = m.logoRect.right() + 2;
            avail = left + width - x;
        }
        const QString title = Q(doc_.title);
        double size = 16;
        const double natural = TextWidth(ReportFont(size, true), title);
        if (natural > avail) size = std::max(10.0, size * avail / natural);
        const QFont font = ReportFont(size, true);
        const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, avail * 10);
        DrawText(p, QRectF(x, m.bodyTop, avail, 12), Qt::AlignLeft | Qt::AlignVCenter, shown, font);
        if (!m.logo.isNull()) p.drawImage(m.logoRect, m.logo);
    }
    Painter pt{p, left, width, dpi, printing};
    for (const Placement& pl : m.pages[static_cast<std::size_t>(index)]) {
        const Block& b = doc_.groups[pl.group].blocks[pl.block];
        if (const auto* h = std::get_if<Heading>(&b)) {
            pt.HeadingAt(*h, pl.y);
        } else if (const auto* kv = std::get_if<KeyValueList>(&b)) {
            pt.KeyValuesAt(*kv, pl.y, pl.from, pl.to);
        } else if (const auto* t = std::get_if<Table>(&b)) {
            const double rowH = TableFontSize(*t) < 7 ? 3.6 : kRowHeight;
            pt.TableAt(*t, pl.y, pl.from, pl.to, pl.height - rowH * static_cast<double>(pl.to - pl.from));
        } else if (const auto* tr = std::get_if<TreeRows>(&b)) {
            pt.TreeAt(*tr, m.treeLines[m.treeIndex[pl.group][pl.block]], pl.y, pl.from, pl.to);
        } else if (const auto* row = std::get_if<DrawingRow>(&b)) {
            const CellGrid grid = GridOf(*row, width);
            pt.DrawingRowAt(*row, pl.y, pl.from, pl.to, grid.perLine, grid.lineHeight);
        } else if (const auto* memo = std::get_if<Memo>(&b)) {
            DrawText(p, QRectF(left, pl.y, width, pl.height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     Q(memo->text), ReportFont(8));
        } else if (const auto* c = std::get_if<Chart>(&b)) {
            DrawChart(p, QRectF(left, pl.y, width, pl.height), *c);
        } else if (const auto* d = std::get_if<Drawing>(&b)) {
            pt.DrawingAt(*d, pl.y);
        } else if (const auto* pic = std::get_if<Picture>(&b)) {
            pt.PictureAt(*pic, LoadImage(pic->file, pic->bytes), pl.y, pl.height);
        }
    }
    p.restore();
}

QImage ReportLayout::PageImage(int index, double dpi) const {
    const QSizeF mm = PageSizeMm();
    QImage img(static_cast<int>(std::lround(mm.width() * dpi / 25.4)), static_cast<int>(std::lround(mm.height() * dpi / 25.4)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(dpi / 25.4, dpi / 25.4);
    PaintPage(p, index, dpi);
    return img;
}

}  // namespace vmx::render
