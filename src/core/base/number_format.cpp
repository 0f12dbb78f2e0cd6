/*
 * Turns numbers into text in two ways: picture formats through FormatPicture and printf-style
 * patterns through FormatText. Real values go as a magnitude through ShortestDecimal, KeepDigits
 * rounds the decimal digits, and the layout helpers then cut integer and fraction digits out of
 * the result. Helpers never see a sign, NaN or infinity: the two entry points filter these first
 * and add the minus only after rounding. Separators come from the locale passed in; the stored
 * display locale is the one piece of lasting state, and the formatting code does not read it by
 * itself.
 */
#include "base/number_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/error.h"
#include "base/oem_text.h"

namespace vmx::base {

// Defined out of line so that the template in the header needs only a declaration and not the
// Error class.
void ThrowFormatArgRange() { throw Error("Number out of range for formatting"); }

namespace {

// A non-negative number in decimal: 0.d1d2d3... x 10^point. No leading or trailing zero
// digits; zero has no digits.
struct Decimal {
    // 1200 is held as "12" with point 4, and 0.00123 as "123" with point -2.
    std::string digits;
    int point = 0;
    bool IsZero() const { return digits.empty(); }
};

// Trailing zeros go without touching the point, while each leading zero removed lowers it by one:
// "0012300" with point 3 becomes "123" with point 1, both 1.23. An empty or all-zero string
// becomes the canonical zero, which IsZero depends on.
void Normalize(Decimal& d) {
    const auto last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        d = {};
        return;
    }
    d.digits.resize(last + 1);
    // A nonzero digit is known to exist here, so the search cannot fail.
    const auto first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first);
    d.point -= static_cast<int>(first);
}

// The shortest decimal digits that read back as the same double: rounding works on what
// the user would see, so 2.675 rounds to 2.68 and not down by its binary representation.
Decimal ShortestDecimal(double a) {
    // Needs a finite, non-negative value: a sign would end up among the digits, and infinity has
    // no exponent part to read.
    Decimal d;
    if (a == 0) return d;
    char buf[64];
    // Without a precision argument to_chars writes the shortest round-trip form, so 2.675 arrives
    // as "2.675e+00" and leaves as "2675" with point 1.
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    // Scientific form has one digit before its point and Decimal has none, hence the 1 added to
    // the exponent.
    d.point = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
    Normalize(d);
    return d;
}

// Keeps `keep` leading digits, rounding the rest half away from zero.
void KeepDigits(Decimal& d, long keep) {
    // A negative count means that the first dropped digit is an implied zero in front of the
    // stored ones, so the value rounds to zero: 0.004 to one decimal gives -1 here.
    if (keep < 0) {
        d = {};
        return;
    }
    // Nothing to round off, and the digits are not padded; the functions that write them supply
    // missing zeros.
    if (keep >= static_cast<long>(d.digits.size())) return;
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        // The carry runs left through nines. For 9.996 to two decimals, "999" turns into "000",
        // then a 1 goes in front and the point moves from 1 to 2, giving 10. With no digits kept
        // the loop is skipped and the same insertion turns 0.05 into 0.1 at one decimal.
        long i = keep - 1;
        for (; i >= 0; --i) {
            char& c = d.digits[static_cast<std::size_t>(i)];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    // Both cutting and carrying can leave trailing zeros, which the invariant of Decimal forbids.
    Normalize(d);
}

// The number of digits to keep depends on the magnitude: 2.675 has point 1, so two decimals keep
// three digits and the dropped 5 rounds them up to 268.
Decimal RoundToDecimals(double a, int decimals) {
    Decimal d = ShortestDecimal(a);
    KeepDigits(d, static_cast<long>(d.point) + decimals);
    return d;
}

Decimal RoundToSignificant(double a, int significant) {
    Decimal d = ShortestDecimal(a);
    KeepDigits(d, significant);
    return d;
}

// Empty for values below 1, so that each caller decides whether a "0" is shown. Zeros dropped by
// normalising come back here: "12" with point 4 gives "1200".
std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return {};
    std::string s = d.digits.substr(0, static_cast<std::size_t>(d.point));
    s.resize(static_cast<std::size_t>(d.point), '0');
    return s;
}

