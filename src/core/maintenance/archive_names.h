#pragma once
// Names of backup archives and the periods they belong to. An archive is named after its
// database folder, the plan's method and the local time it was made:
// "Data_d_20071105093000.z".
#include <filesystem>
#include <string>
#include <string_view>

#include "maintenance/backup_plan.h"

namespace vmx::maintenance {

// 's' every start, 'd' every day, 'w' every week, 'm' every month, 'n' manual.
char MethodLetter(BackupMethod method);
// The last component of the folder's path, a trailing separator removed.
std::string DatabaseFolderName(const std::filesystem::path& folder);
// The name up to the time: "Data_d_". Every archive of that database and method starts with it.
std::string ArchivePrefix(const std::filesystem::path& folder, BackupMethod method);
// The archive's file name for a moment given as a day count.
std::string ArchiveName(const std::filesystem::path& folder, BackupMethod method, double now);
// The moment an archive name records (the 14 characters before the extension): its date part and
// its time part, each 0 when it cannot be read.
double ArchiveTime(std::string_view fileName);

// year x 100 + 1 before the first Monday after 1 January (a year starting on a Monday: the next
// one), else year x 100 + 2 + the whole weeks since that Monday.
int WeekNumber(double dayCount);
// Whether an archive made at `archiveTime` belongs to the current period of `now`: the same
// second (every start, manual), calendar date, week number or month.
bool SamePeriod(BackupMethod method, double archiveTime, double now);

}  // namespace vmx::maintenance
