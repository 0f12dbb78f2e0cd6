/*
 * Breaks a report document into pages and paints them, with positions and sizes in millimetres.
 * The constructor measures the blocks group by group and records where each block, or a range of
 * its rows, lands as placements per page and column. PaintPage then walks one page's placements
 * and draws them, using the fonts and row heights stored while measuring or working them out again
 * with the same helpers and widths. Measuring and painting must therefore change together: a
 * height altered on one side only makes blocks overlap or leave gaps. PageImage is the same
 * painting onto a bitmap.
 */
#include "render/report_layout.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "render/qt_text.h"
#include "render/chart_painter.h"
#include "render/tree_pictures.h"
#include "app/log.h"
#include "app/texts.h"

namespace vmx::render {
namespace {

using namespace reports;

constexpr double kMargin = 12;
// The body lies between header and footer: on an upright page from 12 + 7 = 19 to 297 - 19 = 278,
// which is 259 mm.
constexpr double kHeader = 7;
constexpr double kFooter = 7;
constexpr double kSpacing = 3;
constexpr double kRowHeight = 4.3;
constexpr double kTreeRowHeight = 5;
// Also the gap between the columns of a page, so a change here moves the column layout as well as
// the drawing cells.
constexpr double kCellGap = 4;
constexpr double kLabelHeight = 3.5;

// Red sits in bits 16 to 23, green in 8 to 15, blue in the lowest eight; higher bits are ignored.
QColor Colour(Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// An image of a picture block or the logo; null when it cannot be read.
QImage LoadImage(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    // Bytes win over the file name: when bytes are present but cannot be decoded, the result stays
    // null and the file is not tried.
    QImage img;
    if (!bytes.empty()) img.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    else if (!file.empty()) img.load(Q(file));
    return img;
}
// Pixels count as 96 to the inch whatever resolution the image itself states: 960 px become 254
// mm.
QSizeF ImageSizeMm(const QImage& img) { return {img.width() * 25.4 / 96, img.height() * 25.4 / 96}; }

// The size a table starts from, before TableLook shrinks it for words that are too wide.
double TableFontSize(const Table& t) { return t.columns.size() > 12 ? 5.5 : 7; }
// The smallest size a table's font shrinks to so that its numbers fit their cells.
constexpr double kSmallestTableFont = 4;
// Below size 7 the row height follows the font: 3.6 mm at 5.5, about 2.6 mm at the smallest size
// 4.
double TableRowHeight(double fontSize) { return fontSize >= 7 ? kRowHeight : 3.6 * fontSize / 5.5; }

// "upper|lower" split of a column caption.
std::pair<QString, QString> SplitCaption(const std::string& caption) {
    // Only the first bar splits: "a|b|c" gives "a" above "b|c". Without a bar the upper part is
    // empty and the caption is all lower part.
    const auto bar = caption.find('|');
    if (bar == std::string::npos) return {QString(), Q(caption)};
    return {Q(caption.substr(0, bar)), Q(caption.substr(bar + 1))};
}

// How the cells of a drawing row fill the width: cells per line and the height of a line.
struct CellGrid {
    std::size_t perLine = 1;
    double lineHeight = 0;
};
// Every cell gets the room of the widest and the highest drawing and of the longest label list.
// Painting calls this again with the same width, so that its lines match the row numbers stored in
// the placements.
CellGrid GridOf(const DrawingRow& row, double width) {
    double cw = 0, ch = 0;
    std::size_t labels = 0;
    for (const Drawing& d : row.cells) {
        cw = std::max(cw, d.width);
        ch = std::max(ch, d.height);
        labels = std::max(labels, d.labels.size());
    }
    // The last cell of a line needs no gap after it, so one gap is added to the width: 186 mm with
    // cells of 40 gives 190 / 44, so 4 per line. A cell wider than the body still gets a line of
    // its own.
    return {std::max<std::size_t>(1, static_cast<std::size_t>((width + kCellGap) / (cw + kCellGap))),
            ch + kLabelHeight * static_cast<double>(labels) + 2};
}

// Font metrics are taken as tenths of a millimetre, hence the factor 10 on the way in and out: a
// width of 186 mm wraps at 1860 units. The height of 1e6 is just large enough not to limit the
// text.
double WrappedHeight(const QFont& f, const QString& text, double width) {
    const QRectF r = QFontMetricsF(f).boundingRect(QRectF(0, 0, width * 10, 1e6), Qt::TextWordWrap, text);
    return r.height() / 10;
}

// Captions and headings wrap onto further lines rather than lose their end at the margin.
QFont CaptionFont() { return ReportFont(8, true); }
// An empty caption takes no room, so callers can add this without testing; any other gets at least
// 6 mm.
double CaptionHeight(const std::string& text, double width) {
    return text.empty() ? 0 : std::max(6.0, WrappedHeight(CaptionFont(), Q(text), width) + 2);
}
// Shared by measuring and HeadingAt; a different font in either would wrap the heading differently
// from the room it was given.
QFont HeadingFont(const Heading& h) { return ReportFont(h.level == 1 ? 10 : h.level == 2 ? 9 : 8, true); }
// The heading's text box; a level-1 heading is underlined 1 mm below it.
double HeadingTextHeight(const Heading& h, double width) {
    const double line = h.level == 1 ? 7 : 5;
    return std::max(line, WrappedHeight(HeadingFont(h), Q(h.text), width) + (h.level == 1 ? 2.5 : 1.5));
}

// A drawing shrinks to the body's width, and to its height with its labels below it.
double DrawingScale(const Drawing& d, double width, double height) {
    // Labels keep their size while the drawing shrinks. A 200 x 300 drawing with two labels in a
    // 186 x 259 body: the width gives 0.93, but 279 + 7 is too high, so the scale becomes (259 -
    // 7) / 300 = 0.84.
    const double labels = kLabelHeight * static_cast<double>(d.labels.size());
    double scale = d.width > width ? width / d.width : 1;
    // The floor of 0.05 keeps the scale positive when the labels alone use up the height.
    if (d.height * scale + labels > height && d.height > 0) scale = std::max(0.05, (height - labels) / d.height);
    return scale;
}

// How a split block looks: its font (tables), the height of its caption part and of each row.
struct BlockLook {
    double fontSize = 7;
    // Repeated on every part of a split block, so it is taken off the room for rows each time.
    double head = 0;
    std::vector<double> rows;
};

// A table's font shrinks until every single word (a number above all) fits its cell; longer
// texts wrap, and their rows grow.
BlockLook TableLook(const Table& t, double width) {
    BlockLook look;
    double total = 0;
    for (const auto& c : t.columns) total += c.weight;
    std::vector<double> widths;
    // The 1.4 is the 0.7 mm inset TableAt leaves at both sides of a cell. Weights 1, 2, 1 on 186
    // mm give columns of 46.5, 93 and 46.5, so 45.1 of text in the first. The lower bound on the
    // total avoids a division by zero when all weights are zero.
    for (const auto& c : t.columns) widths.push_back(width * c.weight / std::max(total, 1e-9) - 1.4);
    double size = TableFontSize(t);
    const QFont base = ReportFont(size);
    for (const auto& row : t.rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            const QString text = Q(row[c]);
            // A text with a space can wrap, so it does not shrink the font of the whole table; it
            // makes its row taller further down.
            if (text.contains(QLatin1Char(' '))) continue;
            const double natural = TextWidth(base, text);
            // The new size is worked out from the starting size, at which the word was measured,
            // so the order of the cells does not matter. A word 30 mm wide in a 20 mm cell gives 7
            // * 20 / 30 * 0.98, about 4.6; one of 40 mm would give 3.4 and is held at 4.
            if (natural > widths[c] && widths[c] > 0)
                size = std::max(kSmallestTableFont, std::min(size, TableFontSize(t) * widths[c] / natural * 0.98));
        }
    look.fontSize = size;
    // Row heights need the final font, so they can only be measured after all cells have had their
    // say on the size.
    const QFont f = ReportFont(size);
    const double rowH = TableRowHeight(size);
    for (const auto& row : t.rows) {
        double h = rowH;
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            if (TextWidth(f, Q(row[c])) > widths[c]) h = std::max(h, WrappedHeight(f, Q(row[c]), widths[c]) + 0.6);
        look.rows.push_back(h);
    }
    return look;
}

// Keys and values are texts: they wrap, each row as tall as its longer side.
constexpr double kKeyShare = 0.4;
BlockLook KeyValueLook(const KeyValueList& kv, double width) {
    BlockLook look;
    const QFont plain = ReportFont(7.5);
    // The 2 mm are the 1 mm insets KeyValuesAt leaves on either side: of 186 mm, 72.4 remain for
    // key text and 109.6 for values.
    const double keyW = width * kKeyShare - 2, valueW = width * (1 - kKeyShare) - 2;
    // One caption of the two is enough to reserve the 5 mm caption line; KeyValuesAt tests the
    // same condition before it draws and steps over that line.
    look.head = CaptionHeight(kv.caption, width) + (kv.keyCaption.empty() && kv.valueCaption.empty() ? 0 : 5);
    for (const auto& [key, value] : kv.rows) {
        double h = kRowHeight;
        if (TextWidth(plain, Q(key)) > keyW) h = std::max(h, WrappedHeight(plain, Q(key), keyW) + 0.8);
        if (TextWidth(plain, Q(value)) > valueW) h = std::max(h, WrappedHeight(plain, Q(value), valueW) + 0.8);
        look.rows.push_back(h);
    }
    return look;
}

}  // namespace

// The result of the layout. The constructor fills it once, and painting only reads it.
struct ReportLayout::Impl {
    QSizeF page;
    // bodyWidth is a column's width; fullWidth the page's between its margins.
    double bodyLeft = kMargin, bodyWidth = 0, fullWidth = 0, bodyTop = 0, bodyBottom = 0;
    int columns = 1;
    double titleHeight = 0;
    QImage logo;
    QRectF logoRect;
    // One list per page, in the order the blocks were placed; PaintPage draws in that order and
    // takes the header's record from the first entry.
    std::vector<std::vector<Placement>> pages;
    // Per tree-rows block: for each row the levels whose connecting line passes it (bit per level).
    std::vector<std::vector<std::uint8_t>> treeLines;
    // SIZE_MAX stands for a block that has no tree lines.
    std::vector<std::vector<std::size_t>> treeIndex;  // [group][block] -> index into treeLines
    std::map<std::pair<std::size_t, std::size_t>, BlockLook> looks;  // split blocks by (group, block)
    std::vector<std::string> notes;

