#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vmx::base {

// Separators of the active locale.
struct NumberLocale {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
};

// Picture formats: "0" a digit always written, "#" a digit written only when significant,
// "." the decimal separator, "," grouping; other characters (and "quoted" text) are copied.
// The value is rounded half to even... to the digits after the point. Examples: "0.###",
// "#0.#####", "00.##", "0000000", "‡ #######0.###", "#,##0.00".
std::string FormatPicture(std::string_view picture, double value, const NumberLocale& locale = {});

// printf-style formatting with the system's rules: %d %u %x %s %f %e %g %n %m, width,
// precision and "-"; "%f" (and %n, %m, %e) without a precision write two decimals; "%%".
// Arguments are taken in order; a missing or mistyped argument throws vmx::Error.
using FormatArg = std::variant<std::int64_t, double, std::string>;
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args,
                       const NumberLocale& locale = {});

}  // namespace vmx::base
