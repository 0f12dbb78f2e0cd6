/*
 * Publishes one constant table of user-visible texts, each with its key, its English and its
 * Russian wording. Both wordings of an entry carry the same placeholders in the same order, so a
 * single argument list serves either language; a changed or added entry must keep to this.
 */
#include "device/device_texts.h"

// Reading from the instrument, placing what was read on the plant tree, and the device
// information figures.

namespace vmx::device {
namespace {
// Code refers to a text by its key, so the wording can change freely but a key cannot. Some
// entries, such as strReadCompletedFound, end in a space in both languages, which keeps a gap
// before anything appended. In printf terms "%%" stands for one percent sign, so 12.34 through
// strInfoPercent reads "12.3 %". In the file filter the bar separates the description from the
// pattern, and only the description is translated.
constexpr app::TextEntry kTable[] = {
    {"strReadCaption", "Data in device (%s)", "Данные в приборе (%s)"},
    {"strReadCaptionEmpty", "empty", "пусто"},
    {"strReadCaptionDevice", "device", "прибор"},
    {"strReadCaptionFile", "file", "файл"},
    {"strReadEstablishing", "Establishing connection...", "Установка связи..."},
    {"strReadScanning", "Scanning directories", "Просмотр папок"},
    {"strReadLoading", "Data loading", "Загрузка данных"},
    {"strReadCompletedFound", "Data transferring successfully comleted. Found ",
     "Передача данных успешно завершена. Найдены "},
    {"strReadSelectWorkshop", "Select workshop and push \"Place data\" button",
     "Выберите цех и нажмите кнопку \"Поместить данные\""},
    {"strReadReceiveError", "Data recieve error: [%s]", "Ошибка приёма данных: [%s]"},
    {"strReadTotalNodesRecords", "Total %d nodes, %d records", "Всего %d узлов, %d записей"},
    {"strReadNoMeasurementFiles", "No measurement files in %s", "Нет файлов измерений в %s"},
    {"strReadNoRouteFiles", "No route files in %s", "Нет файлов маршрутов в %s"},
    {"strReadFilesRead", "%d of %d files read from %s", "Прочитано файлов: %d из %d в %s"},
    {"strReadFileChanged",
     "The file %s is gone or has changed since it was read. Nothing was placed: read the data again.",
     "Файл %s удалён или изменён после чтения. Ничего не размещено: прочитайте данные заново."},
    {"strReadCopiesNoFolder", "No folder for the copies of the files read could be made in %s: %s",
     "Не удалось создать папку для копий прочитанных файлов в %s: %s"},
    {"strReadCopiesNoRoom", "The copies of the files read need %d MB in %s, only %d MB are free: %s",
     "Копиям прочитанных файлов нужно %d МБ в %s, свободно только %d МБ: %s"},
    {"strReadCopyUnwritable", "The copy of %s could not be written to %s: %s",
     "Не удалось записать копию %s в %s: %s"},
    {"strReadBufferDateQuestion",
     "Is this data buffer saved from device wich software date later then 01/01/2008?",
     "Этот буфер данных сохранён из прибора с датой программного обеспечения позже 01/01/2008?"},
    {"strReadNotEnoughMemory", "Not enoug memory to complete operation, close several applications and retry ",
     "Недостаточно памяти для выполнения операции, закройте несколько приложений и повторите "},
    {"strReadAllFilesFilter", "All files (*.*)|*.*", "Все файлы (*.*)|*.*"},
    {"strReadLoadBufferCaption", "Load buffer", "Загрузить буфер"},
    {"strReadSaveBufferCaption", "Save buffer", "Сохранить буфер"},
    {"strDeviceImageNotLoaded", "The memory image was not loaded", "Образ памяти не загружен"},
    {"strPlaceMeasurementExists", "In point %s the measurement %s is already exists.\r\nWhat you want to do?",
     "В точке %s замер %s уже существует.\r\nЧто вы хотите сделать?"},

    // Information figures.
    {"strInfoKb", "%d Kb", "%d Кб"},
    {"strInfoPercent", "%3.1f %%", "%3.1f %%"},
    {"strInfoVolts", "%3.2f V", "%3.2f В"},
    {"strInfoSerial", "№ %s", "№ %s"},
    {"strInfoBytes", "%d bytes", "%d байт"},
    {"strInfoKalvexNotDetected", "Kalvex Not Detected", "Kalvex не обнаружен"},
};
}  // namespace
// The span takes its length from the array, so a new entry needs no count to be updated. The array
// has static storage and the span is built at compile time, so it can be used at any point of the
// run. A const at namespace scope is local to its file unless it was declared extern before, so
// other files depend on such a declaration.
const std::span<const app::TextEntry> kReadingTexts{kTable};
}  // namespace vmx::device
