/*
 * Supplies the English and Russian wording for two jobs: uploading routes and tasks to an
 * instrument, and editing template parameters. Each entry joins a lookup key with its two
 * translations; nothing here formats or looks up a text. The whole table leaves through one span,
 * so an added entry is published without touching a count. Many entries carry printf-style
 * placeholders, which tie the wording to the arguments of whoever formats it.
 */
#include "device/device_texts.h"

// Writing routes and tasks to the instrument, and the task parameters of templates.

namespace vmx::device {
namespace {
// Fields go by position: key, English, Russian. Both translations of an entry hold the same
// placeholders in the same order, because one argument list has to fit either; changing one alone
// could make a number be read as a string. strTemplateFieldChoice wants the highest index, not the
// number of choices, so a list of eight passes 7. strTemplateFieldRange takes its limits as %s, so
// they must be turned into text first. strWriteStartTransferPath differs from
// strWriteStartTransfer in its first argument, a string instead of a port number.
constexpr app::TextEntry kTable[] = {
    {"strWriteNoDevice", "Any device is not detected!", "Ни один прибор не обнаружен!"},
    {"strWriteDataInDevice",
     "There are data in the device that may not be downloaded!\r\n"
     "The data in device would be lost after selected nodes \r\n"
     "would be uploaded into device!\r\n"
     "When you want continue uploading, you should clear\r\n"
     "device memory considering an instruction.\r\n"
     "Are you sure you want continue?",
     "В приборе есть данные, которые, возможно, не были считаны!\r\n"
     "Данные в приборе будут потеряны после того, как выбранные узлы \r\n"
     "будут загружены в прибор!\r\n"
     "Если вы хотите продолжить загрузку, очистите\r\n"
     "память прибора согласно инструкции.\r\n"
     "Вы уверены, что хотите продолжить?"},
    {"strWriteTooMany", "Too many selected nodes - more than %d.\r\nUploading into device is not available!",
     "Выбрано слишком много узлов - более %d.\r\nЗагрузка в прибор невозможна!"},
    {"strWriteStartTransfer", "Uploading will proceed through COM%d port at %d bit/sec\r\n Start data transfer?",
     "Загрузка будет выполнена через порт COM%d на скорости %d бит/с\r\n Начать передачу данных?"},
    {"strWriteStartTransferPath", "Uploading will proceed through %s at %d bit/sec\r\n Start data transfer?",
     "Загрузка будет выполнена через %s на скорости %d бит/с\r\n Начать передачу данных?"},
    {"strWriteTransferError", "Data transfer error: [%s]", "Ошибка передачи данных: [%s]"},
    {"strWriteTransferDone", "Data transferring cumpleted successfully", "Передача данных успешно завершена"},
    {"strWriteUnsupported", "This function does not supported yet!", "Эта функция пока не поддерживается!"},
    {"strWriteDriveQuestion", "Uploading will proceed into device connected as drive %s.",
     "Загрузка будет выполнена в прибор, подключённый как диск %s."},
    {"strWriteForming", "Forming data [%d]...", "Формирование данных [%d]..."},
    {"strWriteRouteFileCaption", "Routes file action", "Действие с файлом маршрутов"},
    {"strWriteRouteFileExists", "There is route file in device %s named as %s already!\r\nWhat do you want to do with it?",
     "В приборе %s уже есть файл маршрутов %s!\r\nЧто вы хотите с ним сделать?"},
    {"strWriteFolderUnmade", "Unable to create the folder %s: %s", "Не удалось создать папку %s: %s"},
    {"strWriteFileUnwritable", "Unable to write %s: %s", "Не удалось записать %s: %s"},
    {"strWriteVerifyFailed", "The file %s on the device differs from what was written",
     "Файл %s в приборе отличается от записанного"},

    // Template parameters.
    {"strTemplateFieldUnknown", "There is no field %s among the parameters of this template",
     "Среди параметров этого шаблона нет поля %s"},
    {"strTemplateFieldDisabled", "%s cannot be set with the other parameters as they are",
     "%s нельзя задать при текущих значениях других параметров"},
    {"strTemplateFieldChoice", "%s takes one of its choices (0 to %d)", "%s принимает одно из своих значений (0 - %d)"},
    {"strTemplateFieldRange", "%s must be between %s and %s", "%s должно быть от %s до %s"},
    {"strTemplateFieldNumber", "%s: \"%s\" is not a number", "%s: \"%s\" не является числом"},
    {"strTemplateDescriptionLong", "The description holds at most %d characters", "Описание - не более %d символов"},
    {"strTemplateNotTemplate", "%s is not a measurement template", "%s не является шаблоном измерения"},
    {"strTemplateNoPages", "Templates of this type have no parameters to edit",
     "У шаблонов этого типа нет параметров для редактирования"},
};
}  // namespace
// The span views the table without copying it, which works because the table has static storage. A
// const at namespace scope is local to its file unless an earlier declaration says extern.
const std::span<const app::TextEntry> kWritingTexts{kTable};
}  // namespace vmx::device
