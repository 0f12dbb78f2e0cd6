#include "render/report_output.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "storage/user_output.h"

namespace vmx::render {
namespace {

// `paperMm` is the sheet the device prints on; a layout page of another size is scaled to fit it
// and centred, so that nothing falls off a smaller sheet. Empty: the layout's own size.
void Paint(const ReportLayout& layout, QPagedPaintDevice& device, double dpi, int from, int to,
           const std::function<bool(int)>& beforePage = {}, QSizeF paperMm = {}) {
    const QSizeF page = layout.PageSizeMm();
    double fit = 1;
    QPointF offset;
    if (!paperMm.isEmpty() && !page.isEmpty()) {
        fit = std::min(paperMm.width() / page.width(), paperMm.height() / page.height());
        offset = QPointF((paperMm.width() - page.width() * fit) / 2, (paperMm.height() - page.height() * fit) / 2);
    }
    QPainter p(&device);
    for (int i = from; i <= to; ++i) {
        if (beforePage && !beforePage(i + 1)) break;
        if (i > from) device.newPage();
        p.save();
        p.scale(dpi / 25.4, dpi / 25.4);
        p.translate(offset);
        p.scale(fit, fit);
        layout.PaintPage(p, i, dpi, true);
        p.restore();
    }
}

QPageLayout A4Layout(const ReportLayout& layout) {
    const bool landscape = layout.Document().landscape;
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool WritePdf(const ReportLayout& layout, const QString& file, QString* error) {
    // Made in memory and handed to the one writer of outputs: a full disk or a kill never leaves
    // half a PDF under the name, and the old file stays until the new one is whole.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(600);
        writer.setPageLayout(A4Layout(layout));
        writer.setTitle(QString::fromStdString(layout.Document().name));
        writer.setCreator(QStringLiteral("Velmorix"));
        Paint(layout, writer, 600, 0, layout.PageCount() - 1);
    }
    const QByteArray& bytes = pdf.data();
    const auto why = storage::WriteUserOutput(file.toStdString(),
                                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!why) return true;
    if (error) *error = QString::fromStdString(*why);
    return false;
}

void PrintReport(const ReportLayout& layout, QPrinter& printer, int from, int to,
                 const std::function<bool(int)>& beforePage) {
    // The paper is the one the printer setup chose; only the report decides the orientation.
    printer.setFullPage(true);
    QPageLayout paper = printer.pageLayout();
    paper.setMode(QPageLayout::FullPageMode);
    paper.setOrientation(layout.Document().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    paper.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(paper);
    printer.setDocName(QString::fromStdString(layout.Document().name));
    const int last = layout.PageCount();
    if (from <= 0) from = 1;
    if (to <= 0 || to > last) to = last;
    if (from > to) return;
    Paint(layout, printer, printer.resolution(), from - 1, to - 1, beforePage,
          printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
}

std::unique_ptr<QGuiApplication> EnsurePaintingApplication(int& argc, char** argv) {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!display && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace vmx::render