// Positions outside the stored digits read as zero on both sides: 0.05 is "5" with point -1, and
// three decimals give "050".
std::string FractionDigits(const Decimal& d, int n) {
    std::string s;
    s.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const long idx = static_cast<long>(d.point) + i;
        s += (idx >= 0 && idx < static_cast<long>(d.digits.size())) ? d.digits[static_cast<std::size_t>(idx)] : '0';
    }
    return s;
}

// Counts the digits still to come, so groups are aligned from the units: 1234567 gets a separator
// with six and with three digits left.
std::string Group(const std::string& intDigits, char sep) {
    std::string out;
    const std::size_t n = intDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += intDigits[i];
        const std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += sep;
    }
    return out;
}

// Null means the value is finite. Callers test this before any digit work and write the text
// without locale or picture.
const char* NonFinite(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    return nullptr;
}

// Fixed notation without sign.
std::string Fixed(const Decimal& d, int decimals, const NumberLocale& loc, bool grouping) {
    std::string i = IntegerDigits(d);
    if (i.empty()) i = "0";
    std::string out = grouping ? Group(i, loc.thousandSeparator) : i;
    if (decimals > 0) {
        out += loc.decimalSeparator;
        out += FractionDigits(d, decimals);
    }
    return out;
}

// "d.ddd" followed by "E", the exponent's sign (always or only when negative) and its digits.
std::string Scientific(const Decimal& d, int significant, bool trimZeros, int minExpDigits, bool plusSign,
                       const NumberLocale& loc) {
    // Expects digits already rounded to `significant`, so the resize only pads with zeros and
    // never cuts.
    std::string mant = d.IsZero() ? std::string("0") : d.digits;
    if (!trimZeros) mant.resize(static_cast<std::size_t>(significant), '0');
    std::string out(1, mant[0]);
    if (mant.size() > 1) {
        out += loc.decimalSeparator;
        out += mant.substr(1);
    }
    // One digit moves in front of the point, so the exponent is one below `point`. Zero is handled
    // apart because its point of 0 would give -1.
    const int exp = d.IsZero() ? 0 : d.point - 1;
    out += 'E';
    if (exp < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    std::string e = std::to_string(std::abs(exp));
    if (static_cast<int>(e.size()) < minExpDigits) e.insert(0, static_cast<std::size_t>(minExpDigits) - e.size(), '0');
    return out + e;
}

// Shortest of fixed and scientific notation with at most `significant` digits.
std::string General(double a, int significant, const NumberLocale& loc) {
    // Rounding comes before the choice of notation because it can add an integer digit: 999.9 with
    // three digits becomes 1000, has point 4 and is written "1E3".
    const Decimal d = RoundToSignificant(a, significant);
    if (d.IsZero()) return "0";
    // On the small side 0.00001 has point -4 and stays fixed, while 0.000001 has point -5 and
    // becomes "1E-6".
    if (d.point > significant || d.point < -4) return Scientific(d, significant, true, 1, false, loc);
    std::string out = IntegerDigits(d);
    if (out.empty()) out = "0";
    // Exactly as many decimals as the last nonzero digit needs, so no trailing zeros appear; 0.05
    // has one digit and point -1, which makes two.
    const int fracLen = static_cast<int>(d.digits.size()) - d.point;
    if (fracLen > 0) {
        out += loc.decimalSeparator;
        out += FractionDigits(d, fracLen);
    }
    return out;
}

// ---- picture formats ----

// Calls f(char, quoted) for every character of a section; quote marks themselves are skipped.
template <typename F>
void ForEachChar(std::string_view s, F&& f) {
    // Inside one kind of quote the other kind is ordinary text, and an unclosed quote runs to the
    // end. Analyze and Render both use this walk, so they agree on which characters are digit
    // places.
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                f(c, true);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            f(c, false);
        }
    }
}

