/*
 * Converts between calendar fields and a day count, a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day, and writes or reads day counts as text by a
 * pattern. Formatting decodes the number and then walks the pieces Tokenize cuts from the pattern;
 * parsing walks the same kind of pieces against the text, so a pattern means the same both ways.
 * Encoding, decoding and formatting throw on values out of range, while parsing answers nullopt.
 */
#include "base/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vmx::base {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31, the range a date can take.
constexpr std::int64_t kMinDay = -693593;
constexpr std::int64_t kMaxDay = 2958465;

// Days from 1970-01-01 of a proleptic Gregorian date (valid for any year).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The - 399 makes the
    // division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Gives the day within the March-based year; 153 days is the length of each five-month run
    // from March or August. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 is 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and eras. Day 0 gives era 4, doe
// 135080, yoe 369, doy 306 and mp 10, which is 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year is not
    // counted into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Equals -25569. Subtracting it turns days from 1970 into day counts, and adding it goes back.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be known to lie in 1..12, since it indexes the table; Valid tests it
    // first.
    return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool Valid(const CivilTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second < 60 && t.millisecond >= 0 && t.millisecond < 1000;
}

// Expects fields already in range and does not check them. The largest time, 23:59:59.999, is
// 86399999 ms and fits an int.
double Encode(const CivilTime& t) {
    const std::int64_t day =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - kEpochOffset;
    const double frac =
        static_cast<double>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond) / kMsPerDay;
    // Before the epoch the day is negative and the fraction still counts forward from midnight,
    // so its sign follows the day's: -1.25 is the day before the epoch at 06:00.
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

// ---- patterns ----

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// ASCII only, so bytes of other alphabets in a pattern pass through as literal text.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One piece of a pattern: a field token or literal text.
struct Piece {
    char field = 0;  // 'Y', 'M', 'D', 'H', 'N', 'S', 'Z', or 0 for literal text
    int count = 0;
    std::string literal;
};

// Splits a pattern into fields and literals. "m" right after an hour field (only non-letters
// between) means minutes, as "hh:mm" is read everywhere.
std::vector<Piece> Tokenize(std::string_view pattern) {
    std::vector<Piece> out;
    // Adjacent literal characters are joined into one piece, so a new piece begins only at the
    // start or after a field.
    auto literal = [&](std::string_view s) {
        if (out.empty() || out.back().field != 0) out.push_back({});
        out.back().literal += s;
    };
    char lastLetter = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Quoted text is copied without its quotes, and an unclosed quote runs to the end of the
        // pattern. It leaves lastLetter alone, so in hh"T"mm the mm still means minutes.
        if (c == '"' || c == '\'') {
            const std::size_t close = pattern.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? pattern.size() : close + 1;
            continue;
        }
        if (!IsLetter(c)) {
            literal(pattern.substr(i, 1));
            ++i;
            continue;
        }
        char token = Upper(c);
        if (token == 'M' && lastLetter == 'H') token = 'N';
        // Any unquoted letter is remembered, even one that is no field: in "hhTmm" the T makes mm
        // a month again. After minutes it holds 'N', so a second "mm" is a month too.
        lastLetter = token;
        if (token != 'Y' && token != 'M' && token != 'D' && token != 'H' && token != 'N' && token != 'S' &&
            token != 'Z') {
            literal(pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < pattern.size() && Upper(pattern[j]) == Upper(c)) ++j;
        // The run is matched regardless of case, so "Mm" is one field of count 2.
        out.push_back({token, static_cast<int>(j - i), {}});
        i = j;
    }
    return out;
}

// Width of a field: {digits written or read at least, at most}.
std::pair<int, int> Width(const Piece& p) {
    switch (p.field) {
        // Three letters or more count as a four-digit year.
        case 'Y': return p.count <= 2 ? std::pair{2, 2} : std::pair{4, 4};
        case 'Z': return p.count <= 2 ? std::pair{1, 3} : std::pair{3, 3};
        default: return p.count == 1 ? std::pair{1, 2} : std::pair{2, 2};
    }
}

void AppendNumber(std::string& out, int value, int minDigits) {
    std::string s = std::to_string(value);
    // Only pads, never cuts: 7 with three digits is "007", and 123 with one digit stays "123".
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    out += s;
}

}  // namespace

double EncodeDayCount(const CivilTime& t) {
    if (!Valid(t)) throw Error("Invalid date or time");
    return Encode(t);
}

