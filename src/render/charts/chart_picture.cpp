#include "render/charts/chart_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QSvgGenerator>

#include <qcustomplot.h>

#include <cstdlib>

#include "app/texts.h"
#include "base/error.h"

namespace vmx::charts {

namespace {

[[noreturn]] void Fail(const QString& file, const QString& why) {
    const std::string reason = why.isEmpty() ? app::Tr("strPictureNotEncoded") : why.toStdString();
    throw Error(app::TrF("strPictureNotWritten", {file.toStdString(), reason}));
}

void SaveSvg(QCustomPlot& plot, const QString& file, int width, int height) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail(file, out.errorString());
    const int w = width > 0 ? width : plot.width();
    const int h = height > 0 ? height : plot.height();
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(plot.windowTitle());
    QCPPainter painter;
    if (!painter.begin(&svg)) Fail(file, out.errorString());
    plot.toPainter(&painter, w, h);
    painter.end();
    out.close();
    if (out.error() != QFileDevice::NoError) Fail(file, out.errorString());
}

}  // namespace

void SaveChartPicture(QCustomPlot& plot, const QString& file, int width, int height) {
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("svg")) {
        SaveSvg(plot, file, width, height);
        return;
    }
    if (ext != QLatin1String("png") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") &&
        ext != QLatin1String("bmp") && ext != QLatin1String("pdf")) {
        throw Error(app::TrF("strPictureFormatUnknown", {file.toStdString()}));
    }
    // The writers below only say that they failed: a first open of the file gives the reason.
    {
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail(file, probe.errorString());
    }
    bool ok = false;
    if (ext == QLatin1String("pdf")) ok = plot.savePdf(file, width, height);
    else if (ext == QLatin1String("png")) ok = plot.savePng(file, width, height);
    else if (ext == QLatin1String("bmp")) ok = plot.saveBmp(file, width, height);
    else ok = plot.saveJpg(file, width, height);
    if (!ok) {
        QFile::remove(file);
        Fail(file, QString());
    }
}

std::unique_ptr<QApplication> EnsureChartApplication(int& argc, char** argv) {
    if (QApplication::instance() != nullptr) return nullptr;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace vmx::charts