// The result has at least one element, and its views point into `picture`; FormatPicture relies on
// both. A semicolon inside quotes does not split.
std::vector<std::string_view> SplitSections(std::string_view picture) {
    std::vector<std::string_view> out;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.push_back(picture.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(picture.substr(start));
    return out;
}

struct Layout {
    int intPlaces = 0;  // digit places before the point
    int minInt = 0;     // integer digits always written (from the first "0")
    int decPlaces = 0;  // digit places after the point
    int minDec = 0;     // decimals always written (up to the last "0")
    bool grouping = false;
};

// "#,##0.0#" gives four integer places with one always written, two decimal places with one always
// written, and grouping.
Layout Analyze(std::string_view section) {
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    ForEachChar(section, [&](char c, bool quoted) {
        if (quoted) return;
        if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint) l.grouping = true;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++l.decPlaces;
                // A "#" before a later "0" becomes mandatory too: "0.#0" always writes two
                // decimals.
                if (c == '0') l.minDec = l.decPlaces;
            } else {
                if (c == '0' && firstZero < 0) firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        }
    });
    l.minInt = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

std::string Render(std::string_view section, const Layout& l, const Decimal& d, bool minus, const NumberLocale& loc) {
    std::string intDigits = IntegerDigits(d);
    if (static_cast<int>(intDigits.size()) < l.minInt)
        intDigits.insert(0, static_cast<std::size_t>(l.minInt) - intDigits.size(), '0');
    // Cut to the mandatory decimals: 1.5 with "0.00#" starts as "500" and ends as "50".
    std::string frac = FractionDigits(d, l.decPlaces);
    while (static_cast<int>(frac.size()) > l.minDec && frac.back() == '0') frac.pop_back();

    const int len = static_cast<int>(intDigits.size());
    std::string out = minus ? "-" : "";
    // Digit at place p counted from the units (0) leftwards.
    auto emitDigit = [&](int p) {
        out += intDigits[static_cast<std::size_t>(len - 1 - p)];
        if (l.grouping && p > 0 && p % 3 == 0) out += loc.thousandSeparator;
    };
    int k = 0, j = 0;
    bool afterPoint = false;
    ForEachChar(section, [&](char c, bool quoted) {
        if (quoted) {
            out += c;
        } else if (c == '.') {
            if (afterPoint) return;  // only the first point counts
            afterPoint = true;
            // With ".00" the value 12.5 still gives "12.50", because the integer digits are
            // written when the point is reached.
            if (l.intPlaces == 0)  // no integer places: the digits still have to show
                for (int p = len - 1; p >= 0; --p) emitDigit(p);
            // The separator goes away together with the last decimal, so "0.###" shows 2 as "2".
            if (!frac.empty()) out += loc.decimalSeparator;
        } else if (c == ',') {
            // grouping marker, not written
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                // Places whose zeros were trimmed write nothing, but are still counted.
                if (j < static_cast<int>(frac.size())) out += frac[static_cast<std::size_t>(j)];
                ++j;
            } else {
                // Places are numbered from the units, so literals can stand between digits: 12345
                // with "00-00" writes "12" at the first place, then "3", the hyphen and "45". A
                // place beyond the number's length stays blank.
                const int place = l.intPlaces - 1 - k;
                if (k == 0) {
                    // The first place also takes every digit the picture has no room for.
                    for (int p = len - 1; p >= place; --p) emitDigit(p);
                } else if (place < len) {
                    emitDigit(place);
                }
                ++k;
            }
        } else {
            out += c;
        }
    });
    return out;
}

}  // namespace

namespace {
// A function-local static is built on first use, so the locale is ready even for code that runs
// during static initialisation. Setting it assigns to the same object, so references from
// DisplayLocale see the change.
NumberLocale& DisplayLocaleStore() {
    static NumberLocale locale;
    return locale;
}
}  // namespace

const NumberLocale& DisplayLocale() { return DisplayLocaleStore(); }
void SetDisplayLocale(const NumberLocale& locale) { DisplayLocaleStore() = locale; }