    // A split block is described by head and rows and may be cut between any two rows; any other
    // uses `whole` and stays in one piece.
    struct Measure {
        bool split = false;
        double head = 0, whole = 0;
        std::vector<double> rows;  // the height of each row of a split block
        std::size_t perLine = 1;  // drawing rows: cells per line
        // Counts the head once, as if the block were not cut, which is what the test for keeping a
        // group together needs.
        double Height() const {
            double h = head;
            for (double r : rows) h += r;
            return split ? h : whole;
        }
    };
    // Only key-value lists and tables have an entry; asking for another block throws
    // std::out_of_range.
    const BlockLook& Look(std::size_t g, std::size_t k) const { return looks.at({g, k}); }

    // Besides returning heights it stores the block's look or tree lines under its group and block
    // number. PaintPage relies on those entries, so this has to run once for each block, after the
    // column width, the body limits and the logo are set.
    Measure Measured(const Block& b, std::size_t g, std::size_t k, const reports::Document& doc) {
        Measure m;
        const double bodyHeight = bodyBottom - bodyTop;
        if (const auto* h = std::get_if<Heading>(&b)) {
            m.whole = HeadingTextHeight(*h, HeadingWidth(*h, doc)) + (h->level == 3 ? 0 : 1);
            // A heading with the logo is at least as high as the logo plus 2 mm, so that the next
            // block starts below it.
            if (HasRecordLogo(*h, doc)) m.whole = std::max(m.whole, logoRect.height() + 2);
        } else if (const auto* kv = std::get_if<KeyValueList>(&b)) {
            m.split = true;
            BlockLook look = KeyValueLook(*kv, bodyWidth);
            m.head = look.head;
            m.rows = look.rows;
            looks[{g, k}] = std::move(look);
        } else if (const auto* t = std::get_if<Table>(&b)) {
            m.split = true;
            BlockLook look = TableLook(*t, bodyWidth);
            const QFont f = ReportFont(look.fontSize, true);
            double upper = 0, lower = 0;
            double total = 0;
            for (const auto& c : t->columns) total += c.weight;
            for (const auto& c : t->columns) {
                // The 1 mm taken off where the caption is wrapped equals the two 0.5 mm insets
                // TableAt uses for captions.
                const double w = bodyWidth * c.weight / std::max(total, 1e-9);
                const auto [up, low] = SplitCaption(c.caption);
                if (!up.isEmpty()) upper = std::max(upper, 4.0);
                lower = std::max(lower, WrappedHeight(f, low, w - 1) + 1);
            }
            // A shared upper caption wraps over the width of its columns.
            for (std::size_t i = 0; i < t->columns.size();) {
                // Neighbouring columns with the same upper caption form one run. The inner loop
                // takes at least column i itself, so i always moves on.
                const auto up = SplitCaption(t->columns[i].caption).first;
                double w = 0;
                std::size_t j = i;
                for (; j < t->columns.size() && SplitCaption(t->columns[j].caption).first == up; ++j)
                    w += bodyWidth * t->columns[j].weight / std::max(total, 1e-9);
                if (!up.isEmpty()) upper = std::max(upper, WrappedHeight(f, up, w - 1) + 1);
                i = j;
            }
            // Without a caption row only the table's own caption remains in the head. TableAt
            // takes that caption off again and shares the rest between upper and lower line.
            look.head = CaptionHeight(t->caption, bodyWidth) + (t->captionRow ? upper + std::max(lower, 4.5) : 0);
            m.head = look.head;
            m.rows = look.rows;
            looks[{g, k}] = std::move(look);
        } else if (const auto* tr = std::get_if<TreeRows>(&b)) {
            m.split = true;
            m.rows.assign(tr->rows.size(), kTreeRowHeight);
            TreeLinesOf(*tr, g, k);
        } else if (const auto* row = std::get_if<DrawingRow>(&b)) {
            m.split = true;
            m.head = CaptionHeight(row->caption, bodyWidth);
            const CellGrid grid = GridOf(*row, bodyWidth);
            m.perLine = grid.perLine;
            // Rounded up: 10 cells at 4 per line give (10 + 3) / 4 = 3 rows. From here on a row of
            // this block is a line of cells, not a cell.
            m.rows.assign((row->cells.size() + m.perLine - 1) / m.perLine, grid.lineHeight);
        } else if (const auto* memo = std::get_if<Memo>(&b)) {
            m.whole = WrappedHeight(ReportFont(8), Q(memo->text), bodyWidth) + 1;
        } else if (const auto* c = std::get_if<Chart>(&b)) {
            // A chart can be drawn at any height, so it is cut to the body rather than run past
            // the foot of the page.
            m.whole = std::min(c->height, bodyHeight);
        } else if (const auto* d = std::get_if<Drawing>(&b)) {
            m.whole = d->height * DrawingScale(*d, bodyWidth, bodyHeight) + kLabelHeight * static_cast<double>(d->labels.size());
        } else if (const auto* p = std::get_if<Picture>(&b)) {
            const double maxHeight = std::min(p->maxHeight, bodyHeight - (p->caption.empty() ? 0 : 5));
            // Stays the full box when the image size cannot be found out, so the picture still
            // gets a place on the page.
            QSizeF size(bodyWidth, maxHeight);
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
            // Only the size is asked for here; the image itself is loaded when its page is
            // painted.
            const QSize px = reader.size();
            if (px.isValid() && px.width() > 0) {
                QSizeF natural(px.width() * 25.4 / 96, px.height() * 25.4 / 96);
                // PictureAt repeats this rule. An image of 1920 x 1080 px is 508 x 285.75 mm and
                // shrinks to about 186 x 104.6 if the height allows; a small one is enlarged only
                // with `stretch`.
                if (p->stretch || natural.width() > bodyWidth || natural.height() > maxHeight)
                    natural.scale(QSizeF(bodyWidth, maxHeight), Qt::KeepAspectRatio);
                size = natural;
            }
            m.whole = size.height() + (p->caption.empty() ? 0 : 5);
        }
        return m;
    }

