/*
 * Pins down the formula language by evaluating text and comparing numbers or failure messages. The
 * first test drives one evaluator object through a table; the others use EvaluateFormula, which
 * also takes the values for bracketed placeholders. Messages come from a shared text table, so the
 * current language decides their wording.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/texts.h"
#include "base/error.h"
#include "diagnostics/formula.h"

namespace vmx::diagnostics {
namespace {

struct Case {
    const char* text;
    double value;
};

// Several rows fix choices that other languages make differently: power groups to the right (2^3^2
// is 2^9) and binds tighter than a leading minus, E after $ is a hex digit ($1E3 is 483, not
// 1000), INT cuts toward zero, and ROUND takes halves to the even neighbour.
TEST(Formula, LanguageAndClassicMeanings) {
    const Case cases[] = {
        {"1+2*3", 7},        {"(1+2)*3", 9},        {"2^3^2", 512},       {"-2^2", -4},
        {"2*-3", -6},        {"7/2", 3.5},          {"$FF", 255},         {"$ff+1", 256},
        {"$1E3", 483},       {"1.5E-3*2", 0.003},   {".5+1.", 1.5},       {"PI", M_PI},
        {"E", M_E},          {"2*E", 2 * M_E},      {"LOG(1000)", 3},     {"LN(E)", 1},
        {"SQR(3)", 9},       {"SQRT(16)", 4},       {"ABS(-2.5)", 2.5},   {"EXP(0)", 1},
        {"INT(-2.7)", -2},   {"TRUNC(2.7)", 2},     {"FRAC(-2.75)", -0.75},
        {"ROUND(2.5)", 2},   {"ROUND(3.5)", 4},     {"ROUND(-2.5)", -2},  {"ROUND(2.6)", 3},
        {"SIGN(-3)", -1},    {"SIGN(0)", 0},        {"NOT(0)", 1},        {"NOT(5)", 0},
        {"ARCTAN(1)*4", M_PI}, {"ARCSIN(1)*2", M_PI}, {"ARCCOS(1)", 0},   {"COS(0)+SIN(0)+TAN(0)", 1},
        {" 2 * ( 3 + 4 ) ", 14},
    };
    FormulaEvaluator ev;
    for (const auto& c : cases) {
        EXPECT_NEAR(ev.Evaluate(c.text), c.value, 1e-12) << c.text;
    }
}

TEST(Formula, PlaceholdersInAnyCase) {
    FormulaValues v;
    v.fvr = 25;  // 1500 rpm, line 5 coefficient 1
    v.fout = 89.5;
    v.fin = 135.4;
    v.fball = 58.85;
    v.fsep = 9.955;
    v.z = 9;
    EXPECT_DOUBLE_EQ(EvaluateFormula("2*[fvr]", v), 50);
    EXPECT_DOUBLE_EQ(EvaluateFormula("[FOUT]+[Fin]+[fBall]+[FSEP]", v), 89.5 + 135.4 + 58.85 + 9.955);
    EXPECT_DOUBLE_EQ(EvaluateFormula("[z]*[Fsep]", v), 9 * 9.955);
    EXPECT_DOUBLE_EQ(EvaluateFormula("sqr([fvr])", v), 625);  // the formula is upper-cased
    EXPECT_EQ(SubstitutePlaceholders("2*[fvr]-[Z]", v), "2*25-9");
    // A negative value stays one operand.
    v.fvr = -3;
    // Pasted in bare, the text would read -3^2, which this language evaluates to -9.
    EXPECT_DOUBLE_EQ(EvaluateFormula("[Fvr]^2", v), 9);
}

// SIGN(LN(0)) must fail although the sign of minus infinity would be a plain -1, so a bad
// intermediate result may not be hidden by the outer function.
TEST(Formula, FailuresCarryTheFormulaAndAReason) {
    const char* bad[] = {
        "1/0",        "0/0",     "SQRT(-1)", "LN(0)",    "LOG(-1)",  "ARCSIN(2)", "SIGN(LN(0))",
        "[Fx]*2",     "2+",      "(1",       "1)",       "",         "  ",        "1,2",
        "1?2:3",      "1<2",     "A=1",      "RND(1)",   "SUM(1)",   "SQR(1,2)",  "\"x\"",
        "2**3",       "$",       "$G",       "_PI",      "10^400",   "2 3",       "Дефект",
    };
    FormulaValues v;
    for (const char* f : bad) {
        try {
            EvaluateFormula(f, v);
            ADD_FAILURE() << "accepted: " << f;
        } catch (const Error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Error in formula"), std::string::npos) << text;
            // The message quotes the formula as passed in, lower case included, as [Fx]*2 shows.
            EXPECT_NE(text.find(f), std::string::npos) << text;
        }
    }
    // The evaluator stays usable after a failure.
    EXPECT_DOUBLE_EQ(EvaluateFormula("1+1", v), 2);
}

TEST(Formula, LongFormulasEvaluate) {
    // 255 characters, the most a stored formula holds, full of placeholders.
    std::string f = "[fvr]";
    while (f.size() + 6 <= 255) f += "+[fvr]";
    FormulaValues v;
    v.fvr = 1.0 / 3.0;
    // The loop stops at 251 characters, since six more would pass 255: (251 + 1) / 6 = 42 terms,
    // which sum to 14.
    const double terms = static_cast<double>((f.size() + 1) / 6);
    EXPECT_NEAR(EvaluateFormula(f, v), terms / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(EvaluateFormula(std::string(120, '(') + "1" + std::string(120, ')'), v), 1);
}

TEST(Formula, RussianReasons) {
    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    try {
        EvaluateFormula("1/0", {});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Ошибка в формуле"), std::string::npos);
    }
    // The table is one shared instance, and the other tests look for English text.
    app::TextTable::Instance().SetLanguage(app::Language::English);
}

}  // namespace
}  // namespace vmx::diagnostics
