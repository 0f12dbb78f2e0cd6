#pragma once
// "Save to file" of the charts the trend windows show: the file chosen in a dialog, the picture
// written in the format its extension names, a failure shown over the window.
class QCustomPlot;
class QWidget;

namespace vmx::gui {

void SaveChartAs(QWidget* window, QCustomPlot& plot);

}  // namespace vmx::gui
