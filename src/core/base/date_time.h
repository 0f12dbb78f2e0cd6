#pragma once
// The day-count date-time of the stored data: days since 1899-12-30, the fraction being the time of day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmx::base {

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

double EncodeDayCount(const CivilTime& t);
// Throws vmx::Error for fields out of range.
CivilTime DecodeDayCount(double dayCount);
// The local time now.
double NowDayCount();

// Date patterns: dd mm yyyy hh nn ss (leading zeros), "zzz" milliseconds, text in double
// quotes copied literally, any other character copied as it is.
std::string FormatDayCount(std::string_view pattern, double dayCount);
// Parses text written by the same pattern; nullopt when it does not fit.
std::optional<double> ParseDayCount(std::string_view pattern, std::string_view text);

}  // namespace vmx::base
