#pragma once
// Saving from the graph windows: the file chosen in a save dialog with the extension of the chosen
// type, and "Save to file" of a chart in the format that extension names.
#include <QString>

class QCustomPlot;
class QWidget;

namespace vmx::gui {

// The picture types a chart is saved as, one per filter, so the chosen one decides the extension.
QString ChartPictureFilters();

// Asks for the file to save to; "" when the user cancels. A bare name gets the chosen type's
// extension (WithChosenSuffix); when that name is an existing file the dialog never saw, the user
// is asked before it is replaced.
QString ChooseSaveFile(QWidget* window, const QString& filters);

// The question a save dialog asks for the name it was given, asked again for the name with the
// added extension: true when `file` may be written. `typed` is the name the dialog answered.
bool MayReplaceAddedName(QWidget* window, const QString& typed, const QString& file);

void SaveChartAs(QWidget* window, QCustomPlot& plot);

}  // namespace vmx::gui
