/*
 * Holds the English and Russian texts of the printed reports and looks them up by key. kTable is
 * the single source: kReportTexts exposes it as a span, and Text builds one lookup map per
 * language from it. A lookup asks the shared text table first, then these maps, and at last gives
 * the key itself back, so a missing text shows as its key. TextF adds argument formatting on top
 * of Text.
 */
#include "reports/report_texts.h"

#include <array>
#include <unordered_map>

namespace vmx::reports {
namespace {

// Each entry is key, English, Russian. Where a text has placeholders, both languages carry the
// same ones in the same order, because TextF passes one argument list whatever the language is.
// Keys should be unique: of two equal ones the maps keep the first.
constexpr app::TextEntry kTable[] = {
    // Common parts.
    {"rptParameters", "Parameters - ", "Параметры - "},
    {"rptParameter", "Parameter", "Параметр"},
    {"rptValue", "Value", "Значение"},
    {"rptAttributes", "Attributes", "Атрибуты"},
    {"rptAttrName", "Attribute", "Атрибут"},
    {"rptPage", "Page %d of %d", "Страница %d из %d"},
    {"rptSkipKind", "not a record this report prints", "запись не этого отчёта"},
    {"rptSkipTemplate", "a template", "шаблон"},
    {"rptSkipLevel", "not a measurement", "не измерение"},
    {"rptSkipNoChart", "a record without a chart", "запись без графика"},
    // Balancing.
    {"rptBalancing", "Balancing", "Балансировка"},
    {"rptBalPlane", "Plane", "Плоскость"},
    {"rptBalPoint", "Point", "Точка"},
    {"rptBalInitialWeight", "Initial Wght Info", "Пробный груз"},
    {"rptBalWeight", "Wght", "Груз"},
    {"rptBalDeg", "Deg", "Град"},
    {"rptBalAmp", "Amp.", "Амп."},
    {"rptBalResidue", "Theoretical residue imbalance", "Теоретический остаточный дисбаланс"},
    {"rptBalCompens", "Compens. Value", "Компенс. значение"},
    {"rptBalCorrection", "Correction Wghts Info", "Корректирующие грузы"},
    {"rptBalInfluence", "Influence Coefficients", "Коэффициенты влияния"},
    {"rptBalRun0", "0_Run", "Пуск_0"},
    {"rptBalTrialRun", "Trial_Run", "Пробный_пуск"},
    {"rptBalRunFinal", "Run_Final Value", "Итоговый_пуск"},
    {"StrStep", "Step", "Шаг"},
    {"StrPoint", "Point", "Точка"},
    {"StrPlane", "Plane", "Плоскость"},
    {"StrStage1", "Initial reading (Run_0)", "Начальный замер (Пуск_0)"},
    {"StrStage2", "Placing Initial Weights", "Установка пробных грузов"},
    {"StrStage3", "Taking trial readings (Run_NN)", "Пробные замеры (Пуск_NN)"},
    {"StrStage4", "Calculated Correction Weights", "Расчётные корректирующие грузы"},
    {"StrStage5", "Theoretical residue imbalance", "Теоретический остаточный дисбаланс"},
    {"StrStage6", "Taking trim readings (Run_Final)", "Контрольные замеры (Итоговый_пуск)"},
    {"rptBalFreq", "F, Hz", "F, Гц"},
    {"rptDeg0", "0 \xC2\xB0", "0 \xC2\xB0"},
    {"rptDeg90", "90 \xC2\xB0", "90 \xC2\xB0"},
    {"rptDeg180", "180 \xC2\xB0", "180 \xC2\xB0"},
    {"rptDeg270", "270 \xC2\xB0", "270 \xC2\xB0"},
    // Alignment.
    {"rptAlignment", "Alignment report", "Отчёт о центровке"},
    {"rptAlDevice", "Kalvex Laser Alignment system", "Лазерная система центровки Kalvex"},
    {"rptAlNo", "No.", "№"},
    {"rptAlSUnit", "S Unit:", "Блок S:"},
    {"rptAlMUnit", "M Unit:", "Блок M:"},
    {"rptAlDate", "Date:", "Дата:"},
    {"rptAlProgram", "Program:", "Программа:"},
    {"rptAlUnit", "Unit:", "Единицы:"},
    {"rptAlHorizontal3h", "Horizontal 3h", "Горизонталь 3ч"},
    {"rptAlVertical12h", "Vertical 12h", "Вертикаль 12ч"},
    {"rptAlPositionAdjustment", "Position adjustment", "Коррекция положения"},
    {"rptAlFoot1", "Foot 1", "Опора 1"},
    {"rptAlFoot2", "Foot 2", "Опора 2"},
    {"rptAlSM", "S-M", "S-M"},
    {"rptAlSCoupling", "S to coupling centre", "S до центра муфты"},
    {"rptAlSFront", "S to front feet", "S до передних опор"},
    {"rptAlSRear", "S to rear feet", "S до задних опор"},
    {"rptAlSCentre", "S to centre", "S до центра"},
    {"rptAlSFlange", "S to flange", "S до фланца"},
    {"rptAlSDiameter", "S diameter", "Диаметр S"},
    {"rptAlF1F2", "F1-F2", "F1-F2"},
    {"rptAlM1M2", "M1-M2 position", "Положение M1-M2"},
    {"rptAlBolts", "Bolts: %d", "Болтов: %d"},
    {"rptAlNum", "Num", "Номер"},
    {"rptAlFixedRef", "Fixed Ref", "Опорная"},
    {"rptAlDist", "Dist", "Расст."},
    {"rptAlYData", "Y data", "Данные Y"},
    {"rptAlXData", "X data", "Данные X"},
    {"rptAlTolerance", "Tolerance", "Допуск"},
    {"rptAlZero", "Zero", "Ноль"},
    {"rptAlReadings", "Readings", "Замеры"},
    {"rptAlFlatY", "Y", "Y"},
    {"rptAlFlatCircle", "Circle", "Окружность"},
    {"rptAlFlatX", "X", "X"},
    {"rptAlFlatPoints", "Points (Angle)", "Точки (угол)"},
    {"rptAlFlatDistance", "Distance", "Расстояние"},
    {"rptAlFlatDiameter", "Diameter", "Диаметр"},
    {"rptAlFlatPosition", "Position", "Положение"},
    // Tree, chart, picture and catalogue.
    {"rptTree", "Data tree", "Дерево данных"},
    {"rptPicture", "Picture", "Рисунок"},
    {"rptRoute", "Reoute:", "Маршрут:"},
    {"rptPictureSize", " (%d x %d)", " (%d x %d)"},
    {"rptCatalogue", "Graphics catalog", "Каталог графиков"},
    {"rptChart", "Chart", "График"},
    {"rptKHz", "kHz", "кГц"},
    {"rptAxisFrequency", "f, Hz", "f, Гц"},
    {"rptAxisTime", "t, ms", "t, мс"},
    {"rptComplex", "Complex report", "Комплексный отчёт"},
    // Command line.
    {"rptCliUnknownReport", "There is no report \"%s\"", "Нет отчёта \"%s\""},
    {"rptCliPdfFailed", "Cannot write the PDF file \"%s\": %s", "Не удаётся записать файл PDF \"%s\": %s"},
    // Report names as the command line and the windows list them.
    {"rptNameBalancing", "Balancing report", "Отчёт о балансировке"},
    {"rptNameAlignment", "Alignment report", "Отчёт о центровке"},
    {"rptNameTree", "Data tree", "Дерево данных"},
    {"rptNameCatalogue", "Spectrum catalogue", "Каталог спектров"},
    {"rptNameChart", "Chart", "График"},
};

}  // namespace

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to this one. The span points into kTable and owns
// nothing.
const std::span<const app::TextEntry> kReportTexts{kTable};

// Use the result at once or copy it: for an unknown key it refers to a buffer that the next
// unknown lookup on the same thread overwrites.
const std::string& Text(std::string_view key) {
    // A translation file may override report texts like any other core text.
    if (app::TextTable::Instance().Has(key)) return app::Tr(key);
    // The lambda runs once, on the first call that gets past the shared table; the initialization
    // is thread-safe, and afterwards the maps are only read.
    static const auto tables = [] {
        std::array<std::unordered_map<std::string_view, std::string>, 2> t;
        for (const app::TextEntry& e : kReportTexts) {
            // Index 0 is Russian and 1 English, the reverse of the entry's column order, and the
            // choice of table below relies on it. The texts are copied into strings so that Text
            // can return a reference.
            t[0].emplace(e.key, std::string(e.ru));
            t[1].emplace(e.key, std::string(e.en));
        }
        return t;
    }();
    // Asked anew on each call that gets here, so a switch of language takes effect with the next
    // lookup. A language other than Russian falls to English.
    const auto& table = tables[app::TextTable::Instance().ActiveLanguage() == app::Language::Russian ? 0 : 1];
    const auto it = table.find(key);
    if (it != table.end()) return it->second;
    // One string per thread: with a plain static, two threads could write it at the same time.
    static thread_local std::string unknown;
    unknown = std::string(key);
    return unknown;
}

std::string TextF(std::string_view key, std::initializer_list<base::FormatArg> args) {
    // The text is chosen first and formatted after, so an override from a translation file gets
    // these arguments too and must keep the placeholders.
    return base::FormatText(Text(key), args);
}

}  // namespace vmx::reports
