#include "chart_saving.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "base/error.h"
#include "render/charts/chart_picture.h"

namespace vmx::gui {

void SaveChartAs(QWidget* window, QCustomPlot& plot) {
    const char* context = "vmx::gui::ChartSaving";
    const QString file = QFileDialog::getSaveFileName(
        window, QCoreApplication::translate(context, "Save as"), QString(),
        QCoreApplication::translate(context, "Pictures (*.png *.jpg *.bmp);;Vector pictures (*.pdf *.svg)"));
    if (file.isEmpty()) return;
    try {
        charts::SaveChartPicture(plot, file);
    } catch (const Error& e) {
        QMessageBox::warning(window, window->windowTitle(), QString::fromUtf8(e.what()));
    }
}

}  // namespace vmx::gui
