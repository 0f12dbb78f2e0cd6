/*
 * Asks for a file name, completes it with the extension of the chosen filter and writes the chart
 * there. ChooseSaveFile joins the dialog, the suffix and the second replace question; SaveChartAs
 * adds the writing and turns an Error into a warning box.
 */
#include "chart_saving.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "base/error.h"
#include "graph_window.h"
#include "render/charts/chart_picture.h"

namespace vmx::gui {
namespace {

QString Text(const char* source) { return QCoreApplication::translate("vmx::gui::ChartSaving", source); }

}  // namespace

QString ChartPictureFilters() {
    return Text("PNG picture (*.png);;JPEG picture (*.jpg *.jpeg);;BMP picture (*.bmp);;"
                "PDF drawing (*.pdf);;SVG drawing (*.svg)");
}

bool MayReplaceAddedName(QWidget* window, const QString& typed, const QString& file) {
    // An unchanged name was already confirmed in the dialog. Typed "trend" that became "trend.png"
    // was not, so it is asked about if that file exists.
    if (file == typed || !QFileInfo::exists(file)) return true;
    const QString question = Text("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName());
    // No is the default button, so a hasty Enter keeps the existing file.
    return QMessageBox::question(window, window->windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString ChooseSaveFile(QWidget* window, const QString& filters) {
    QString chosen;
    const QString typed = QFileDialog::getSaveFileName(window, Text("Save as"), QString(), filters, &chosen);
    const QString file = WithChosenSuffix(typed, filters, chosen);
    // The empty name is tested first, so a cancelled dialog never leads to the replace question.
    if (file.isEmpty() || !MayReplaceAddedName(window, typed, file)) return {};
    return file;
}

void SaveChartAs(QWidget* window, QCustomPlot& plot) {
    const QString file = ChooseSaveFile(window, ChartPictureFilters());
    if (file.isEmpty()) return;
    try {
        charts::SaveChartPicture(plot, file);
    } catch (const Error& e) {
        QMessageBox::warning(window, window->windowTitle(), QString::fromUtf8(e.what()));
    }
}

}  // namespace vmx::gui
