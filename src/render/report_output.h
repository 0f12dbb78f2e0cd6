#pragma once
// Where a laid-out report goes: a PDF file (vector text and charts), a printer, or page images.
#include <QString>
#include <functional>
#include <memory>

#include "render/report_layout.h"

class QGuiApplication;
class QPrinter;

namespace vmx::render {

// Writes every page to `file`; false with the reason in `error` when it cannot be written.
bool WritePdf(const ReportLayout& layout, const QString& file, QString* error);
// Prints pages `from`..`to` (1-based, 0 0: all) on a printer set up by the caller, on the paper
// it was set up with (pages scaled to fit a sheet of another size), in the report's orientation.
// `beforePage` (given the 1-based page) may stop the printing by returning false.
void PrintReport(const ReportLayout& layout, QPrinter& printer, int from = 0, int to = 0,
                 const std::function<bool(int)>& beforePage = {});

// Makes sure a GUI application object exists for painting text; without a display the offscreen
// platform is chosen first. Returns the object it created (null when one existed).
std::unique_ptr<QGuiApplication> EnsurePaintingApplication(int& argc, char** argv);

}  // namespace vmx::render
