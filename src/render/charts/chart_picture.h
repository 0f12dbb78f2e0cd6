#pragma once
// Saving a chart as a picture file, and the application object a chart needs without a display.
#include <QApplication>
#include <QString>
#include <memory>

class QCustomPlot;

namespace vmx::charts {

// Writes the chart to `file` in the format its extension names: PNG, JPG (JPEG), BMP as pixels,
// PDF and SVG as vector drawings. `width` and `height` 0 take the chart's own size. Throws
// vmx::Error with the reason for an unknown extension or a file that cannot be written.
void SaveChartPicture(QCustomPlot& plot, const QString& file, int width = 0, int height = 0);

// Makes sure a widget application exists (charts are widgets), on the offscreen platform unless
// QT_QPA_PLATFORM names another, so that pictures are drawn without a display. Returns the object it created (null when one existed).
std::unique_ptr<QApplication> EnsureChartApplication(int& argc, char** argv);

}  // namespace vmx::charts
