/*
 * Builds archive file names from a folder, a method letter and a time stamp, and reads the time
 * back out of such a name. Writing and reading share one stamp pattern, whose length fixes how
 * many characters before the extension count as time. The period test then compares that recovered
 * time with the present by second, day, week or month.
 */
#include "maintenance/archive_names.h"

#include <cmath>

#include "base/date_time.h"

namespace vmx::maintenance {

namespace {

constexpr std::string_view kStampPattern = "yyyymmddhhnnss";
constexpr std::string_view kExtension = ".z";

// Monday 0 .. Sunday 6; day 0 (30 December 1899) was a Saturday.
int Weekday(double dayCount) {
    const auto day = static_cast<long long>(std::floor(dayCount));
    // Adding 7 keeps the remainder from going negative for days before the epoch. Day 2, 1 January
    // 1900, gives (2 + 7 + 5) % 7 = 0, a Monday.
    return static_cast<int>(((day % 7) + 7 + 5) % 7);
}

double DateOnly(double dayCount) { return std::floor(dayCount); }

}  // namespace

char MethodLetter(BackupMethod method) {
    switch (method) {
        case BackupMethod::EveryStart: return 's';
        case BackupMethod::EveryDay: return 'd';
        case BackupMethod::EveryWeek: return 'w';
        case BackupMethod::EveryMonth: return 'm';
        case BackupMethod::Manual: return 'n';
    }
    return 's';
}

std::string DatabaseFolderName(const std::filesystem::path& folder) {
    // A path ending in a separator has no filename, so the loop steps to the parent; a bare root
    // stops it and gives an empty name.
    std::filesystem::path p = folder;
    while (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p.filename().string();
}

std::string ArchivePrefix(const std::filesystem::path& folder, BackupMethod method) {
    return DatabaseFolderName(folder) + "_" + MethodLetter(method) + "_";
}

std::string ArchiveName(const std::filesystem::path& folder, BackupMethod method, double now) {
    return ArchivePrefix(folder, method) + base::FormatDayCount(kStampPattern, now) + std::string(kExtension);
}

double ArchiveTime(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem = fileName.substr(0, dot == std::string_view::npos ? fileName.size() : dot);
    if (stem.size() < kStampPattern.size()) return 0;
    const std::string_view stamp = stem.substr(stem.size() - kStampPattern.size());
    const double date = base::ParseDayCount("yyyymmdd", stamp.substr(0, 8)).value_or(0);
    const auto time = base::ParseDayCount("hhnnss", stamp.substr(8));  // a time on the epoch day
    return date + time.value_or(0);
}

int WeekNumber(double dayCount) {
    const base::CivilTime t = base::DecodeDayCount(dayCount);
    const double jan1 = base::EncodeDayCount({t.year, 1, 1});
    const double firstMonday = jan1 + (7 - Weekday(jan1));
    const double day = DateOnly(dayCount);
    if (day < firstMonday) return t.year * 100 + 1;
    // For 5 November 2007: 1 January was a Monday, so weeks count from 8 January, 301 days
    // earlier; 301 / 7 = 43 gives 200745.
    return t.year * 100 + 2 + static_cast<int>((day - firstMonday) / 7);
}

bool SamePeriod(BackupMethod method, double archiveTime, double now) {
    switch (method) {
        case BackupMethod::EveryStart:
        case BackupMethod::Manual:
            // Compared as text to the second, because two day counts within the same second can
            // differ in their fractions.
            return base::FormatDayCount(kStampPattern, archiveTime) == base::FormatDayCount(kStampPattern, now);
        case BackupMethod::EveryDay:
            return DateOnly(archiveTime) == DateOnly(now);
        case BackupMethod::EveryWeek:
            return WeekNumber(archiveTime) == WeekNumber(now);
        case BackupMethod::EveryMonth: {
            const base::CivilTime a = base::DecodeDayCount(archiveTime);
            const base::CivilTime b = base::DecodeDayCount(now);
            return a.year == b.year && a.month == b.month;
        }
    }
    return false;
}

}  // namespace vmx::maintenance
