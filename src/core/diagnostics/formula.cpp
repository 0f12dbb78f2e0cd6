/*
 * Evaluates defect formulas with a muParser instance cut down to a small arithmetic language. The
 * text passes from SubstitutePlaceholders, which upper-cases it and writes the numbers in, through
 * the character check in Run to the parser, which calls back into the operators and functions
 * defined first. A callback whose value stops being finite throws NotFinite; Run turns that or a
 * parser error into a reason text, and Evaluate turns a reason into vmx::Error. An evaluator
 * reuses its parser between calls, so two threads must not share one instance.
 */
#include "diagnostics/formula.h"

#include <muParser.h>

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "app/texts.h"
#include "base/error.h"
#include "base/number_format.h"
#include "base/oem_text.h"

namespace vmx::diagnostics {
namespace {

// Raised inside the callbacks when a value stops being a finite number; the classic evaluator
// failed there (division by zero, invalid operation), so the formula fails too.
struct NotFinite {};

double Checked(double v) {
    if (!std::isfinite(v)) throw NotFinite{};
    return v;
}

double Add(double a, double b) { return Checked(a + b); }
double Sub(double a, double b) { return Checked(a - b); }
double Mul(double a, double b) { return Checked(a * b); }
double Div(double a, double b) {
    if (b == 0) throw NotFinite{};
    return Checked(a / b);
}
// A negative base with a fractional exponent gives NaN and 0 with a negative exponent gives
// infinity; both end as NotFinite.
double Pow(double a, double b) { return Checked(std::pow(a, b)); }
// A change of sign cannot make a finite number non-finite, so neither sign operator needs Checked.
double Neg(double a) { return -a; }
double Plus(double a) { return a; }

// Works on half of x when the fraction is exactly one half: 2.5 gives round(1.25) = 1 and so 2,
// 3.5 gives round(1.75) = 2 and so 4, and -2.5 gives -2.
double RoundHalfEven(double x) {
    const double r = std::round(x);  // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

// The wrapped function is a template argument, so each instance is a plain function that DefineFun
// can take. The argument and the result are both checked.
template <double (*F)(double)>
double Guarded(double a) {
    return Checked(F(Checked(a)));
}

double Arctan(double a) { return std::atan(a); }
double Cos(double a) { return std::cos(a); }
double Sin(double a) { return std::sin(a); }
double Tan(double a) { return std::tan(a); }
double Abs(double a) { return std::fabs(a); }
double Exp(double a) { return std::exp(a); }
// NAN marks an argument outside the domain; Guarded turns it into NotFinite. Zero is refused
// together with the negative numbers, as its logarithm is not finite.
double Ln(double a) { return a > 0 ? std::log(a) : NAN; }
double Log(double a) { return a > 0 ? std::log10(a) : NAN; }
double Sqrt(double a) { return a >= 0 ? std::sqrt(a) : NAN; }
double Sqr(double a) { return a * a; }
double Trunc(double a) { return std::trunc(a); }
double Frac(double a) { return a - std::trunc(a); }
double Round(double a) { return RoundHalfEven(a); }
double Arcsin(double a) { return std::asin(a); }
double Arccos(double a) { return std::acos(a); }
double Sign(double a) { return a > 0 ? 1.0 : a < 0 ? -1.0 : 0.0; }
double Not(double a) { return a == 0 ? 1.0 : 0.0; }

// The -1 for other characters includes the terminating zero, which is what stops the loop in
// HexLiteral at the end of the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "$" followed by hexadecimal digits.
int HexLiteral(const char* s, int* pos, double* value) {
    // Returning 0 tells the parser that no hexadecimal number starts here, and the position stays
    // put. s[1] is read only after a "$", so it is at worst the terminator.
    if (s[0] != '$' || HexDigit(s[1]) < 0) return 0;
    double v = 0;
    int i = 1;
    // "$1F" runs 1, then 1 * 16 + 15 = 31, and leaves i at 3, the characters consumed including
    // the "$". Summing in a double avoids integer overflow, though digits beyond 53 bits lose
    // precision.
    for (; HexDigit(s[i]) >= 0; ++i) v = v * 16 + HexDigit(s[i]);
    *value = Checked(v);
    *pos += i;
    return 1;
}

// The language has no commas, conditions, comparisons, strings or assignments, so any character
// that could reach such a part of the underlying parser is refused before it sees the text.
bool AllowedCharacter(char c) {
    // std::isalnum is undefined for negative char values, hence the cast. The bound of 0x80 keeps
    // out bytes that some locale would count as letters.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) return true;
    switch (c) {
        case '.': case '$': case '+': case '-': case '*': case '/': case '^': case '(': case ')':
        case ' ': case '\t': case '\r': case '\n':
            return true;
        default:
            return false;
    }
}

// Changes only ASCII letters, so the bytes of a UTF-8 character pass through intact and can still
// be quoted whole in an error message.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

struct FormulaEvaluator::Impl {
    mu::Parser parser;

    Impl() {
        // Start from nothing and add exactly the language.
        parser.ClearFun();
        parser.ClearConst();
        parser.ClearInfixOprt();
        parser.ClearPostfixOprt();
        parser.ClearOprt();
        parser.ClearVar();
        // Must come before the DefineOprt calls: while the built-in operators are enabled, the
        // parser rejects a definition that reuses one of their names. The replacements are what
        // bring the finite checks into the arithmetic.
        parser.EnableBuiltInOprt(false);
        parser.DefineOprt("+", Add, mu::prADD_SUB);
        parser.DefineOprt("-", Sub, mu::prADD_SUB);
        parser.DefineOprt("*", Mul, mu::prMUL_DIV);
        parser.DefineOprt("/", Div, mu::prMUL_DIV);
        // Right associativity makes 2^3^2 equal 2^9 = 512 and not 8^2 = 64.
        parser.DefineOprt("^", Pow, mu::prPOW, mu::oaRIGHT);
        parser.DefineInfixOprt("-", Neg);
        parser.DefineInfixOprt("+", Plus);
        // Names are case-sensitive in the parser and defined in upper case only. The Evaluate
        // overload with values upper-cases the formula on the way; the overload without them does
        // not, so its caller must.
        parser.DefineConst("PI", std::numbers::pi);
        parser.DefineConst("E", std::numbers::e);
        parser.DefineFun("ARCTAN", Guarded<Arctan>);
        parser.DefineFun("COS", Guarded<Cos>);
        parser.DefineFun("SIN", Guarded<Sin>);
        parser.DefineFun("TAN", Guarded<Tan>);
        parser.DefineFun("ABS", Guarded<Abs>);
        parser.DefineFun("EXP", Guarded<Exp>);
        parser.DefineFun("LN", Guarded<Ln>);
        parser.DefineFun("LOG", Guarded<Log>);
        parser.DefineFun("SQRT", Guarded<Sqrt>);
        parser.DefineFun("SQR", Guarded<Sqr>);
        // INT shares Trunc with TRUNC and cuts toward zero: INT(-2.7) is -2, not -3, and
        // FRAC(-2.7) is about -0.7.
        parser.DefineFun("INT", Guarded<Trunc>);
        parser.DefineFun("FRAC", Guarded<Frac>);
        parser.DefineFun("TRUNC", Guarded<Trunc>);
        parser.DefineFun("ROUND", Guarded<Round>);
        parser.DefineFun("ARCSIN", Guarded<Arcsin>);
        parser.DefineFun("ARCCOS", Guarded<Arccos>);
        parser.DefineFun("SIGN", Guarded<Sign>);
        parser.DefineFun("NOT", Guarded<Not>);
        // Lets the parser try HexLiteral where a value may stand, next to its own reader of
        // decimal numbers.
        parser.AddValIdent(HexLiteral);
    }

    // The value, or the reason why there is none.
    double Run(std::string_view text, std::string& reason) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '[') {
                // A bracketed name left after the substitution is a placeholder the language lacks.
                const std::size_t close = text.find(']', i);
                // "[FOO]+1" is reported with the name "[FOO]". A "[" that is never closed falls
                // through to the character check, which refuses the bracket itself.
                if (close != std::string_view::npos) {
                    reason = app::TrF("strFormulaUnknownPlaceholder", {std::string(text.substr(i, close - i + 1))});
                    return 0;
                }
            }
            if (!AllowedCharacter(text[i])) {
                // The whole character, not the first byte of its UTF-8 form.
                std::size_t end = i + 1;
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
                reason = app::TrF("strFormulaBadCharacter", {std::string(text.substr(i, end - i))});
                return 0;
            }
        }
        // An empty text passes the loop above untouched, so it is caught here and gets its own
        // message instead of the one for an incomplete formula.
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            reason = app::Tr("strFormulaEmpty");
            return 0;
        }
        try {
            parser.SetExpr(std::string(text));
            const double v = parser.Eval();
            // A formula made of a single literal or constant runs through no checked callback, so
            // the final value is tested as well.
            if (!std::isfinite(v)) throw NotFinite{};
            return v;
        } catch (const NotFinite&) {
            reason = app::Tr("strFormulaNotFinite");
        } catch (const mu::ParserError& e) {
            switch (e.GetCode()) {
                case mu::ecUNEXPECTED_EOF:
                case mu::ecMISSING_PARENS:
                    reason = app::Tr("strFormulaIncomplete");
                    break;
                case mu::ecTOO_MANY_PARAMS:
                case mu::ecTOO_FEW_PARAMS:
                    reason = app::TrF("strFormulaArguments", {e.GetToken()});
                    break;
                default:
                    reason = e.GetToken().empty() ? app::Tr("strFormulaSyntax")
                                                  : app::TrF("strFormulaUnexpected", {base::Trim(e.GetToken())});
                    break;
            }
        }
        // The parser keeps the failed text; drop it so a later call starts clean.
        parser.SetExpr("0");
        // This 0 is only a filler. A valid formula may also be worth 0, so callers must go by the
        // reason and not by the value.
        return 0;
    }
};