CivilTime DecodeDayCount(double dayCount) {
    // A coarse test, one day wider than the valid range at each end. It must come before the cast
    // below, which is undefined for NaN, infinity or a huge value.
    if (!std::isfinite(dayCount) || dayCount < static_cast<double>(kMinDay) - 1 ||
        dayCount > static_cast<double>(kMaxDay) + 1)
        throw Error("Invalid date-time value");
    double dayPart = std::trunc(dayCount);
    std::int64_t day = static_cast<std::int64_t>(dayPart);
    // The fraction counts forward even for negative values, hence fabs: -1.25 is day -1 at 06:00.
    // Rounding to the nearest millisecond absorbs the binary error of the fraction, which
    // truncation could turn into a time 1 ms early.
    std::int64_t ms = std::llround(std::fabs(dayCount - dayPart) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {  // rounded up to midnight: the next calendar day
        ms -= kMsPerDay;
        ++day;
    }
    // The exact range is tested after rounding, because a value just short of midnight on
    // 9999-12-31 may have moved to the day after.
    if (day < kMinDay || day > kMaxDay) throw Error("Invalid date-time value");
    CivilTime t;
    CivilFromDays(day + kEpochOffset, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

// Returns local wall-clock time with no record of the zone, so values can repeat or jump back when
// the local clock is changed.
double NowDayCount() {
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    CivilTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
    t.millisecond = static_cast<int>(sinceEpoch % 1000);
    return Encode(t);
}

std::string FormatDayCount(std::string_view pattern, double dayCount) {
    // Decoding comes first, so an invalid value throws even when the pattern holds only literal
    // text.
    const CivilTime t = DecodeDayCount(dayCount);
    std::string out;
    for (const Piece& p : Tokenize(pattern)) {
        const int minDigits = Width(p).first;
        switch (p.field) {
            case 0: out += p.literal; break;
            case 'Y': AppendNumber(out, p.count <= 2 ? t.year % 100 : t.year, minDigits); break;
            case 'M': AppendNumber(out, t.month, minDigits); break;
            case 'D': AppendNumber(out, t.day, minDigits); break;
            case 'H': AppendNumber(out, t.hour, minDigits); break;
            case 'N': AppendNumber(out, t.minute, minDigits); break;
            case 'S': AppendNumber(out, t.second, minDigits); break;
            case 'Z': AppendNumber(out, t.millisecond, minDigits); break;
        }
    }
    return out;
}

// Swaps '/' and ':' for the locale's separators before the plain overload sees the pattern: with
// '.' as date separator, "dd/mm/yyyy" becomes "dd.mm.yyyy". Quoted characters are left as they
// are, and the quotes are kept because Tokenize still needs them.
std::string FormatDayCount(std::string_view pattern, double dayCount, const NumberLocale& locale) {
    std::string localised;
    char quote = 0;
    for (const char c : pattern) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            localised += c;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        localised += c == '/' ? locale.dateSeparator : c == ':' ? locale.timeSeparator : c;
    }
    return FormatDayCount(localised, dayCount);
}

std::optional<double> ParseDayCount(std::string_view pattern, std::string_view text) {
    CivilTime t;
    bool anyDate = false, haveYear = false, haveMonth = false, haveDay = false;
    std::size_t pos = 0;
    for (const Piece& p : Tokenize(pattern)) {
        if (p.field == 0) {
            // Literals must match exactly, including case and spaces. pos never passes the end of
            // the text, so substr cannot throw.
            if (text.substr(pos, p.literal.size()) != p.literal) return std::nullopt;
            pos += p.literal.size();
            continue;
        }
        const auto [minDigits, maxDigits] = Width(p);
        int value = 0, digits = 0;
        // Takes as many digits as the width allows and never gives one back: "hmm" reads "0930" as
        // 09:30 but refuses "930", where the hour takes 93 and leaves one digit for the minutes.
        while (digits < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits < minDigits) return std::nullopt;
        switch (p.field) {
            case 'Y':
                // Two-digit years: 00..49 are this century, 50..99 the last one.
                t.year = p.count <= 2 ? (value < 50 ? 2000 + value : 1900 + value) : value;
                haveYear = anyDate = true;
                break;
            case 'M': t.month = value, haveMonth = anyDate = true; break;
            case 'D': t.day = value, haveDay = anyDate = true; break;
            case 'H': t.hour = value; break;
            case 'N': t.minute = value; break;
            case 'S': t.second = value; break;
            case 'Z':
                // "z" reads the digits as written; "zzz" always three.
                t.millisecond = value;
                break;
        }
    }
    // Text left over after the last piece is an error, trailing spaces included.
    if (pos != text.size()) return std::nullopt;
    // A partial date is completed to the first day or month, so "mm/yyyy" gives the first of that
    // month, but a day or month without a year is refused. With no date field at all, the date
    // keeps the defaults of CivilTime.
    if (anyDate) {
        if (!haveDay) t.day = 1;
        if (!haveMonth) t.month = 1;
        if (!haveYear) return std::nullopt;
    }
    // Catches what digit counts cannot, such as 31 February or hour 25, and keeps Encode's
    // precondition.
    if (!Valid(t)) return std::nullopt;
    return Encode(t);
}

}  // namespace vmx::base
