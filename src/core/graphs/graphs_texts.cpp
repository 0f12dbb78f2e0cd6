#include "graphs/graphs_texts.h"

namespace vmx::graphs {
namespace {
constexpr app::TextEntry kTable[] = {
    {"strMaskNotSaved", "Current mask is not saved and will be lost, continue?",
     "Текущая маска не сохранена и будет потеряна, продолжить?"},
    {"strOrdersNeedTacho", "Active value of tachometer in point = 0\nSet acceptable value of tachometer",
     "Активное значение тахометра в точке = 0\nУстановите допустимое значение тахометра"},
    {"strPictureNotWritten", "Cannot write the picture file \"%s\": %s", "Не удаётся записать файл рисунка \"%s\": %s"},
    {"strPictureNotEncoded", "the picture could not be encoded", "не удалось сформировать рисунок"},
    {"strPictureFormatUnknown", "Unknown picture format of \"%s\": use .png, .jpg, .bmp, .pdf or .svg",
     "Неизвестный формат рисунка \"%s\": используйте .png, .jpg, .bmp, .pdf или .svg"},
    {"strChartNothingToDraw", "The measurement with ID %d has no chart to draw (a template, no points or a kind without a chart).",
     "У измерения с ID %d нет графика (шаблон, нет точек или вид измерения без графика)."},
    {"strChartModeFftOnly", "The unit mode can be chosen for FFT spectra only.",
     "Режим единиц можно выбрать только для спектров БПФ."},
    {"strChartOrdersFftOnly", "X in orders is shown for FFT spectra only.",
     "Ось X в порядках показывается только для спектров БПФ."},
};
}  // namespace
const std::span<const app::TextEntry> kGraphsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kGraphsTexts);
}
}  // namespace vmx::graphs
