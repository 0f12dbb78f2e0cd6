/*
 * Holds the module's messages as keys with an English and a Russian wording, and adds them to the
 * shared text table on request. Code such as the formula evaluator asks for a text by its key
 * through app::Tr and app::TrF, so a key changed here must be changed at its callers too.
 */
#include "diagnostics/diagnostics_texts.h"

namespace vmx::diagnostics {
namespace {
// The arguments of a %s or %d go in by position, so both wordings of an entry need the same marks
// in the same order: strFormulaError takes the formula first and the reason second.
constexpr app::TextEntry kTable[] = {
    {"strBearingGeometryImpossible",
     "The bearing geometry is not possible: the number of rolling elements and both diameters must be above 0.",
     "Геометрия подшипника невозможна: число тел качения и оба диаметра должны быть больше 0."},
    {"strFormulaError", "Error in formula \"%s\": %s", "Ошибка в формуле \"%s\": %s"},
    {"strFormulaBadCharacter", "unexpected character \"%s\"", "недопустимый символ \"%s\""},
    {"strFormulaUnknownPlaceholder", "unknown placeholder %s", "неизвестная подстановка %s"},
    {"strFormulaEmpty", "the formula is empty", "формула пуста"},
    {"strFormulaNotFinite", "the value is not a finite number (division by zero or a function outside its domain)",
     "значение не является конечным числом (деление на ноль или функция вне области определения)"},
    {"strFormulaIncomplete", "the formula ends too early or a parenthesis is missing",
     "формула не закончена или не хватает скобки"},
    {"strFormulaArguments", "wrong number of arguments of %s", "неверное число аргументов функции %s"},
    {"strFormulaSyntax", "syntax error", "синтаксическая ошибка"},
    {"strFormulaUnexpected", "unexpected \"%s\"", "неожиданный элемент \"%s\""},
    {"strMasksCalculating", "Masks calculating", "Расчёт масок"},
    {"strMaskLinear", "Linear", "Линейная"},
    {"strDiagMeasurementMissing", "Measurement %d not found.", "Измерение %d не найдено."},
    {"strDiagNotSpectrum", "Measurement %d is not a spectrum.", "Измерение %d не является спектром."},
};
}  // namespace
// A view of the static table above, valid as long as the program runs.
const std::span<const app::TextEntry> kDiagnosticsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kDiagnosticsTexts);
}
}  // namespace vmx::diagnostics
