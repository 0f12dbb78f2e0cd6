#pragma once
// Names the spreadsheet and the file system accept: worksheet names within a workbook and the
// names of the files an export writes into a folder.
#include <set>
#include <string>
#include <string_view>

namespace vmx::xport {

// The worksheet name the options ask for: the point's path with "/" as "|" and a closing "|"
// when `withPath`; then the measurement's name with "/" as "." and ":" as "-" when `byName`,
// else the sheet's running number in its workbook (from 1).
std::string WantedSheetName(std::string_view pointPath, std::string_view measurement, int number, bool withPath,
                            bool byName);

// The names of one workbook's worksheets. A spreadsheet refuses a name longer than 31
// characters, one with []:*?/\ or an apostrophe at either end, an empty one, "History", and one
// that differs from another only in letter case; Add turns a wanted name into one it takes.
class SheetNames {
public:
    static constexpr std::size_t kMaxLength = 31;
    // `keepEnd`: a name too long loses its beginning rather than its end (a path in front of the
    // measurement's name is what may go).
    std::string Add(std::string_view wanted, bool keepEnd);

private:
    std::set<std::string> taken_;  // upper case
};

// The names of the files of one export in one folder: the text made safe for the file system
// (no separators, control or reserved characters, no leading dot, at most 200 bytes) with the
// extension, and " (2)", " (3)", ... when two texts give the same name.
class FileNames {
public:
    std::string Add(std::string_view text, std::string_view extension);

private:
    std::set<std::string> taken_;  // upper case
};

}  // namespace vmx::xport
