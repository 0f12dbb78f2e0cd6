/*
 * Checks the conversion between calendar fields and a day count, a double whose whole part numbers
 * days from 30 December 1899 and whose fraction is the time of day. The first tests encode and
 * decode in both directions, then probe rounding, range limits and the clock. The pattern tests
 * build on that pair: they format an encoded value, parse text back into a count and decode it to
 * compare fields exactly. Impossible dates and counts throw Error, while text that does not fit
 * its pattern gives an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>
#include <string>

#include "base/date_time.h"
#include "base/error.h"

namespace vmx::base {
namespace {

TEST(DayCount, KnownDates) {
    struct Case {
        CivilTime t;
        double days;
    };
    // For a negative count the sign belongs to the day alone. In -1.25 the day is -1, 29 December,
    // and .25 is added as 06:00; plain arithmetic would land on 18:00 of 28 December.
    const Case cases[] = {
        {{1899, 12, 30}, 0.0},
        {{1899, 12, 30, 12}, 0.5},
        {{1899, 12, 29, 6}, -1.25},  // before the epoch the time still counts forward
        {{1899, 12, 29}, -1.0},
        {{1900, 1, 1}, 2.0},
        {{1970, 1, 1}, 25569.0},
        {{2000, 1, 1, 18}, 36526.75},
        {{2024, 2, 29, 12}, 45351.5},
        {{1, 1, 1}, -693593.0},
        {{9999, 12, 31}, 2958465.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDayCount(c.t), c.days) << c.days;
        EXPECT_EQ(DecodeDayCount(c.days), c.t) << c.days;
    }
}

TEST(DayCount, MillisecondsSurviveTheRoundTrip) {
    // Every millisecond of a few seconds around midnight, then random instants over the range.
    for (int day : {-700, -1, 0, 45000}) {
        for (int ms = 0; ms < 3000; ++ms) {
            // Decoding a whole number gives midnight of that day, so only the time fields need
            // replacing. The last step, ms = 2999, gives 23:59:59.999, where the slightest excess
            // would roll into the next day.
            CivilTime a = DecodeDayCount(day);
            a.hour = 23, a.minute = 59, a.second = 57 + ms / 1000, a.millisecond = ms % 1000;
            ASSERT_EQ(DecodeDayCount(EncodeDayCount(a)), a) << day << " " << ms;
        }
    }
    std::mt19937 rng(3);
    // Days stop at 28 so that each drawn month and year makes a real date, February included.
    std::uniform_int_distribution<int> year(1, 9999), month(1, 12), day(1, 28), hour(0, 23), minsec(0, 59),
        milli(0, 999);
    for (int i = 0; i < 20000; ++i) {
        const CivilTime t{year(rng), month(rng), day(rng), hour(rng), minsec(rng), minsec(rng), milli(rng)};
        ASSERT_EQ(DecodeDayCount(EncodeDayCount(t)), t) << i;
    }
}

TEST(DayCount, RoundsToTheNearestMillisecond) {
    // 86399999.6 ms rounds to 86400000, a full day, so the carry has to reach the date: day 100 is
    // 9 April 1900 and the result is midnight on the 10th.
    const double almostMidnight = 100.0 + 86399999.6 / 86400000.0;  // 23:59:59.9996
    EXPECT_EQ(DecodeDayCount(almostMidnight), (CivilTime{1900, 4, 10}));
    // The carry also runs forward before the epoch: day -1 rounds up to day 0, not to day -2.
    EXPECT_EQ(DecodeDayCount(-1.99999999999), (CivilTime{1899, 12, 30}));  // day -1 at 23:59:59.99999...
    EXPECT_EQ(DecodeDayCount(100.0 + 1.4 / 86400000.0), (CivilTime{1900, 4, 9, 0, 0, 0, 1}));
}

TEST(DayCount, RejectsWhatIsNoDate) {
    // Fields out of range are refused, not carried over: hour 24 does not become the next day, nor
    // second 60 the next minute.
    const CivilTime bad[] = {
        {2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1},
        {2024, 1, 1, 24}, {2024, 1, 1, 0, 60}, {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1},
    };
    for (const CivilTime& t : bad) EXPECT_THROW(EncodeDayCount(t), Error) << t.year << "-" << t.month << "-" << t.day;
    EXPECT_NO_THROW(EncodeDayCount({2000, 2, 29}));
    // The valid counts run from -693593 to 2958465, so 3e6 and -7e5 lie just outside. 1e300 fits
    // no integer type, so the range must be tested before any conversion to one.
    for (double d : {std::nan(""), double(INFINITY), -double(INFINITY), 3e6, -7e5, 1e300})
        EXPECT_THROW(DecodeDayCount(d), Error) << d;
}

TEST(DayCount, NowIsLocalTime) {
    // The clock is read before the call and cut to whole seconds, so the expected value can't be
    // later than the result. A UTC result would miss the window wherever local time differs from
    // UTC.
    const std::time_t before = std::time(nullptr);
    const double now = NowDayCount();
    std::tm local{};
    localtime_r(&before, &local);
    const double expected = EncodeDayCount(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
    EXPECT_GE(now, expected);
    EXPECT_LT(now - expected, 5.0 / 86400);
}

TEST(DatePattern, Format) {
    const double t = EncodeDayCount({2024, 3, 5, 7, 8, 9, 45});
    // "nn" is minutes wherever it stands, while "mm" is the month unless an hour comes before it.
    // That is why "mmdd_hhmmss" uses the same letters for both. Other letters, such as the T, are
    // copied as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "05.03.2024 07:08:09"},
        {"yyyymmddhhnnss", "20240305070809"},
        {"yyyy/mm/dd hh:nn:ss", "2024/03/05 07:08:09"},
        {"dd.mm.yy", "05.03.24"},
        {"yyyymmdd", "20240305"},
        {"mmdd_hhmmss", "0305_070809"},  // "mm" after the hour is minutes
        {"hh:mm", "07:08"},
        {"dd.MM.yyyy hh:nn:ss", "05.03.2024 07:08:09"},
        {"d.m.yyyy h:n:s.zzz", "5.3.2024 7:8:9.045"},
        {"yyyy\"y-mm\"mm", "2024y-mm03"},
        {"yyyy-mm-ddThh:nn", "2024-03-05T07:08"},
        {"hh\"h\"mm", "07h08"},  // quoted text does not break the hour-minute pair
        {"", ""},
    };
    for (const auto& [pattern, want] : cases) EXPECT_EQ(FormatDayCount(pattern, t), want) << pattern;
    EXPECT_EQ(FormatDayCount("yyyy.mm.dd", EncodeDayCount({987, 6, 5})), "0987.06.05");
    EXPECT_EQ(FormatDayCount("dd.mm.yyyy hh:nn:ss", -1.25), "29.12.1899 06:00:00");
    EXPECT_THROW(FormatDayCount("dd", std::nan("")), Error);
}

// Shown dates: "/" and ":" of a display pattern take the language's separators, quoted text not.
TEST(DatePattern, FormatWithSeparatorsOfALocale) {
    const double t = EncodeDayCount({2006, 3, 14, 9, 5, 7, 0});
    // The fields are, in order, the decimal, thousands, date and time separators.
    const NumberLocale custom{',', ' ', '-', '.'};
    EXPECT_EQ(FormatDayCount(kDisplayDateTime, t, custom), "14-03-2006 09.05.07");
    EXPECT_EQ(FormatDayCount("dd/mm' at 'hh:nn'/:'", t, custom), "14-03 at 09.05/:");
    EXPECT_EQ(FormatDayCount(kDisplayDateTime, t, NumberLocale{}), "14.03.2006 09:05:07");
    EXPECT_EQ(FormatDayCount("yyyy/mm/dd hh:nn", t), "2006/03/14 09:05");  // no locale: as written
}

TEST(DatePattern, ParseReadsWhatFormatWrites) {
    const CivilTime t{2024, 3, 5, 7, 8, 9, 45};
    const double value = EncodeDayCount(t);
    // The second pattern has no separators, so only the fixed widths tell the fields apart. In the
    // fourth, a single z must bring 45 back as 45 milliseconds, not as a decimal fraction.
    const char* patterns[] = {"dd.mm.yyyy hh:nn:ss.zzz", "yyyymmddhhnnsszzz", "yyyy/mm/dd hh:mm:ss.zzz",
                              "d.m.yyyy h:n:s.z", "\"at\" hh:nn:ss.zzz yyyy-mm-dd"};
    for (const char* p : patterns) {
        const auto back = ParseDayCount(p, FormatDayCount(p, value));
        ASSERT_TRUE(back) << p;
        EXPECT_EQ(DecodeDayCount(*back), t) << p;
    }
    struct Case {
        const char* pattern;
        const char* text;
        CivilTime want;
    };
    // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950. A single d or m takes one or
    // two digits, so "11.12.2024" reads as whole numbers.
    const Case cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "31.12.2023 23:59:58", {2023, 12, 31, 23, 59, 58}},
        {"yyyymmdd", "20240229", {2024, 2, 29}},
        {"dd.mm.yy", "01.02.49", {2049, 2, 1}},
        {"dd.mm.yy", "01.02.50", {1950, 2, 1}},
        {"hh:nn", "06:00", {1899, 12, 30, 6}},  // time only: on the epoch day
        {"d.m.yyyy", "1.2.2024", {2024, 2, 1}},
        {"d.m.yyyy", "11.12.2024", {2024, 12, 11}},
    };
    for (const Case& c : cases) {
        const auto got = ParseDayCount(c.pattern, c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(DecodeDayCount(*got), c.want) << c.text;
    }
}

TEST(DatePattern, ParseRejectsWhatDoesNotFit) {
    // The text must match from end to end, so even one trailing space makes it fail.
    const std::pair<const char*, const char*> cases[] = {
        {"dd.mm.yyyy", "31.02.2024"},  // no such day
        {"dd.mm.yyyy", "1.02.2024"},   // fixed width needs two digits
        {"dd.mm.yyyy", "01.02.2024 "},
        {"dd.mm.yyyy", "01-02-2024"},
        {"dd.mm.yyyy", "01.02.20x4"},
        {"dd.mm.yyyy", ""},
        {"yyyymmdd", "2024022"},
        {"hh:nn:ss", "24:00:00"},
        {"hh:nn:ss", "12:60:00"},
        {"mm.dd", "02.03"},  // a date without a year
    };
    for (const auto& [pattern, text] : cases) EXPECT_FALSE(ParseDayCount(pattern, text)) << pattern << " " << text;
}

}  // namespace
}  // namespace vmx::base
