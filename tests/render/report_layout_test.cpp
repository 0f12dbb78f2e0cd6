#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/report_layout.h"
#include "render/report_output.h"

namespace vmx::render {
namespace {

using namespace reports;

class PaintingApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_render";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = EnsurePaintingApplication(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new PaintingApp);

Table Numbers(std::size_t rows) {
    Table t;
    t.columns = {{"No"}, {"Values|A"}, {"Values|B"}};
    for (std::size_t r = 0; r < rows; ++r) t.rows.push_back({std::to_string(r), "1.5", "2.5"});
    return t;
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// A field of pdfinfo's output.
std::string InfoField(const std::string& info, const std::string& name) {
    const auto at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const auto from = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

TEST(ReportLayout, TablesBreakAcrossPagesUnderTheirCaptions) {
    Document doc;
    doc.name = doc.title = "Numbers";
    Group g;
    g.blocks.push_back(Heading{"Heading", 1});
    g.blocks.push_back(Numbers(300));
    doc.groups.push_back(std::move(g));
    const ReportLayout layout(doc);
    ASSERT_GE(layout.PageCount(), 5);
    std::size_t next = 0;
    for (int p = 0; p < layout.PageCount(); ++p) {
        for (const auto& pl : layout.PagePlacements(p)) {
            EXPECT_LE(pl.y + pl.height, layout.PageSizeMm().height() - 12 - 7 + 1e-6);
            if (pl.block != 1) continue;
            EXPECT_EQ(pl.from, next);  // no row lost or printed twice
            EXPECT_EQ(pl.repeatHeader, p > 0);
            EXPECT_GT(pl.to, pl.from);
            next = pl.to;
        }
    }
    EXPECT_EQ(next, 300u);
}

TEST(ReportLayout, GroupsKeptTogetherAndNewPages) {
    Document doc;
    Chart tall;
    tall.height = 200;
    Group first;
    first.blocks.push_back(tall);
    doc.groups.push_back(first);
    Group kept;
    kept.keepTogether = true;
    kept.blocks.push_back(Heading{"Kept", 2});
    kept.blocks.push_back(Numbers(10));
    doc.groups.push_back(kept);
    ReportLayout layout(doc);
    ASSERT_EQ(layout.PageCount(), 2);
    EXPECT_EQ(layout.PagePlacements(1).front().group, 1u);
    EXPECT_EQ(layout.PagePlacements(1).front().block, 0u);

    // Not kept together: the table starts on the first page.
    doc.groups[1].keepTogether = false;
    const ReportLayout loose(doc);
    EXPECT_EQ(loose.PagePlacements(0).back().group, 1u);
    // A group asking for a page of its own.
    doc.groups[1].newPage = true;
    doc.groups[0].blocks[0] = Heading{"Small", 1};
    EXPECT_EQ(ReportLayout(doc).PageCount(), 2);
    // A keep-together group taller than a page still flows.
    doc.groups[1].newPage = false;
    doc.groups[1].keepTogether = true;
    doc.groups[1].blocks[1] = Numbers(200);
    EXPECT_EQ(ReportLayout(doc).PagePlacements(0).back().group, 1u);
}

TEST(ReportLayout, ColumnsFillDownwardsThenTheNextColumnAndPage) {
    Document doc;
    doc.columns = 2;
    Chart c;
    c.height = 120;  // two fit a column
    for (int i = 0; i < 5; ++i) {
        Group g;
        g.keepTogether = true;
        g.blocks.push_back(c);
        doc.groups.push_back(g);
    }
    const ReportLayout layout(doc);
    ASSERT_EQ(layout.PageCount(), 2);
    std::vector<int> columns;
    for (const auto& pl : layout.PagePlacements(0)) columns.push_back(pl.column);
    EXPECT_EQ(columns, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(layout.PagePlacements(1).front().column, 0);
    // The second column starts as high as the first.
    EXPECT_DOUBLE_EQ(layout.PagePlacements(0)[2].y, layout.PagePlacements(0)[0].y);
    // A table without its caption row takes only its rows' room.
    Document plain;
    Group g;
    g.blocks.push_back(Numbers(3));
    plain.groups.push_back(g);
    const double withCaptions = ReportLayout(plain).PagePlacements(0)[0].height;
    std::get<Table>(plain.groups[0].blocks[0]).captionRow = false;
    EXPECT_LT(ReportLayout(plain).PagePlacements(0)[0].height, withCaptions - 4);
}

// The box of the pixels of a page image close to `colour` (anti-aliased edges left out).
QRect ColourBox(const QImage& img, Rgb colour, int tolerance = 60) {
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - r) < tolerance && std::abs(qGreen(p) - g) < tolerance &&
                std::abs(qBlue(p) - b) < tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}
// The logo's box.
QRect RedBox(const QImage& img) { return ColourBox(img, 0xFF0000); }

// A red logo of `width` x `height` pixels saved in `dir`.
QString RedLogo(const QTemporaryDir& dir, int width, int height) {
    const QString file = dir.filePath("logo.png");
    QImage logo(width, height, QImage::Format_RGB32);
    logo.fill(Qt::red);
    EXPECT_TRUE(logo.save(file));
    return file;
}

TEST(ReportLayout, LogoKeepsItsEdgeAndAspect) {
    QTemporaryDir dir;
    const QString file = RedLogo(dir, 800, 200);
    Document doc;
    doc.title = "Balancing";
    doc.logo = Logo{file.toStdString(), 0, kLogoHeight, true};
    constexpr double dpi = 50, mm = dpi / 25.4;
    const QRect right = RedBox(ReportLayout(doc).PageImage(0, dpi));
    ASSERT_FALSE(right.isNull());
    // Scaled to the half-width box of the title band (93 mm), 4:1 kept; the right edge at the margin.
    EXPECT_NEAR(right.right(), (210 - 12) * mm, 2);
    EXPECT_NEAR(static_cast<double>(right.width()) / right.height(), 4.0, 0.3);
    doc.logo->keepRightEdge = false;
    doc.logo->maxWidth = 40;
    const QRect left = RedBox(ReportLayout(doc).PageImage(0, dpi));
    EXPECT_NEAR(left.left(), 12 * mm, 2);
    EXPECT_NEAR(left.width(), 40 * mm, 2);
    // Only page 1 carries the title band; a missing file gives no picture.
    doc.groups.push_back(Group{{Numbers(200)}});
    const ReportLayout two(doc);
    ASSERT_GE(two.PageCount(), 2);
    EXPECT_TRUE(RedBox(two.PageImage(1, dpi)).isNull());
    doc.logo->file = dir.filePath("none.png").toStdString();
    EXPECT_TRUE(RedBox(ReportLayout(doc).PageImage(0, dpi)).isNull());
}

// A drawing row prints every cell, also those of a last line that is only partly filled.
TEST(ReportLayout, EveryCellOfADrawingRowIsPrinted) {
    const Rgb colours[] = {0x0000FF, 0x00A000, 0xFF00FF, 0xFF0000};
    for (std::size_t cells : {std::size_t{1}, std::size_t{4}}) {
        DrawingRow row;
        for (std::size_t i = 0; i < cells; ++i) {
            Drawing d;
            d.width = 50;
            d.height = 20;
            d.shapes.push_back(PolygonShape({{0, 0}, {50, 0}, {50, 20}, {0, 20}}, colours[i]));
            row.cells.push_back(d);
        }
        Document doc;
        doc.groups.push_back(Group{{row}});
        const QImage page = ReportLayout(doc).PageImage(0, 50);
        for (std::size_t i = 0; i < cells; ++i)
            EXPECT_FALSE(ColourBox(page, colours[i]).isNull()) << "cell " << i + 1 << " of " << cells;
    }
}

// A chart drawn from its series: a linear Y axis of positive values starts at 0, and vertical
// lines (mask and defect lines) leave the X range to the other series.
TEST(ReportLayout, ChartAxesFollowTheValues) {
    constexpr Rgb kValues = 0xFF0000, kInside = 0x0000FF, kBeyond = 0x00A000;
    Chart c;
    c.height = 100;
    c.series.push_back({"values", SeriesKind::Line, kValues, {{0, 5}, {10, 10}}});
    c.series.push_back({"line inside", SeriesKind::VerticalLines, kInside, {{5, 0}}});
    c.series.push_back({"line beyond", SeriesKind::VerticalLines, kBeyond, {{100, 0}}});
    Document doc;
    doc.groups.push_back(Group{{c}});
    const QImage page = ReportLayout(doc).PageImage(0, 200);
    // A vertical line spans the plot from top to bottom.
    const QRect plot = ColourBox(page, kInside), values = ColourBox(page, kValues);
    ASSERT_FALSE(plot.isNull());
    ASSERT_FALSE(values.isNull());
    // 5 sits about half way up from 0 to 10 (and a little room above 10).
    const double fromBottom = static_cast<double>(plot.bottom() - values.bottom()) / plot.height();
    EXPECT_GT(fromBottom, 0.4);
    EXPECT_LT(fromBottom, 0.5);
    // X from 0 to 10 fills the plot; the line at 100 lies beyond it.
    EXPECT_GT(values.width(), page.width() / 2);
    EXPECT_TRUE(ColourBox(page, kBeyond).isNull());
}

TEST(ReportOutput, PdfHasThePagesAndTexts) {
    QTemporaryDir dir;
    Document doc;
    doc.name = doc.title = "Balancing";
    Group g;
    g.blocks.push_back(Heading{"Plant/Shop/Fan (b1)", 1});
    g.blocks.push_back(KeyValueList{"Parameters - Plant/Shop/Fan (b1)", "Parameter", "Value", {{"Name", "b1"}}});
    Table t = Numbers(150);
    t.rows[42][1] = "12.345";
    g.blocks.push_back(t);
    Chart c;
    c.title = "Spectrum";
    c.series.push_back({"A", SeriesKind::Sticks, 0x0000FF, {{10, 1}, {20, 3}, {30, 2}}});
    g.blocks.push_back(c);
    doc.groups.push_back(std::move(g));
    const ReportLayout layout(doc);
    const QString pdf = dir.filePath("out.pdf");
    QString error;
    ASSERT_TRUE(WritePdf(layout, pdf, &error)) << error.toStdString();
    const std::string info = Shell("pdfinfo '" + pdf.toStdString() + "'");
    EXPECT_EQ(InfoField(info, "Pages"), std::to_string(layout.PageCount()));
    EXPECT_EQ(InfoField(info, "Title"), "Balancing");
    const std::string text = Shell("pdftotext -layout '" + pdf.toStdString() + "' -");
    for (const char* s : {"Balancing", "Parameters - Plant/Shop/Fan (b1)", "12.345", "Values", "Spectrum",
                          "Page 1 of ", "Page 2 of "})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_FALSE(QFile::exists(pdf + ".part"));

    // A folder that does not exist: false, a reason, no file.
    const QString bad = dir.filePath("missing/out.pdf");
    EXPECT_FALSE(WritePdf(layout, bad, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(bad));
}

// The text of a PDF written from `doc`, as a reader copies it.
std::string PdfText(const Document& doc, const QTemporaryDir& dir) {
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QString error;
    EXPECT_TRUE(WritePdf(ReportLayout(doc), pdf, &error)) << error.toStdString();
    return Shell("pdftotext -raw '" + pdf.toStdString() + "' -");
}

// The words of a PDF's first page with their boxes in millimetres, as poppler reads them.
struct Word {
    std::string text;
    double left = 0, right = 0;
};
std::vector<Word> PdfWords(const Document& doc, const QTemporaryDir& dir) {
    const QString pdf = dir.filePath(QStringLiteral("words.pdf"));
    QString error;
    EXPECT_TRUE(WritePdf(ReportLayout(doc), pdf, &error)) << error.toStdString();
    const std::string html = Shell("pdftotext -f 1 -l 1 -bbox '" + pdf.toStdString() + "' -");
    std::vector<Word> words;
    constexpr double kMmPerPoint = 25.4 / 72;
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        auto field = [&](const char* name) {
            const std::size_t f = html.find(std::string(name) + "=\"", at);
            return std::stod(html.substr(f + std::strlen(name) + 2)) * kMmPerPoint;
        };
        const std::size_t open = html.find('>', at) + 1;
        words.push_back({html.substr(open, html.find("</word>", open) - open), field("xMin"), field("xMax")});
    }
    return words;
}

// Nothing printed is cut or runs past the right margin: long headings and captions wrap onto a
// second line, long texts in lists and tables wrap, numbers in narrow cells get a smaller font.
TEST(ReportLayout, LongTextsWrapAndNumbersShrinkInsteadOfBeingCut) {
    QTemporaryDir dir;
    const std::string path = "Plant of the northern district/Workshop of compressors and pumps/Route along the "
                             "second line of the main building/Feed pump number seven, drive end, horizontal";
    Document doc;
    Group g;
    g.blocks.push_back(Heading{path + " (MeasurementEndsHere)", 1});
    g.blocks.push_back(KeyValueList{"Parameters - " + path + " (CaptionEndsHere)", "Parameter", "Value",
                                    {{"Remark", "The bearing housing was opened and cleaned, the grease replaced "
                                                "and the coupling checked for wear on both halves; AttributeEndsHere"}}});
    Table t;
    for (int c = 0; c < 13; ++c) t.columns.push_back({"C" + std::to_string(c)});
    t.rows.push_back(std::vector<std::string>(13, "-11481.1234567"));
    t.rows[0][12] = "-99999.7654321";
    g.blocks.push_back(t);
    doc.groups.push_back(std::move(g));
    const std::vector<Word> words = PdfWords(doc, dir);
    const double column = (210.0 - 24) / 13;
    int numbers = 0;
    for (const Word& w : words) {
        EXPECT_LE(w.right, 210 - 12 + 0.5) << w.text;
        if (w.text == "-11481.1234567" || w.text == "-99999.7654321") {
            ++numbers;
            EXPECT_LE(w.right - w.left, column) << w.text;
        }
        EXPECT_EQ(w.text.find("\xE2\x80\xA6"), std::string::npos) << w.text;  // no ellipsis
    }
    EXPECT_EQ(numbers, 13);
    for (const char* end : {"(MeasurementEndsHere)", "(CaptionEndsHere)", "AttributeEndsHere"})
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const Word& w) { return w.text == end; })) << end;

