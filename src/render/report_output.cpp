#include "render/report_output.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <cstdlib>
#include <string_view>

#include "storage/user_output.h"

namespace vmx::render {
namespace {

void Paint(const ReportLayout& layout, QPagedPaintDevice& device, double dpi, int from, int to,
           const std::function<bool(int)>& beforePage = {}) {
    QPainter p(&device);
    for (int i = from; i <= to; ++i) {
        if (beforePage && !beforePage(i + 1)) break;
        if (i > from) device.newPage();
        p.save();
        p.scale(dpi / 25.4, dpi / 25.4);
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
    printer.setFullPage(true);
    printer.setPageLayout(A4Layout(layout));
    printer.setDocName(QString::fromStdString(layout.Document().name));
    const int last = layout.PageCount();
    if (from <= 0) from = 1;
    if (to <= 0 || to > last) to = last;
    if (from > to) return;
    Paint(layout, printer, printer.resolution(), from - 1, to - 1, beforePage);
}

std::unique_ptr<QGuiApplication> EnsurePaintingApplication(int& argc, char** argv) {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!display && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace vmx::render
