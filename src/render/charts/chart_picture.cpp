#include "render/charts/chart_picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <qcustomplot.h>

#include <cstdlib>
#include <string_view>

#include "app/texts.h"
#include "base/error.h"
#include "storage/user_output.h"

namespace vmx::charts {

namespace {

[[noreturn]] void Fail(const QString& file, const std::string& why) {
    throw Error(app::TrF("strPictureNotWritten", {file.toStdString(), why.empty() ? app::Tr("strPictureNotEncoded") : why}));
}

QByteArray SvgBytes(QCustomPlot& plot, int width, int height) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setTitle(plot.windowTitle());
    QCPPainter painter;
    if (!painter.begin(&svg)) return {};
    plot.toPainter(&painter, width, height);
    painter.end();
    return out.data();
}

// One page the size of the chart in points, drawn as vectors.
QByteArray PdfBytes(QCustomPlot& plot, int width, int height) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setResolution(72);
        pdf.setCreator(QStringLiteral("Velmorix"));
        pdf.setTitle(plot.windowTitle());
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QCPPainter painter;
        if (!painter.begin(&pdf)) return {};
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot.toPainter(&painter, width, height);
        painter.end();
    }
    return out.data();
}

QByteArray PixelBytes(QCustomPlot& plot, int width, int height, const char* format) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImage image = plot.toPixmap(width, height).toImage();
    // Marked as a screen picture (96 dpi), as the chart's own savers mark it.
    constexpr int kDotsPerMetre = 3780;
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    if (image.isNull() || !image.save(&out, format)) return {};
    return out.data();
}

}  // namespace

void SaveChartPicture(QCustomPlot& plot, const QString& file, int width, int height) {
    const QString ext = QFileInfo(file).suffix().toLower();
    const int w = width > 0 ? width : plot.width();
    const int h = height > 0 ? height : plot.height();
    QByteArray bytes;
    if (ext == QLatin1String("svg")) bytes = SvgBytes(plot, w, h);
    else if (ext == QLatin1String("pdf")) bytes = PdfBytes(plot, w, h);
    else if (ext == QLatin1String("png")) bytes = PixelBytes(plot, w, h, "PNG");
    else if (ext == QLatin1String("bmp")) bytes = PixelBytes(plot, w, h, "BMP");
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) bytes = PixelBytes(plot, w, h, "JPG");
    else throw Error(app::TrF("strPictureFormatUnknown", {file.toStdString()}));
    if (bytes.isEmpty()) Fail(file, {});
    // Drawn in memory first: the file appears whole or not at all, and the old one stays until then.
    if (const auto why = storage::WriteUserOutput(
            file.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        Fail(file, *why);
}

std::unique_ptr<QApplication> EnsureChartApplication(int& argc, char** argv) {
    if (QApplication::instance() != nullptr) return nullptr;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace vmx::charts