std::string FormatPicture(std::string_view picture, double value, const NumberLocale& locale) {
    // NaN and infinity bypass the picture completely, including its literal text.
    if (const char* nf = NonFinite(value)) return nf;
    if (picture.empty()) {
        const std::string g = General(std::fabs(value), 15, locale);
        return (value < 0 && g != "0") ? "-" + g : g;
    }
    const auto sections = SplitSections(picture);
    const std::string_view positive = sections[0];
    // An empty section counts as absent, so "0;;none" writes negative values with the first
    // section and a minus.
    const std::optional<std::string_view> negative =
        sections.size() > 1 && !sections[1].empty() ? std::optional(sections[1]) : std::nullopt;
    const std::optional<std::string_view> zero =
        sections.size() > 2 && !sections[2].empty() ? std::optional(sections[2]) : std::nullopt;

    const bool isNegative = value < 0;
    std::string_view section = isNegative && negative ? *negative : positive;
    Layout layout = Analyze(section);
    // The section is picked by the sign before rounding, because its own decimal places decide how
    // far to round. Only then is it known whether the zero section applies: -0.004 with
    // "0.00;(0.00);none" gives "none".
    Decimal d = RoundToDecimals(std::fabs(value), layout.decPlaces);
    if (d.IsZero() && zero) {
        section = *zero;
        layout = Analyze(section);
    }
    // Sections are views into one picture, so equal start pointers identify the positive section.
    // The other sections carry their own sign marks.
    const bool minus = isNegative && !d.IsZero() && section.data() == positive.data();
    return Render(section, layout, d, minus, locale);
}

// ---- printf-style ----

