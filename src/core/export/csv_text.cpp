/*
 * Formats a measurement as CSV text: four header lines, a column line, then one x,y pair per
 * point, with lines ending in CR LF.
 */
#include "export/csv_text.h"

#include <charconv>

#include "base/date_time.h"
#include "base/error.h"
#include "records/kinds.h"

namespace vmx::xport {
namespace {

// A field quoted when it holds a separator, a quote or a line break.
std::string Field(std::string_view text) {
    // A quoted field doubles the quotes inside it: 5" pipe becomes "5"" pipe".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Any value other than V or S is shown as A.
const char* QuantityLetter(int quantity) {
    return quantity == records::QuantityV ? "V" : quantity == records::QuantityS ? "S" : "A";
}

}  // namespace

std::string DateText(std::string_view pattern, double dayCount) {
    try {
        return base::FormatDayCount(pattern, dayCount);
    } catch (const Error&) {
        return {};  // a damaged date: the values are still worth having
    }
}

std::string ExactNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice. std::to_chars
    // ignores the locale, so a decimal comma can never be mistaken for the separator.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string CsvText(const records::TNodeData& rec, const RecordSeries& series, double rpm) {
    std::string out;
    out += "Path," + Field(rec.Path) + "\r\n";
    out += "Date," + DateText("yyyy-mm-dd hh:nn:ss", rec.CreationDate) + "\r\n";
    out += "Unit," + Field(series.unit) + "\r\n";
    out += "RPM," + ExactNumber(rpm) + "\r\n";
    out += series.time ? "t [ms]," : "f [Hz],";
    out += Field(std::string(QuantityLetter(series.quantity)) + " [" + series.unit + "]") + "\r\n";
    for (const records::ChartPoint& p : series.points) out += ExactNumber(p.x) + "," + ExactNumber(p.y) + "\r\n";
    return out;
}

}  // namespace vmx::xport