    // Record headings carry the logo at their right edge when the report asks for it there.
    bool HasRecordLogo(const Heading& h, const reports::Document& doc) const {
        // An unreadable logo counts as none, so the heading then keeps the full width.
        return h.level == 1 && doc.logo && !doc.logo->inTitleBand && !logo.isNull();
    }
    double HeadingWidth(const Heading& h, const reports::Document& doc) const {
        return HasRecordLogo(h, doc) ? bodyWidth - logoRect.width() - 2 : bodyWidth;
    }

    void TreeLinesOf(const TreeRows& tr, std::size_t g, std::size_t k) {
        // Groups and blocks arrive with gaps, since other kinds of block have no lines, so the
        // index grows to the number needed and the gaps keep SIZE_MAX.
        if (treeIndex.size() <= g) treeIndex.resize(g + 1);
        if (treeIndex[g].size() <= k) treeIndex[g].resize(k + 1, SIZE_MAX);
        treeIndex[g][k] = treeLines.size();
        std::vector<std::uint8_t> lines(tr.rows.size());
        std::array<bool, 8> open{};  // the last node seen at a level has siblings after it
        for (std::size_t i = 0; i < tr.rows.size(); ++i) {
            // Eight levels fit the mask of eight bits and the array; deeper rows are treated as
            // level 7. TreeAt clamps in the same way, so both agree on the level.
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

// Sets the page geometry first, then the logo and the title band, then measures and places the
// groups in order. The order matters: measuring reads the column width, the body limits and the
// logo's size.
ReportLayout::ReportLayout(const reports::Document& doc) : doc_(doc), impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    // A4 in millimetres, lying or upright.
    m.page = doc.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    m.fullWidth = m.page.width() - 2 * kMargin;
    m.columns = std::clamp(doc.columns, 1, 4);
    // Two columns on an upright page: (186 - 4) / 2 = 91 mm each.
    m.bodyWidth = (m.fullWidth - (m.columns - 1) * kCellGap) / m.columns;
    m.bodyTop = kMargin + kHeader;
    m.bodyBottom = m.page.height() - kMargin - kFooter;

    // Title band: the title on the left, the logo kept inside its box.
    m.titleHeight = doc.title.empty() ? 0 : 12;
    if (doc.logo) {
        // A logo that cannot be printed says why rather than vanish from the page.
        QImageReader reader(Q(doc.logo->file));
        m.logo = reader.read();
        if (m.logo.isNull()) {
            m.notes.push_back(app::TrF("rptLogoNotPrinted", {doc.logo->file, reader.errorString().toStdString()}));
            app::Log(m.notes.back());
        }
        if (!m.logo.isNull()) {
            QSizeF size = ImageSizeMm(m.logo);
            // A limit of zero or less counts as not set. The width never exceeds half the page's
            // inner width, 93 mm upright, even when the report allows more; the height falls back
            // to a quarter of the page.
            const double maxW = doc.logo->maxWidth > 0 ? std::min(doc.logo->maxWidth, m.fullWidth / 2) : m.fullWidth / 2;
            const double maxH = doc.logo->maxHeight > 0 ? doc.logo->maxHeight : m.page.height() / 4;
            // Logos only shrink, keeping their proportions; a small one stays at its natural size.
            if (size.width() > maxW || size.height() > maxH) size.scale(QSizeF(maxW, maxH), Qt::KeepAspectRatio);
            const double x = doc.logo->keepRightEdge ? kMargin + m.fullWidth - size.width() : kMargin;
            // The position serves the title band alone; record headings use just the size and
            // place the logo at their own edge.
            m.logoRect = QRectF(QPointF(x, m.bodyTop), size);
            if (doc.logo->inTitleBand) m.titleHeight = std::max(m.titleHeight, size.height() + 2);
        }
    }

    // The first page exists before any block does, so a report without groups still has one page
    // and pages.back() is valid throughout.
    m.pages.emplace_back();
    double y = m.bodyTop + m.titleHeight + (m.titleHeight > 0 ? kSpacing : 0);
    // With several columns a full column continues in the next one, the last one on a new page.
    int column = 0;
    // On the first page further columns start below the title band too; a new sheet moves this up
    // to the top of the body.
    double columnTop = y;
    std::size_t columnStart = 0;
    // Asks about the current column, not the whole page. It is what ends the search for room: a
    // block too tall for any column is placed in an empty one instead of being pushed on without
    // end.
    auto pageEmpty = [&] { return m.pages.back().size() == columnStart; };
    // Leaves the remaining columns of the page unused, which is what a group that asks for a new
    // page wants.
    auto newSheet = [&] {
        m.pages.emplace_back();
        y = columnTop = m.bodyTop;
        column = 0;
        columnStart = 0;
    };
    // Despite its name this moves to the next column first and starts a new sheet only after the
    // last one.
    auto newPage = [&] {
        if (column + 1 >= m.columns) return newSheet();
        ++column;
        y = columnTop;
        columnStart = m.pages.back().size();
    };
    const double bodyHeight = m.bodyBottom - m.bodyTop;
    for (std::size_t g = 0; g < doc.groups.size(); ++g) {
        const Group& group = doc.groups[g];
        // The whole group is measured before any of it is placed, because the choice to keep it
        // together needs its total height.
        std::vector<Impl::Measure> measures;
        double total = 0;
        for (std::size_t k = 0; k < group.blocks.size(); ++k) {
            measures.push_back(m.Measured(group.blocks[k], g, k, doc));
            total += measures.back().Height() + kSpacing;
        }
        // The new page is skipped while the current one is empty, so a report whose first group
        // asks for it does not begin with a blank sheet. A group to be kept together moves on only
        // if it fits into a full body; a longer one would be cut there as well, so it starts where
        // it is.
        if (group.newPage && !m.pages.back().empty()) newSheet();
        else if (group.keepTogether && total <= bodyHeight && y + total > m.bodyBottom && !pageEmpty()) newPage();
        for (std::size_t k = 0; k < group.blocks.size(); ++k) {
            const Impl::Measure& ms = measures[k];
            if (!ms.split) {
                // In an empty column the block is placed even if it is too tall, as moving on
                // would gain nothing.
                if (y + ms.whole > m.bodyBottom && !pageEmpty()) newPage();
                m.pages.back().push_back({g, k, y, ms.whole, 0, 0, false, column});
                y += ms.whole + kSpacing;
                continue;
            }
            const std::size_t rows = ms.rows.size();
            std::size_t from = 0;
            do {
                // The head comes again with each part. With 100 rows of 4.3 mm, a head of 10 and y
                // at 19 there are 278 - 19 - 10 = 249 mm left: 57 rows (245.1 mm) go here and 43
                // into the next column. The 1e-9 keeps rounding from pushing out a row that fits
                // exactly.
                const double avail = m.bodyBottom - y - ms.head;
                std::size_t n = 0;
                double used = 0;
                while (from + n < rows && used + ms.rows[from + n] <= avail + 1e-9) used += ms.rows[from + n++];
                // When not even one row fits below the head, the part moves on, so that a head is
                // not left alone at the foot of a column.
                if ((n == 0 || avail < 0) && !pageEmpty() && (rows > 0 || y + ms.head > m.bodyBottom)) {
                    newPage();
                    continue;
                }
                // Taking one row here also guarantees progress: `from` grows on each placed part,
                // so the loop ends.
                if (n == 0 && from < rows) used = ms.rows[from + n++];  // a row taller than a page
                const double h = ms.head + used;
                // `from` and `to` are row numbers within the whole block, the end not included; a
                // part that does not start at row 0 is marked as a continuation.
                m.pages.back().push_back({g, k, y, h, from, from + n, from > 0, column});
                y += h;
                from += n;
                if (from < rows) newPage();
            } while (from < rows);
            y += kSpacing;
        }
    }
}

// Defaulted here rather than in the class, because the unique_ptr can only delete Impl where the
// type is complete.
ReportLayout::~ReportLayout() = default;

QSizeF ReportLayout::PageSizeMm() const { return impl_->page; }
int ReportLayout::PageCount() const { return static_cast<int>(impl_->pages.size()); }

// An index out of range throws, a negative one too since it turns into a huge number; PaintPage
// ignores such an index instead.
const std::vector<ReportLayout::Placement>& ReportLayout::PagePlacements(int index) const {
    return impl_->pages.at(static_cast<std::size_t>(index));
}

const std::vector<std::string>& ReportLayout::Notes() const { return impl_->notes; }

namespace {

// Draws the blocks of one column. `left` and `width` are the column's, `height` is that of the
// whole body, which DrawingAt needs to find the scale used in measuring. It holds a reference to
// the painter and must not outlive it.
struct Painter {
    QPainter& p;
    double left, width, height;
    double dpi;
    bool printing;

    // The caption line of a block, wrapped when long; returns the y below it.
    double CaptionAt(const std::string& caption, double y, const QFont& font) {
        if (caption.empty()) return y;
        // The same height the measuring put into the block's head, so the y returned is where the
        // rest of the head begins.
        const double h = CaptionHeight(caption, width);
        DrawText(p, QRectF(left, y, width, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Q(caption), font);
        return y + h;
    }

    // `textWidth` leaves room for a logo at the right edge; `logoHeight` is its share of the box.
    void HeadingAt(const Heading& h, double y, double textWidth, double boxHeight) {
        const double textH = HeadingTextHeight(h, textWidth);
        DrawText(p, QRectF(left, y, textWidth, textH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Q(h.text),
                 HeadingFont(h));
        if (h.level == 1) {
            // The line goes below the taller of text and logo. With a logo of 20 mm the box is 22
            // high and the line lies 21 below y; without one the box is the text plus 1, so the
            // line touches the text box's lower edge.
            const double under = y + std::max(textH, boxHeight - 1);
            p.setPen(QPen(Qt::black, 0.3));
            p.drawLine(QPointF(left, under), QPointF(left + width, under));
        }
    }

    void KeyValuesAt(const KeyValueList& kv, const BlockLook& look, double y, std::size_t from, std::size_t to) {
        const QFont bold = ReportFont(8, true), plain = ReportFont(7.5);
        y = CaptionAt(kv.caption, y, bold);
        const double keyW = width * kKeyShare;
        if (!kv.keyCaption.empty() || !kv.valueCaption.empty()) {
            DrawText(p, QRectF(left + 1, y, keyW - 2, 5), Qt::AlignLeft | Qt::AlignVCenter, Q(kv.keyCaption), bold);
            DrawText(p, QRectF(left + keyW + 1, y, width - keyW - 2, 5), Qt::AlignLeft | Qt::AlignVCenter, Q(kv.valueCaption), bold);
            p.setPen(QPen(Qt::black, 0.2));
            p.drawLine(QPointF(left, y + 5), QPointF(left + width, y + 5));
            y += 5;
        }
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        for (std::size_t r = from; r < to; ++r) {
            const auto& [key, value] = kv.rows[r];
            // The heights are indexed by the row's number in the whole list, not within this part,
            // as are the rows themselves.
            const double rowH = look.rows[r];
            DrawText(p, QRectF(left + 1, y, keyW - 2, rowH), flags, Q(key), plain);
            DrawText(p, QRectF(left + keyW + 1, y, width - keyW - 2, rowH), flags, Q(value), plain);
            y += rowH;
        }
    }

    void TableAt(const Table& t, const BlockLook& look, double y, std::size_t from, std::size_t to) {
        const double size = look.fontSize;
        const QFont bold = ReportFont(size, true), plain = ReportFont(size);
        // Starts as the full head; once the table's caption is drawn, what is left is the height
        // of the column captions.
        double head = look.head;
        if (!t.caption.empty()) {
            const double below = CaptionAt(t.caption, y, CaptionFont());
            head -= below - y;
            y = below;
        }
        double total = 0;
        for (const auto& c : t.columns) total += c.weight;
        // One entry more than there are columns: column c runs from xs[c] to xs[c + 1], and the
        // last entry is the table's right edge.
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
                // Same font, widths and margins as in Measured, so the upper line gets the height
                // reserved for it and `lowerH` is the remainder.
                if (!up.isEmpty()) upperH = std::max(upperH, WrappedHeight(bold, up, xs[j] - xs[i] - 1) + 1);
                i = j;
            }
            upperH = std::max(upperH, 4.0);
        }
        const double lowerH = head - upperH;
        p.setPen(QPen(Qt::black, 0.15));
        // The grey goes down before texts and frames, which it would otherwise cover.
        if (t.captionRow) p.fillRect(QRectF(left, y, width, head), QColor(235, 235, 235));
        for (std::size_t i = 0; t.captionRow && i < t.columns.size();) {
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
                // Columns without an upper caption use both lines: their caption is centred over
                // the full height of the head.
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
        const double top = y;
        for (std::size_t r = from; r < to; ++r) {
            const auto& row = t.rows[r];
            const double rowH = look.rows[r];
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const QRectF cell(xs[c], y, xs[c + 1] - xs[c], rowH);
                // The shading may have fewer rows or cells than the table; what is missing stays
                // unfilled, like white.
                if (r < t.shading.size() && c < t.shading[r].size() && t.shading[r][c] != kWhite)
                    p.fillRect(cell, Colour(t.shading[r][c]));
                // A row shorter than the column list leaves its last cells blank but still framed.
                if (c < row.size()) {
                    const int align = t.columns[c].align == Align::Left    ? Qt::AlignLeft
                                      : t.columns[c].align == Align::Right ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
                    // The 0.7 mm on each side are the 1.4 that TableLook took off the column
                    // width; changing one alone would make texts wrap that were measured to fit.
                    DrawText(p, cell.adjusted(0.7, 0, -0.7, 0), align | Qt::AlignVCenter | Qt::TextWordWrap, Q(row[c]),
                             plain);
                }
            }
            // A group's first row gets a thick line above it, except at the top of a part, where
            // the head already separates it. The line is drawn after the row's cells, so shading
            // does not cover it.
            const bool groupStart = std::find(t.groupStarts.begin(), t.groupStarts.end(), r) != t.groupStarts.end();
            p.setPen(QPen(Qt::black, groupStart && r != from ? 0.5 : 0.1));
            p.drawLine(QPointF(left, y), QPointF(left + width, y));
            p.setPen(QPen(Qt::black, 0.1));
            y += rowH;
        }
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        const double bottom = y;
        // The column lines span only the rows of this part, as the caption cells draw their own
        // frames.
        for (double x : xs) p.drawLine(QPointF(x, top), QPointF(x, bottom));
    }

    void TreeAt(const TreeRows& tr, const std::vector<std::uint8_t>& lines, double y, std::size_t from, std::size_t to) {
        const QFont f = ReportFont(8), sign = ReportFont(7, true);
        constexpr double kIndent = 6;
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
                // The last child's line stops at the middle of the row, forming a corner;
                // otherwise it runs on to the next row.
                p.drawLine(QPointF(xp, y), QPointF(xp, row.isLast ? mid : y + kTreeRowHeight));
                p.drawLine(QPointF(xp, mid), QPointF(x0 - 1.5, mid));
            }
            p.setPen(QPen(Qt::black, 0.15));
            if (row.hasChildren) {
                const QRectF box(x0 - 1.5, mid - 1.5, 3, 3);
                // The white fill hides the dotted lines behind the sign.
                p.fillRect(box, Qt::white);
                p.drawRect(box);
                DrawText(p, box, Qt::AlignCenter, row.open ? QStringLiteral("-") : QStringLiteral("+"), sign);
            }
            const double pictures = PaintTreePicture(p, QRectF(x0 + 2.5, mid - 1.6, 3.2, 3.2), row.image, row.state);
            // The name starts after the width the pictures took, plus a small gap, and has the
            // rest of the column.
            const double text = x0 + 2.5 + pictures + 1.5;
            DrawText(p, QRectF(text, y, left + width - text, kTreeRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(row.name), f);
            y += kTreeRowHeight;
        }
    }

    void DrawingAt(const Drawing& d, double y) {
        // The same scale as in Measured, from the same width and height, so the drawing and its
        // labels fill exactly the measured height.
        const double scale = DrawingScale(d, width, height);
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

    // `from` and `to` count lines of cells.
    void DrawingRowAt(const DrawingRow& row, double y, std::size_t from, std::size_t to, std::size_t perLine,
                      double rowHeight) {
        y = CaptionAt(row.caption, y, ReportFont(8.5, true));
        for (std::size_t line = from; line < to; ++line) {
            double x = left;
            for (std::size_t i = line * perLine; i < std::min(row.cells.size(), (line + 1) * perLine); ++i) {
                const Drawing& d = row.cells[i];
                // Cells are drawn at their own size, and the labels follow directly below each
                // drawing, whatever the height of its neighbours.
                DrawDrawing(p, QRectF(x, y, d.width, d.height), d, dpi, printing);
                LabelsAt(d, x, y + d.height, d.width);
                x += d.width + kCellGap;
            }
            y += rowHeight;
        }
    }

    void PictureAt(const Picture& pic, const QImage& img, double y, double h) {
        const double captionH = pic.caption.empty() ? 0 : 5;
        // An image that cannot be read leaves its place blank, but the caption below is still
        // printed.
        if (!img.isNull()) {
            QImage shown = img;
            if (pic.marker) {
                // The marker drawn onto a copy of the image at its pixel position.
                shown = img.convertToFormat(QImage::Format_RGB32);
                QPainter mp(&shown);
                mp.setRenderHint(QPainter::Antialiasing);
                // In image pixels, so the marker scales with the picture: a 1920 x 1080 image
                // gives a radius of 27 px. The minimum of 4 keeps it visible on small images.
                const double r = std::max(4.0, std::min(img.width(), img.height()) / 40.0);
                const QPointF c(pic.marker->first, pic.marker->second);
                mp.setPen(QPen(Qt::red, r / 3));
                mp.drawEllipse(c, r, r);
                mp.drawLine(c - QPointF(r * 1.6, 0), c + QPointF(r * 1.6, 0));
                mp.drawLine(c - QPointF(0, r * 1.6), c + QPointF(0, r * 1.6));
            }
            QSizeF size = ImageSizeMm(shown);
            const QSizeF box(width, h - captionH);
            // Fits the image into the measured height less the caption, by the same rule as the
            // measuring.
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

// Expects a painter already scaled so that one unit is a millimetre, as PageImage sets it up. The
// painter's state is restored at the end; an index out of range paints nothing.
void ReportLayout::PaintPage(QPainter& p, int index, double dpi, bool printing) const {
    const Impl& m = *impl_;
    if (index < 0 || index >= PageCount()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double left = kMargin, width = m.fullWidth;
    // Header and footer.
    const QFont small = ReportFont(7);
    // The header names the record the page prints when its first block belongs to one.
    QString header = Q(doc_.name);
    const auto& placed = m.pages[static_cast<std::size_t>(index)];
    if (!placed.empty()) {
        const std::string& record = doc_.groups[placed.front().group].record;
        if (!record.empty() && record != doc_.name) header += QStringLiteral(" - ") + Q(record);
    }
    // The width is given in tenths of a millimetre, the unit of the font metrics. Cutting in the
    // middle keeps both the report's name and the end of the record's.
    header = QFontMetricsF(small).elidedText(header, Qt::ElideMiddle, width * 10);
    DrawText(p, QRectF(left, kMargin, width, kHeader - 2), Qt::AlignLeft | Qt::AlignVCenter, header, small);
    p.setPen(QPen(Qt::black, 0.2));
    p.drawLine(QPointF(left, kMargin + kHeader - 1.5), QPointF(left + width, kMargin + kHeader - 1.5));
    p.drawLine(QPointF(left, m.bodyBottom + 1.5), QPointF(left + width, m.bodyBottom + 1.5));
    DrawText(p, QRectF(left, m.bodyBottom + 2, width, kFooter - 2), Qt::AlignCenter,
             Q(app::TrF("rptPage", {index + 1, PageCount()})), small);
    // The logo image is loaded only when the report names one, so testing the image first makes it
    // valid to read doc_.logo.
    const bool titleLogo = !m.logo.isNull() && doc_.logo->inTitleBand;
    if (index == 0 && m.titleHeight > 0) {
        // A long title (a record's path) gets a smaller font, then an ellipsis, beside the logo.
        double x = left, avail = width;
        if (titleLogo && doc_.logo->keepRightEdge) {
            // The title ends 2 mm before a logo on the right, or begins 2 mm after one on the
            // left.
            avail = m.logoRect.left() - left - 2;
        } else if (titleLogo) {
            x = m.logoRect.right() + 2;
            avail = left + width - x;
        }
        const QString title = Q(doc_.title);
        double size = 16;
        const double natural = TextWidth(ReportFont(size, true), title);
        // A title 240 mm wide with 186 available gets 16 * 186 / 240 = 12.4. At 300 mm this would
        // give 9.9, so it stays at 10 and the ellipsis takes care of the rest.
        if (natural > avail) size = std::max(10.0, size * avail / natural);
        const QFont font = ReportFont(size, true);
        const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, avail * 10);
        DrawText(p, QRectF(x, m.bodyTop, avail, 12), Qt::AlignLeft | Qt::AlignVCenter, shown, font);
        if (titleLogo) p.drawImage(m.logoRect, m.logo);
    }
    // Blocks are drawn in their column; the header, footer and title above span the page.
    for (const Placement& pl : placed) {
        // The second of two columns on an upright page starts at 12 + 91 + 4 = 107 mm.
        const double x = kMargin + pl.column * (m.bodyWidth + kCellGap), w = m.bodyWidth;
        Painter pt{p, x, w, m.bodyBottom - m.bodyTop, dpi, printing};
        const Block& b = doc_.groups[pl.group].blocks[pl.block];
        // The kinds of block are told apart as in Measured; a new kind needs a branch in both
        // places, or it gets no height or is not drawn.
        if (const auto* h = std::get_if<Heading>(&b)) {
            pt.HeadingAt(*h, pl.y, m.HeadingWidth(*h, doc_), pl.height);
            if (m.HasRecordLogo(*h, doc_))
                p.drawImage(QRectF(QPointF(x + w - m.logoRect.width(), pl.y), m.logoRect.size()), m.logo);
        } else if (const auto* kv = std::get_if<KeyValueList>(&b)) {
            pt.KeyValuesAt(*kv, m.Look(pl.group, pl.block), pl.y, pl.from, pl.to);
        } else if (const auto* t = std::get_if<Table>(&b)) {
            pt.TableAt(*t, m.Look(pl.group, pl.block), pl.y, pl.from, pl.to);
        } else if (const auto* tr = std::get_if<TreeRows>(&b)) {
            pt.TreeAt(*tr, m.treeLines[m.treeIndex[pl.group][pl.block]], pl.y, pl.from, pl.to);
        } else if (const auto* row = std::get_if<DrawingRow>(&b)) {
            // Worked out afresh from the column width used in measuring, so the lines are the ones
            // the placement counted.
            const CellGrid grid = GridOf(*row, w);
            pt.DrawingRowAt(*row, pl.y, pl.from, pl.to, grid.perLine, grid.lineHeight);
        } else if (const auto* memo = std::get_if<Memo>(&b)) {
            DrawText(p, QRectF(x, pl.y, w, pl.height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     Q(memo->text), ReportFont(8));
        } else if (const auto* c = std::get_if<Chart>(&b)) {
            DrawChart(p, QRectF(x, pl.y, w, pl.height), *c);
        } else if (const auto* d = std::get_if<Drawing>(&b)) {
            pt.DrawingAt(*d, pl.y);
        } else if (const auto* pic = std::get_if<Picture>(&b)) {
            // The image is loaded anew on each painting of its page, so the layout does not hold
            // all pictures in memory.
            pt.PictureAt(*pic, LoadImage(pic->file, pic->bytes), pl.y, pl.height);
        }
    }
    p.restore();
}

QImage ReportLayout::PageImage(int index, double dpi) const {
    const QSizeF mm = PageSizeMm();
    // Rounded to whole pixels: A4 upright at 96 dpi is 794 x 1123.
    QImage img(static_cast<int>(std::lround(mm.width() * dpi / 25.4)), static_cast<int>(std::lround(mm.height() * dpi / 25.4)),
               QImage::Format_RGB32);
    // A new QImage has undefined pixels, and PaintPage does not paint a background.
    img.fill(Qt::white);
    QPainter p(&img);
    // Turns the painter's unit from pixels into millimetres, as PaintPage needs.
    p.scale(dpi / 25.4, dpi / 25.4);
    PaintPage(p, index, dpi);
    return img;
}

}  // namespace vmx::render