FormulaEvaluator::FormulaEvaluator() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
FormulaEvaluator::~FormulaEvaluator() = default;

double FormulaEvaluator::Evaluate(std::string_view expression) {
    std::string reason;
    const double v = impl_->Run(expression, reason);
    if (!reason.empty()) throw Error(app::TrF("strFormulaError", {expression, reason}));
    return v;
}

double FormulaEvaluator::Evaluate(std::string_view formula, const FormulaValues& values) {
    std::string reason;
    const double v = impl_->Run(SubstitutePlaceholders(formula, values), reason);
    // The user knows the formula as written, not the text with the numbers in it.
    if (!reason.empty()) throw Error(app::TrF("strFormulaError", {formula, reason}));
    return v;
}

std::string SubstitutePlaceholders(std::string_view formula, const FormulaValues& values) {
    struct Placeholder {
        std::string_view name;
        double value;
    };
    // The names are in upper case to match the upper-cased formula, and they include the closing
    // bracket, so a longer name such as "[FINX]" is not taken for "[FIN]".
    const std::array<Placeholder, 6> placeholders = {{{"[FVR]", values.fvr},
                                                      {"[FOUT]", values.fout},
                                                      {"[FIN]", values.fin},
                                                      {"[FBALL]", values.fball},
                                                      {"[FSEP]", values.fsep},
                                                      {"[Z]", values.z}}};
    const std::string upper = Upper(formula);
    std::string out;
    out.reserve(upper.size() + 32);
    for (std::size_t i = 0; i < upper.size();) {
        bool replaced = false;
        if (upper[i] == '[') {
            for (const auto& p : placeholders) {
                // compare stops at the end of the string, so a bracket close to the end simply
                // fails to match.
                if (upper.compare(i, p.name.size(), p.name) == 0) {
                    const std::string number = base::FormatPicture("", p.value);
                    // A negative value stays one operand whatever surrounds it.
                    out += p.value < 0 ? "(" + number + ")" : number;
                    i += p.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An unknown "[" is copied like any other character and left for Run to report. Inserted
        // numbers are not scanned again, since i moves over the source text only.
        if (!replaced) out += upper[i++];
    }
    return out;
}

double EvaluateFormula(std::string_view formula, const FormulaValues& values) {
    // Building the parser with its definitions is done once per thread, and no lock is needed
    // because threads do not share it.
    thread_local FormulaEvaluator evaluator;
    return evaluator.Evaluate(formula, values);
}

}  // namespace vmx::diagnostics