namespace {

// Limits explicit argument indexes as well as width and precision, and stops readNumber long
// before its total could overflow.
constexpr int kMaxWidth = 4096;

[[noreturn]] void ThrowInvalid(std::string_view pattern) {
    throw Error("Invalid format \"" + std::string(pattern) + "\" or argument that does not fit it");
}
[[noreturn]] void ThrowMissing(std::string_view pattern) {
    throw Error("Missing argument for format \"" + std::string(pattern) + "\"");
}

// The hexadecimal loop runs at least once, so zero gives "0" and not an empty text.
std::string UnsignedDigits(std::uint64_t v, bool hex) {
    if (!hex) return std::to_string(v);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), kHex[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return s;
}

// Negative values shown unsigned: 32-bit two's complement when they fit 32 bits.
std::uint64_t AsUnsigned(std::int64_t v) {
    // -1 becomes 4294967295, or FFFFFFFF in hexadecimal; a value below the 32-bit range keeps its
    // 64-bit pattern.
    if (v < 0 && v >= INT32_MIN) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    return static_cast<std::uint64_t>(v);
}

}  // namespace

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> argList,
                       const NumberLocale& locale) {
    // Pointers avoid copying the texts and allow access by index. The list's elements outlive this
    // call, so they stay valid throughout.
    const std::vector<const FormatArg*> args = [&] {
        std::vector<const FormatArg*> v;
        for (const FormatArg& a : argList) v.push_back(&a);
        return v;
    }();
    // One cursor serves values, "*" widths and "*" precisions, so a specifier consumes them in the
    // order width, precision, value. An explicit index moves it, and later specifiers continue
    // from there.
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg& {
        if (next >= args.size()) ThrowMissing(pattern);
        return *args[next++];
    };
    // A real argument is rejected here rather than truncated, while takeReal accepts both kinds.
    auto takeInt = [&]() -> std::int64_t {
        const FormatArg& a = take();
        if (const auto* i = std::get_if<std::int64_t>(&a)) return *i;
        ThrowInvalid(pattern);
    };
    auto takeReal = [&]() -> double {
        const FormatArg& a = take();
        if (const auto* d = std::get_if<double>(&a)) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&a)) return static_cast<double>(*i);
        ThrowInvalid(pattern);
    };

    std::string out;
    std::size_t i = 0;
    const std::size_t n = pattern.size();
    auto readNumber = [&]() -> std::optional<int> {
        if (i >= n || pattern[i] < '0' || pattern[i] > '9') return std::nullopt;
        long v = 0;
        while (i < n && pattern[i] >= '0' && pattern[i] <= '9') {
            v = v * 10 + (pattern[i] - '0');
            if (v > kMaxWidth) ThrowInvalid(pattern);
            ++i;
        }
        return static_cast<int>(v);
    };
    auto readStarOrNumber = [&]() -> std::optional<int> {
        if (i < n && pattern[i] == '*') {
            ++i;
            const std::int64_t v = takeInt();
            if (v > kMaxWidth) ThrowInvalid(pattern);
            // Any negative value collapses to -1, which for a precision equals "none given":
            // "%.*f" with -3 writes two decimals.
            return static_cast<int>(v < 0 ? -1 : v);
        }
        return readNumber();
    };

    while (i < n) {
        const char c = pattern[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i >= n) ThrowInvalid(pattern);
        if (pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Optional argument index "n:" (0-based).
        const std::size_t specStart = i;
        // Digits are an index only if a colon follows. Otherwise the position is restored, because
        // in "%08d" the same characters are a flag and a width. "%1:s %0:s" swaps two texts.
        if (auto idx = readNumber(); idx && i < n && pattern[i] == ':') {
            next = static_cast<std::size_t>(*idx);
            ++i;
        } else {
            i = specStart;
        }
        bool left = false, zeroPad = false;
        while (i < n && (pattern[i] == '-' || pattern[i] == '0')) {
            (pattern[i] == '-' ? left : zeroPad) = true;
            ++i;
        }
        int width = 0;
        if (auto w = readStarOrNumber()) {
            if (*w < 0) {  // a negative "*" width means left-justified, as usual
                left = true;
                width = 0;
            } else {
                width = *w;
            }
        }
        int precision = -1;  // none given
        if (i < n && pattern[i] == '.') {
            ++i;
            // A point with no number after it means precision 0, unlike no point at all.
            precision = readStarOrNumber().value_or(0);
        }
        if (i >= n) ThrowInvalid(pattern);
        char type = pattern[i++];
        if (type >= 'A' && type <= 'Z') type = static_cast<char>(type - 'A' + 'a');

        std::string body;
        // Cleared for text, NaN and infinity, which are padded with spaces even when the zero flag
        // is set.
        bool numeric = true;
        switch (type) {
            case 'd': {
                const std::int64_t v = takeInt();
                // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, since its
                // magnitude does not fit the signed type.
                const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                std::string digits = UnsignedDigits(mag, false);
                if (static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
                body = (v < 0 ? "-" : "") + digits;
                break;
            }
            case 'u':
            case 'x': {
                std::string digits = UnsignedDigits(AsUnsigned(takeInt()), type == 'x');
                if (static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
                body = digits;
                break;
            }
            case 'f':
            case 'n':
            case 'm':
            case 'e':
            case 'g': {
                const double v = takeReal();
                if (const char* nf = NonFinite(v)) {
                    body = nf;
                    numeric = false;
                    break;
                }
                const double a = std::fabs(v);
                // Records whether the rounded result is zero, so that -0.001 with "%.2f" gives
                // "0.00" without a minus.
                bool zero = false;
                if (type == 'e') {
                    // At least one significant digit is kept, so "%.0e" writes 12.3 as "1E+001".
                    const int sig = std::max(1, (precision < 0 ? 15 : precision));
                    const Decimal d = RoundToSignificant(a, sig);
                    zero = d.IsZero();
                    body = Scientific(d, sig, false, 3, true, locale);
                } else if (type == 'g') {
                    const int sig = std::max(1, (precision < 0 ? 15 : precision));
                    body = General(a, sig, locale);
                    zero = body == "0";
                } else {
                    const int dec = (precision < 0 ? 2 : precision);
                    const Decimal d = RoundToDecimals(a, dec);
                    zero = d.IsZero();
                    body = Fixed(d, dec, locale, type != 'f');
                }
                if (v < 0 && !zero) body.insert(body.begin(), '-');
                break;
            }
            case 's': {
                const FormatArg& a = take();
                const auto* s = std::get_if<std::string>(&a);
                if (!s) ThrowInvalid(pattern);
                body = precision >= 0 ? Utf8Left(*s, static_cast<std::size_t>(precision)) : *s;
                numeric = false;
                break;
            }
            default: ThrowInvalid(pattern);
        }
        // Padding is measured in characters, since a UTF-8 text can have more bytes than
        // characters.
        const auto shown = static_cast<int>(Utf8Length(body));
        if (shown < width) {
            // Left alignment wins over zero padding. Zeros go in behind the minus, so "%06d"
            // writes -42 as "-00042"; a numeric body has at least one character, which makes
            // looking at its front valid.
            const auto pad = static_cast<std::size_t>(width - shown);
            if (left)
                body.append(pad, ' ');
            else if (zeroPad && numeric)
                body.insert(body.front() == '-' ? 1 : 0, pad, '0');
            else
                body.insert(0, pad, ' ');
        }
        out += body;
    }
    return out;
}

}  // namespace vmx::base
