#pragma once
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace vmx::base {

// Separators of numbers and dates. The default is the machine form: files, JSON and instrument
// data are written with it whatever the interface language.
struct NumberLocale {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '.';  // "/" of a date pattern (see FormatDayCount)
    char timeSeparator = ':';  // ":" of a date pattern
};

// The separators of the interface language, for what is shown to the user and printed: windows,
// reports, PDF. The machine form until the window sets its language; the command line keeps it
// for everything it prints as data.
const NumberLocale& DisplayLocale();
void SetDisplayLocale(const NumberLocale& locale);

// Picture formats: "0" a digit always written, "#" a digit written only when significant,
// "." the decimal separator, "," anywhere before the point turns on digit grouping; other
// characters (and text in double or single quotes) are copied. The value is rounded to the
// digits after the point, halves away from zero on its shortest decimal form (2.675 with
// "0.00" gives "2.68"). Up to three sections "positive;negative;zero": a negative section is
// written without a sign, the zero section is used when the rounded value is zero. A value
// that rounds to zero never gets a minus sign. Only "#" digits and a zero value write nothing.
// Examples: "0.###", "#0.#####", "00.##", "0000000", "‡ #######0.###", "#,##0.00".
std::string FormatPicture(std::string_view picture, double value, const NumberLocale& locale = {});

// One argument of FormatText: a whole number, a real or a text. Any integer type converts to
// the whole number (unsigned values above the signed range are an error), text views to text.
struct FormatArg : std::variant<std::int64_t, double, std::string> {
    using Base = std::variant<std::int64_t, double, std::string>;
    template <std::integral T>
    FormatArg(T v) : Base(std::in_place_index<0>, ToInt64(v)) {}
    FormatArg(double v) : Base(std::in_place_index<1>, v) {}
    FormatArg(float v) : Base(std::in_place_index<1>, static_cast<double>(v)) {}
    FormatArg(std::string v) : Base(std::in_place_index<2>, std::move(v)) {}
    FormatArg(std::string_view v) : Base(std::in_place_index<2>, std::string(v)) {}
    FormatArg(const char* v) : Base(std::in_place_index<2>, std::string(v)) {}

private:
    template <std::integral T>
    static std::int64_t ToInt64(T v);
};

// printf-style formatting with the system's rules:
//   %[index:][-][0][width|*][.precision|.*]type, types d u x s f e g n m and "%%".
//   d, u, x: whole numbers only (x in capitals; u and x show negative values as 32-bit
//     two's complement when they fit 32 bits); precision = least digits.
//   f: fixed, precision decimals, two when none is given.
//   n, m: as f with thousand separators.
//   e: scientific "d.ddd…E+ddd", precision = significant digits, 15 when none is given.
//   g: shortest of fixed and scientific, precision = significant digits (15).
//   s: text only; precision = most characters.
// Real conversions accept whole numbers. Width and precision count characters, not bytes.
// Arguments are taken in order ("index:" moves to an argument); a missing or mistyped argument
// or a malformed pattern throws vmx::Error.
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args,
                       const NumberLocale& locale = {});

// Implementation detail of FormatArg.
[[noreturn]] void ThrowFormatArgRange();
template <std::integral T>
std::int64_t FormatArg::ToInt64(T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
        if (v > static_cast<T>(INT64_MAX)) ThrowFormatArgRange();
    }
    return static_cast<std::int64_t>(v);
}

}  // namespace vmx::base
