#pragma once
// A workbook file built sheet by sheet. Rows go to the file as they come (a sheet is never held
// whole by the writer), into a temporary file beside the target; Commit puts the finished
// workbook in place through the program's output rule, so a failure or a stop leaves the old
// file, never half of one.
#include <filesystem>
#include <memory>

#include "export/sheet_content.h"

namespace vmx::xport {

class WorkbookFile {
public:
    // Throws vmx::Error when the target is a database's file or the temporary file cannot be made.
    explicit WorkbookFile(std::filesystem::path target);
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    void AddSheet(const Sheet& sheet);
    int SheetCount() const;
    // Throws vmx::Error with the reason when the workbook cannot be written.
    void Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vmx::xport