    // Rows grow with their wrapped text and still break across pages without a row lost.
    Table tall;
    tall.columns = {{"Text", 1, Align::Left}, {"Value"}};
    for (int r = 0; r < 120; ++r)
        tall.rows.push_back({r % 3 ? "short" : "a long text in a narrow cell that takes three or four lines " +
                                                   std::to_string(r),
                             std::to_string(r)});
    Document rows;
    rows.groups.push_back(Group{{tall}});
    const ReportLayout layout(rows);
    std::size_t next = 0;
    for (int p = 0; p < layout.PageCount(); ++p)
        for (const auto& pl : layout.PagePlacements(p)) {
            EXPECT_LE(pl.y + pl.height, layout.PageSizeMm().height() - 12 - 7 + 1e-6);
            EXPECT_EQ(pl.from, next);
            next = pl.to;
        }
    EXPECT_EQ(next, 120u);
    EXPECT_NE(PdfText(rows, dir).find("three or four lines 117"), std::string::npos);
}

// A drawing or chart taller than the page body is scaled to fit it (a tall flatness grid on
// landscape paper), its labels below it on the same page.
TEST(ReportLayout, TallBlocksFitThePageBody) {
    Drawing d;
    d.width = 100;
    d.height = 400;
    d.labels = {"under the drawing"};
    d.shapes.push_back(LineShape(0, 0, 100, 400));
    Chart c;
    c.height = 300;
    for (bool landscape : {true, false}) {
        Document doc;
        doc.landscape = landscape;
        doc.title = "Flatness";
        doc.groups.push_back(Group{{Heading{"Record", 1}, d, c}});
        const ReportLayout layout(doc);
        const double bottom = layout.PageSizeMm().height() - 12 - 7;
        int placed = 0;
        for (int p = 0; p < layout.PageCount(); ++p)
            for (const auto& pl : layout.PagePlacements(p)) {
                EXPECT_LE(pl.y + pl.height, bottom + 1e-6) << landscape << " block " << pl.block;
                ++placed;
            }
        EXPECT_EQ(placed, 3);
        // The drawing's own lines stay inside the body: nothing drawn over the footer.
        const QImage page = layout.PageImage(1, 40);
        const int footerTop = static_cast<int>((bottom + 0.5) * 40 / 25.4);
        int dark = 0;
        for (int y = footerTop; y < footerTop + 3; ++y)
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 100;
        EXPECT_LE(dark, page.width() / 2) << landscape;  // the footer's rule only
    }
}

// The alignment report's logo heads every record, not the first page only; a logo that cannot be
// read says why; each page's header names the record its first block belongs to.
TEST(ReportLayout, RecordLogosNotesAndPageHeaders) {
    QTemporaryDir dir;
    const QString file = RedLogo(dir, 400, 200);
    Document doc;
    doc.name = "Alignment";
    doc.title = "Alignment";
    doc.logo = Logo{file.toStdString(), 0, kLogoHeight, true, false};
    for (const char* path : {"Plant/Shop/Fan (a1)", "Plant/Shop/Pump (a2)"}) {
        Group g;
        g.newPage = !doc.groups.empty();
        g.record = path;
        g.blocks.push_back(Heading{path, 1});
        g.blocks.push_back(Numbers(5));
        doc.groups.push_back(std::move(g));
    }
    const ReportLayout layout(doc);
    ASSERT_EQ(layout.PageCount(), 2);
    EXPECT_TRUE(layout.Notes().empty());
    for (int p = 0; p < 2; ++p) {
        const QRect box = RedBox(layout.PageImage(p, 50));
        ASSERT_FALSE(box.isNull()) << p;
        EXPECT_NEAR(box.right(), (210 - 12) * 50 / 25.4, 2);
        // Below the page header, beside the record's heading.
        EXPECT_GT(box.top(), (12 + 7) * 50 / 25.4 - 2);
    }
    const std::string text = PdfText(doc, dir);
    EXPECT_NE(text.find("Alignment - Plant/Shop/Pump (a2)"), std::string::npos) << text;

    // Unreadable: a file that is no picture, or none at all.
    for (const QString& bad : {dir.filePath("none.png"), dir.filePath("text.png")}) {
        if (bad.endsWith("text.png")) {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        doc.logo->file = bad.toStdString();
        const ReportLayout without(doc);
        ASSERT_EQ(without.Notes().size(), 1u) << bad.toStdString();
        EXPECT_NE(without.Notes()[0].find(bad.toStdString()), std::string::npos) << without.Notes()[0];
        EXPECT_GT(without.Notes()[0].size(), bad.size() + 25) << without.Notes()[0];  // with a reason
    }
}

// A raster drawing is an image in the PDF unless it asks for vectors in print; on screen both are images.
TEST(ReportOutput, RasterDrawingsAndVectorsInPrint) {
    QTemporaryDir dir;
    Document doc;
    Drawing d;
    d.raster = true;
    d.shapes.push_back(LineShape(0, 0, 40, 40));
    doc.groups.push_back(Group{{d}});
    auto images = [&](bool vectorInPrint) {
        std::get<Drawing>(doc.groups[0].blocks[0]).vectorInPrint = vectorInPrint;
        const ReportLayout layout(doc);
        const QString pdf = dir.filePath(QStringLiteral("d.pdf"));
        QString error;
        EXPECT_TRUE(WritePdf(layout, pdf, &error));
        const std::string list = Shell("pdfimages -list '" + pdf.toStdString() + "'");
        return std::count(list.begin(), list.end(), '\n') - 2;  // two heading lines
    };
    EXPECT_EQ(images(false), 1);
    EXPECT_EQ(images(true), 0);
}

// A printer set up for another paper prints on that paper, in the report's orientation, with the
// page scaled to fit it: the footer is still on the sheet.
TEST(ReportOutput, PrintsOnThePaperThePrinterWasSetUpWith) {
    QTemporaryDir dir;
    Document doc;
    doc.name = doc.title = "Levels";
    doc.groups.push_back(Group{{Numbers(60)}});
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape);
        doc.landscape = landscape;
        const ReportLayout layout(doc);
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            PrintReport(layout, printer);
        }
        const std::string info = Shell("pdfinfo '" + pdf.toStdString() + "'");
        EXPECT_EQ(InfoField(info, "Page size").substr(0, 9), landscape ? "792 x 612" : "612 x 792") << info;
        EXPECT_EQ(InfoField(info, "Pages"), std::to_string(layout.PageCount()));
        const double sheetHeight = landscape ? 612 : 792;
        const std::string words = Shell("pdftotext -f 1 -l 1 -bbox '" + pdf.toStdString() + "' -");
        const std::size_t footer = words.find(">Page</word>");
        ASSERT_NE(footer, std::string::npos);
        const std::size_t yMax = words.rfind("yMax=\"", footer);
        EXPECT_LT(std::stod(words.substr(yMax + 6)), sheetHeight);
    }
}

// A printed tree shows each node's own picture, with its state picture and the mark of a deleted
// node, as the program's trees do.
TEST(ReportLayout, TreeRowsCarryTheNodesPictures) {
    Document doc;
    TreeRows tree;
    tree.rows = {{0, "Plant", true, true, true, 0, -1}, {1, "Pump (deleted)", false, false, false, 33, -1},
                 {1, "Fan", false, true, false, 3, 1}};
    doc.groups.push_back(Group{{tree}});
    const QImage page = ReportLayout(doc).PageImage(0, 300);
    EXPECT_FALSE(ColourBox(page, 0xD0312D, 16).isNull());  // the deleted node's cross
    EXPECT_FALSE(ColourBox(page, 0x35A853, 16).isNull());  // state picture 1
}

}  // namespace
}  // namespace vmx::render
