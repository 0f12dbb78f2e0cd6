/*
 * Writes one measurement as a text dataset: header lines, axis descriptions, then the numbers,
 * between two "-1" marker lines. The spacing of the points is examined first, because the header
 * must announce whether the values follow alone or as pairs with their abscissas. The helpers keep
 * each field at a fixed width, since readers find fields by column.
 */
#include "export/uff58_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/date_time.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "export/csv_text.h"
#include "records/kinds.h"

namespace vmx::xport {
namespace {

// Function types and data types of the format.
constexpr int kTimeResponse = 1;
constexpr int kSpectrum = 12;
constexpr int kRealDouble = 4;
constexpr int kTypeUnknown = 0;
constexpr int kTypeDisplacement = 8;
constexpr int kTypeVelocity = 11;
constexpr int kTypeAcceleration = 12;
constexpr int kTypeTime = 17;
constexpr int kTypeFrequency = 18;

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return std::string(buf, static_cast<std::size_t>(std::max(n, 0)) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// A text line of the header: one line, at most 80 bytes.
std::string Line(std::string_view text) {
    // Control characters go before the cut, so a line break in a name cannot shift the header
    // lines that follow. An empty text becomes "NONE" to keep its line in place.
    std::string t = base::Utf8LeftBytes(base::SanitizeText(text, ' '), 80);
    return (t.empty() ? std::string("NONE") : t) + "\n";
}

// The label and the unit are padded or cut to 20 bytes each, which keeps the columns fixed.
std::string AxisLine(int type, int lengthExponent, const char* label, const std::string& unit) {
    return Printf("%10d%5d%5d%5d %-20.20s %-20.20s\n", type, lengthExponent, 0, 0, label, unit.c_str());
}

// Evenly spaced: every step within a millionth of the mean step.
bool Even(const std::vector<records::ChartPoint>& p, double* step) {
    // A single point has no spacing; it counts as even with a step of 1, and so does an empty
    // series.
    if (p.size() < 2) {
        *step = 1;
        return true;
    }
    *step = (p.back().x - p.front().x) / static_cast<double>(p.size() - 1);
    // The tolerance follows the step: at 0.5 Hz a gap may differ by 5e-7 Hz.
    for (std::size_t i = 1; i < p.size(); ++i)
        if (std::abs(p[i].x - p[i - 1].x - *step) > 1e-6 * std::abs(*step)) return false;
    // Falling or constant abscissas are equally spaced too, but they are written as pairs.
    return *step > 0;
}

// "DD-MMM-YY HH:MM:SS", the date form readers of the format expect; empty for a damaged date.
std::string UffDate(double dayCount) {
    static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A date that cannot be decoded must not stop the export: the empty result becomes "NONE" in
    // Line.
    try {
        const base::CivilTime t = base::DecodeDayCount(dayCount);
        return Printf("%02d-%s-%02d %02d:%02d:%02d", t.day, kMonths[(t.month - 1) % 12], t.year % 100, t.hour,
                      t.minute, t.second);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

std::string Uff58Text(const records::TNodeData& rec, const RecordSeries& series, int number, double rpm) {
    // Time signals carry milliseconds; the format's time is in seconds.
    std::vector<records::ChartPoint> points = series.points;
    // Works on a copy, so the caller's series stays in milliseconds: 250 becomes 0.25.
    if (series.time)
        for (records::ChartPoint& p : points) p.x /= 1000;
    double step = 1;
    // Must follow the conversion to seconds, because the step goes into the header.
    const bool even = Even(points, &step);

    std::string out = "    -1\n    58\n";
    out += Line(rec.Name);
    out += Line(rec.ParentPath);
    out += Line(UffDate(rec.CreationDate));
    out += Line("RPM " + ExactNumber(rpm));
    out += Line(records::KindName(rec.DataKind));
    out += Printf("%5d%10d%5d%10d %-10.10s%10d%4d %-10.10s%10d%4d\n", series.time ? kTimeResponse : kSpectrum, number,
                  1, 0, "NONE", 0, 0, "NONE", 0, 0);
    // For uneven points the step is written as 0, and the abscissas come with the values instead.
    // An empty series gives a count of 0 and a start of 0.
    out += Printf("%10d%10d%10d%13.5E%13.5E%13.5E\n", kRealDouble, static_cast<int>(points.size()), even ? 1 : 0,
                  points.empty() ? 0.0 : points.front().x, even ? step : 0.0, 0.0);
    out += series.time ? AxisLine(kTypeTime, 0, "Time", "s") : AxisLine(kTypeFrequency, 0, "Frequency", "Hz");
    // A level in dB is no longer a physical quantity, so its axis type is unknown and its length
    // exponent 0.
    if (series.dB) {
        out += AxisLine(kTypeUnknown, 0, "Level", "dB");
    } else {
        const int type = series.quantity == records::QuantityV   ? kTypeVelocity
                         : series.quantity == records::QuantityS ? kTypeDisplacement
                                                                 : kTypeAcceleration;
        const char* label = series.quantity == records::QuantityV   ? "Velocity"
                            : series.quantity == records::QuantityS ? "Displacement"
                                                                    : "Acceleration";
        // The exponent 1 states that acceleration, velocity and displacement each contain length
        // to the first power.
        out += AxisLine(type, 1, label, series.unit);
    }
    out += AxisLine(kTypeUnknown, 0, "NONE", "NONE");
    out += AxisLine(kTypeUnknown, 0, "NONE", "NONE");
    // Four values to a line; the last value also ends its line, so 6 points give lines of 4 and 2,
    // and 8 points leave no blank line.
    if (even) {
        for (std::size_t i = 0; i < points.size(); ++i)
            out += Printf("%20.12E", points[i].y) + ((i % 4 == 3 || i + 1 == points.size()) ? "\n" : "");
    } else {
        // Two pairs to a line, closed in the same way: 5 points give lines of 2, 2 and 1.
        for (std::size_t i = 0; i < points.size(); ++i)
            out += Printf("%13.5E%20.12E", points[i].x, points[i].y) +
                   ((i % 2 == 1 || i + 1 == points.size()) ? "\n" : "");
    }
    out += "    -1\n";
    return out;
}

}  // namespace vmx::xport
