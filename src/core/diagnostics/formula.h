#pragma once
// The formula language of defect types: arithmetic over numbers and the bearing placeholders
// "[Fvr]", "[Fout]", "[Fin]", "[Fball]", "[Fsep]" and "[z]" (any letter case). A formula can only
// compute: there are no variables, assignments, strings or calls outside the listed functions.
#include <memory>
#include <string>
#include <string_view>

namespace vmx::diagnostics {

// What the placeholders stand for, in Hz (z: the number of rolling elements).
struct FormulaValues {
    double fvr = 0;    // rotation frequency
    double fout = 0;   // outer ring
    double fin = 0;    // inner ring
    double fball = 0;  // rolling element
    double fsep = 0;   // cage (separator)
    double z = 0;
};

// The formula upper-cased with every known placeholder replaced by its value written in the
// program's decimal format. Unknown bracketed names stay and fail in the evaluator.
std::string SubstitutePlaceholders(std::string_view formula, const FormulaValues& values);

// Evaluates an expression: decimal numbers, "$" hexadecimal numbers, the constants E and PI,
// + - * / ^ (power binds tightest, right to left), parentheses and the functions ARCTAN, COS,
// SIN, TAN, ABS, EXP, LN, LOG (base 10), SQRT, SQR (square), INT and TRUNC (toward zero), FRAC,
// ROUND (halves to even), ARCSIN, ARCCOS, SIGN and NOT (1 for 0, else 0). Names are upper case.
// A syntax error, and a result that is not a finite number (division by zero, a function
// outside its domain), throw vmx::Error with the reason.
class FormulaEvaluator {
public:
    FormulaEvaluator();
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator&) = delete;
    FormulaEvaluator& operator=(const FormulaEvaluator&) = delete;

    double Evaluate(std::string_view expression);
    // SubstitutePlaceholders, then Evaluate.
    double Evaluate(std::string_view formula, const FormulaValues& values);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One evaluator per thread, for callers that do not keep their own.
double EvaluateFormula(std::string_view formula, const FormulaValues& values);

}  // namespace vmx::diagnostics
