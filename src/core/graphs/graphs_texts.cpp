/*
 * Holds the messages, captions and hints of the graph code in English and Russian, each under a
 * string key. The table itself is private to this file; other code reaches it through the span or,
 * once RegisterTexts has run, by key in the shared table. ExportPrn asks for its failure message
 * by key, so registration has to come before the first export.
 */
#include "graphs/graphs_texts.h"

namespace vmx::graphs {
namespace {
// Each row is key, English, Russian. Arguments are given by position, as ExportPrn gives the file
// and then the reason for strPrnUnwritable, so both languages must keep the same placeholders in
// the same order.
constexpr app::TextEntry kTable[] = {
    {"strMaskNotSaved", "Current mask is not saved and will be lost, continue?",
     "Текущая маска не сохранена и будет потеряна, продолжить?"},
    {"strMaskExists", "Mask already exists, rewrite?", "Маска уже существует, перезаписать?"},
    {"strMaskSaveOnClose", "Current mask not saved, save?", "Текущая маска не сохранена, сохранить?"},
    {"strMaskUnlink", "Unlink mask from the current point", "Отвязать маску от текущей точки"},
    {"strTachoZero", "Active value of tachometer in point = 0", "Активное значение тахометра в точке = 0"},
    {"strTachoSetValue", "Set acceptable value of tachometer", "Установите допустимое значение тахометра"},
    {"strTachoButton", "Freq. %3f rpm", "Част. %3f об/мин"},
    {"strOrdersHintHz", "Set X-Axis units -  Hz", "Единицы оси X -  Гц"},
    {"strOrdersHintOrders", "Set X-Axis units -  \"by order\"", "Единицы оси X -  \"в порядках\""},
    {"strRangeFrom", "from", "от"},
    {"strRangeTo", "to", "до"},
    {"strHz", "Hz", "Гц"},
    {"strRpm", "rpm", "об/мин"},
    {"strPrnUnwritable", "The file %s cannot be written: %s", "Файл %s не может быть записан: %s"},
    {"strPrnNoCurve", "Measurement %d is not a spectrum, signal or response with values",
     "Измерение %d не является спектром, сигналом или характеристикой со значениями"},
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
// The extern declaration in the header gives this const external linkage. The array has static
// storage, so the span stays valid for the whole run.
const std::span<const app::TextEntry> kGraphsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kGraphsTexts);
}
}  // namespace vmx::graphs
