#pragma once
// Exporting the measurements of the checked nodes: to spreadsheet workbooks (one worksheet per
// measurement, optionally one workbook per measuring point), to CSV files (one per measurement)
// or to Universal File Format dataset 58 (one file, or one per point). Every file is written
// whole or not at all; an existing file is overwritten only when the user agrees.
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/interaction.h"
#include "export/sheet_content.h"
#include "tree/plant_tree.h"

namespace vmx::xport {

enum class ExportFormat { Xlsx, Csv, Uff };

struct ExportOptions {
    ExportFormat format = ExportFormat::Xlsx;
    // The file; the folder with `perPoint` and for CSV (made when missing).
    std::filesystem::path out;
    bool perPoint = false;         // a workbook (UFF file) for each measuring point
    bool pathInSheetName = false;  // worksheet names start with the point's path
    bool sheetByName = false;      // worksheets named after the measurements, else numbered
    // The value table's dB and level filter; for CSV and UFF the quantity and dB of spectra.
    SheetOptions values;
    bool noiseReduction = false;   // how the records are decoded
};

// The extensions of the files an export names after a point's or a measurement's path.
inline constexpr const char* kXlsxExtension = ".xlsx";
inline constexpr const char* kCsvExtension = ".csv";
inline constexpr const char* kUffExtension = ".unv";

struct ExportResult {
    std::vector<std::filesystem::path> files;                 // written, in order
    int written = 0;                                          // worksheets, CSV files or UFF datasets
    std::vector<std::pair<std::string, std::string>> skipped;  // path and reason, in tree order
    bool cancelled = false;                                    // stopped after a measurement
};

// Exports the measurements at and below `nodes` in tree order. Templates are left out, and the
// kinds a format cannot carry: time signals from workbooks; everything but spectra and time
// signals from CSV and UFF. Progress steps once per measurement; a stop ends the export after the
// current one, and the files finished by then (the current workbook with its sheets so far
// included) are written. Throws vmx::Error when nothing is left to export or a file cannot be
// written, vmx::SilentCancel when the user keeps the one existing output file.
ExportResult ExportMeasurements(const tree::PlantTree& tree, std::span<const tree::TreeNode* const> nodes,
                                const ExportOptions& options, app::Prompter& prompter,
                                app::ProgressSink& progress);

}  // namespace vmx::xport
