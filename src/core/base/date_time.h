#pragma once
// The day-count date-time of the stored data: days since 1899-12-30, the fraction being the time of day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/number_format.h"

namespace vmx::base {

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

// Before the epoch the day is negative and the time still counts forward from midnight:
// 1899-12-29 06:00 is -1.25. Both throw vmx::Error for fields or values out of range
// (years 1..9999); decoding rounds to the nearest millisecond.
double EncodeDayCount(const CivilTime& t);
CivilTime DecodeDayCount(double dayCount);
// The local time now.
double NowDayCount();

// Date patterns, letters in either case: dd mm yyyy hh nn ss (leading zeros), d m h n s
// (without), yy two-digit year, zzz milliseconds (z without leading zeros). "m" after an hour
// field (only non-letters between, as in "hh:mm") means minutes. Text in double or single
// quotes is copied literally, any other character as it is.
std::string FormatDayCount(std::string_view pattern, double dayCount);
// The same with the separators of `locale`: "/" (outside quotes) writes its date separator, ":"
// its time separator. Shown and printed dates use the display patterns below with DisplayLocale().
std::string FormatDayCount(std::string_view pattern, double dayCount, const NumberLocale& locale);
inline constexpr std::string_view kDisplayDate = "dd/mm/yyyy";
inline constexpr std::string_view kDisplayDateTime = "dd/mm/yyyy hh:nn:ss";
// Parses text written by the same pattern; nullopt when it does not fit or is no valid date.
// Two-digit years 00..49 are 2000..2049, 50..99 are 1950..1999; a pattern without date
// fields gives a time on the epoch day; one without a year does not parse.
std::optional<double> ParseDayCount(std::string_view pattern, std::string_view text);

}  // namespace vmx::base
