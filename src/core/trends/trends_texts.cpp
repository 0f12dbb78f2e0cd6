/*
 * Holds the module's messages as rows of key, English text and Russian text, and hands them to the
 * shared table when RegisterTexts is called.
 */
#include "trends/trends_texts.h"

namespace vmx::trends {
namespace {
// OrderForStack looks up two of these keys by their literal spelling, so a renamed key must change
// there too. A row with %s needs it in both languages.
constexpr app::TextEntry kTable[] = {
    {"strTrendNotSorted", "The chosen nodes aren`t sorted by date and time!",
     "Выбранные узлы не отсортированы по дате и времени!"},
    {"strTrendSortQuestion", "Do you want to sort it for trend?", "Отсортировать их для тренда?"},
    {"strTrendNoSpectra", "No FFT spectra to stack: choose measurements that are FFT spectra and not templates.",
     "Нет спектров БПФ для наложения: выберите измерения — спектры БПФ, не шаблоны."},
    {"strResourceNoRun", "Data about run is absent", "Данные о пробеге отсутствуют"},
    {"strResourceDecreasing", "forecast unavailatble (decreasing dBm level)",
     "прогноз невозможен (уровень dBm снижается)"},
    {"strResourceUnit", "thous. km", "тыс. км"},
    {"strTrendBadBand", "The band \"%s\" is not F1:F2 in whole Hz with F1 <= F2.",
     "Полоса \"%s\" не задана как F1:F2 в целых Гц с F1 <= F2."},
    {"strTrendNoCharts", "This build draws no charts (it has no chart layer).",
     "Эта сборка не рисует графики (в ней нет слоя графиков)."},
    {"strResourceNotPoint", "%s is not a measuring point.", "%s не является точкой измерения."},
};
}  // namespace
// The span only refers to kTable, whose static storage keeps it valid for the whole run.
const std::span<const app::TextEntry> kTrendsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kTrendsTexts);
}
}  // namespace vmx::trends
