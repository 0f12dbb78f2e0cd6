#include "graphs/graphs_texts.h"

namespace vmx::graphs {
namespace {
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
    {"strPrnUnwritable", "The file %s cannot be written", "Файл %s не может быть записан"},
    {"strPrnNoCurve", "Measurement %d is not a spectrum, signal or response with values",
     "Измерение %d не является спектром, сигналом или характеристикой со значениями"},
};
}  // namespace
const std::span<const app::TextEntry> kGraphsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kGraphsTexts);
}
}  // namespace vmx::graphs
