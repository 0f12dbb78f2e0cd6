/*
 * Breaks a file's last write time down into local calendar fields and encodes them as a day count;
 * a step that fails gives the current time instead.
 */
#include "device/file_dates.h"

#include <chrono>
#include <ctime>
#include <algorithm>
#include <system_error>

#include "base/date_time.h"
#include "base/error.h"

namespace vmx::device {

double FileDate(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return base::NowDayCount();
    const auto sys = std::chrono::file_clock::to_sys(written);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
    // Rounds down before 1970 too, so the millisecond remainder below stays within 0 to 999: -1 ms
    // gives second -1 and millisecond 999.
    std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) return base::NowDayCount();
    base::CivilTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second (60) is folded into 59.
    t.second = std::min(local.tm_sec, 59);
    t.millisecond = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    try {
        return base::EncodeDayCount(t);
    } catch (const Error&) {
        return base::NowDayCount();
    }
}

}  // namespace vmx::device
