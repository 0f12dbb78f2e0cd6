#pragma once
// What the user reads, in windows and on printed pages: numbers and dates with the separators of
// the interface language (DisplayLocale). Files, JSON and instrument data use the plain forms.
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/number_format.h"

namespace vmx::base {

inline std::string ShownPicture(std::string_view picture, double value) {
    return FormatPicture(picture, value, DisplayLocale());
}
inline std::string ShownText(std::string_view pattern, std::initializer_list<FormatArg> args) {
    return FormatText(pattern, args, DisplayLocale());
}
inline std::string ShownDate(double dayCount) { return FormatDayCount(kDisplayDate, dayCount, DisplayLocale()); }
inline std::string ShownDateTime(double dayCount) { return FormatDayCount(kDisplayDateTime, dayCount, DisplayLocale()); }

}  // namespace vmx::base
