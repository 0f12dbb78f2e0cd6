/*
 * Checks two ways of turning numbers into text: pictures such as "#,##0.00", and patterns with
 * percent conversions that take a list of arguments. Both round halves away from zero on the
 * decimal digits and accept a locale for the decimal and thousands separators. Each table row
 * pairs an input with the exact text expected. The last test holds the patterns that must throw
 * Error instead of producing text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/error.h"
#include "base/number_format.h"

namespace vmx::base {
namespace {

TEST(Picture, Formats) {
    struct Case {
        const char* picture;
        double value;
        const char* want;
    };
    // "0" forces a digit and "#" shows one only if needed, so zero under "#" gives empty text.
    // Whole digits beyond the picture are kept. Semicolons split sections for positive, negative
    // and zero, and the section is chosen after rounding: 0.01 under "0.0" becomes 0.0 and prints
    // "zero". An empty negative section falls back to the first one with a minus, and a quoted
    // semicolon does not split.
    const Case cases[] = {
        {"0.###", 1.23456, "1.235"},
        {"0.###", 2.5, "2.5"},
        {"0.###", 0, "0"},
        {"0.###", -1.5, "-1.5"},
        {"0.###", -0.0004, "0"},  // rounds to zero: no minus
        {"0.###", 1.0005, "1.001"},
        {"0.###", 999.9996, "1000"},
        {"0.00", 2.675, "2.68"},  // rounded as written, not by its binary neighbour
        {"0.00", -2.675, "-2.68"},
        {"0.0", 0.05, "0.1"},
        {"0.0", 0.25, "0.3"},
        {"0", 2.5, "3"},
        {"0.000", 1, "1.000"},
        {"#0.#####", 3.14159265, "3.14159"},
        {"#0.#####", 0.000001, "0"},
        {"00.##", 5.1, "05.1"},
        {"00.##", 123.456, "123.46"},
        {"0000000", 1234, "0001234"},
        {"0000000", 12345678, "12345678"},
        {"‡ #######0.###", 12.3456, "‡ 12.346"},
        {"‡ #######0.###", 0, "‡ 0"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 123, "123"},
        {"#", 0, ""},
        {"#.##", 0, ""},
        {"#.##", 0.5, ".5"},
        {"#", 12, "12"},
        {"\"x=\"0.0", 1.25, "x=1.3"},
        {"0.0 'mm'", 2, "2.0 mm"},
        {"0.0 mm", 2, "2.0 mm"},
        {"0", 1e20, "100000000000000000000"},
        {"0.##", 1e-20, "0"},
        {"0.0;(0.0);zero", 1.5, "1.5"},
        {"0.0;(0.0);zero", -1.5, "(1.5)"},
        {"0.0;(0.0);zero", 0, "zero"},
        {"0.0;(0.0);zero", 0.01, "zero"},
        {"0.0;;zero", -1.5, "-1.5"},
        {"0.0;\";\"", -1.5, ";"},
        {"", 0.1, "0.1"},
        {"", -2.5e20, "-2.5E20"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPicture(c.picture, c.value), c.want) << c.picture << " " << c.value;
}

TEST(Picture, LocaleAndOddValues) {
    const NumberLocale ru{',', ' '};
    EXPECT_EQ(FormatPicture("#,##0.00", 1234.5, ru), "1 234,50");
    EXPECT_EQ(FormatPicture("0.###", 0.5, ru), "0,5");
    // NaN and the infinities ignore the picture and give fixed words.
    EXPECT_EQ(FormatPicture("0.###", std::nan("")), "NAN");
    EXPECT_EQ(FormatPicture("0.###", INFINITY), "INF");
    EXPECT_EQ(FormatPicture("0.###", -INFINITY), "-INF");
    // The largest double is about 1.8e308, which has 309 whole digits. All must be written out, so
    // no small fixed buffer is enough.
    EXPECT_EQ(FormatPicture("0.###", std::numeric_limits<double>::max()).size(), 309u);
}

TEST(FormatText, Conversions) {
    struct Case {
        const char* pattern;
        std::initializer_list<FormatArg> args;
        const char* want;
    };
    // The magnitude of this value is one more than the largest signed 64-bit number, so negating
    // it in that type would overflow.
    const std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
    // For %d the precision is a minimum number of digits without the sign, so -5 under "%.3d"
    // gives "-005", while the width in "%05d" counts the sign. %u and %x show a negative number as
    // 32 bits. For %e the precision counts significant digits: -9.99 at two digits rounds to 10,
    // which moves the exponent up and gives "-1.0E+001". A plain conversion goes on after the last
    // indexed one, so "%1:s %0:s %s" ends with argument 1.
    const Case cases[] = {
        {"%d", {42}, "42"},
        {"%d", {-7}, "-7"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"%.3d", {5}, "005"},
        {"%.3d", {-5}, "-005"},
        {"%05d", {-42}, "-0042"},
        {"%d", {minInt}, "-9223372036854775808"},
        {"%d of %d", {std::size_t{3}, 7u}, "3 of 7"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%.4x", {26}, "001A"},
        {"%f", {3.14159}, "3.14"},
        {"%f", {2}, "2.00"},
        {"%10.3f", {3.14159}, "     3.142"},
        {"%10f", {1.5}, "      1.50"},
        {"Freq. %3f rpm", {1500}, "Freq. 1500.00 rpm"},
        {"%1.*f Hz", {3, 2.5}, "2.500 Hz"},
        {"%.0f", {2.5}, "3"},
        {"%f", {-0.001}, "0.00"},
        {"%08.2f", {-3.14159}, "-0003.14"},
        {"%f", {std::nan("")}, "NAN"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {1234.5}, "1,235"},
        {"%m", {1234.5}, "1,234.50"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {0.00012345}, "1.23E-004"},
        {"%.2e", {-9.99}, "-1.0E+001"},
        {"%.3e", {0.0}, "0.00E+000"},
        {"%g", {0.1}, "0.1"},
        {"%g", {100}, "100"},
        {"%g", {1e20}, "1E20"},
        {"%g", {1.5e-7}, "1.5E-7"},
        {"%.3g", {1234}, "1.23E3"},
        {"%g", {-0.00001}, "-0.00001"},
        {"%s", {"abc"}, "abc"},
        {"[%5s]", {std::string("ab")}, "[   ab]"},
        {"[%-5s]", {std::string_view("Ёж")}, "[Ёж   ]"},  // width counts characters
        {"%.2s", {"Привет"}, "Пр"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%s=%d", {"n", 4, "unused"}, "n=4"},
        {"", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, c.args), c.want) << c.pattern;
    EXPECT_EQ(FormatText("%.1f|%n", {2.25, 12345.0}, {',', ' '}), "2,3|12 345,00");
    EXPECT_EQ(FormatText("%.2e", {1.5}, {',', ' '}), "1,5E+000");
}

TEST(FormatText, RejectsMissingAndMistypedArguments) {
    struct Case {
        const char* pattern;
        std::initializer_list<FormatArg> args;
    };
    // Types are not converted to fit: text is refused for %f and 1.5 for %d, though %f does accept
    // an integer. Width and precision have an upper limit, which also holds when "*" takes the
    // number from the arguments.
    const Case cases[] = {
        {"%d", {}},
        {"%s %s", {"a"}},
        {"%s", {5}},
        {"%d", {1.5}},
        {"%x", {"ff"}},
        {"%f", {"1.5"}},
        {"%*d", {1.5, 2}},
        {"%q", {1}},
        {"%p", {1}},
        {"abc%", {}},
        {"%5", {1}},
        {"%5:d", {1}},
        {"%99999d", {1}},
        {"%.*f", {100000, 1.0}},
    };
    for (const Case& c : cases) EXPECT_THROW(FormatText(c.pattern, c.args), Error) << c.pattern;
    // This value exceeds the signed 64-bit range. It must throw, since wrapping would print -1.
    EXPECT_THROW(FormatText("%d", {std::numeric_limits<std::uint64_t>::max()}), Error);
}

}  // namespace
}  // namespace vmx::base
