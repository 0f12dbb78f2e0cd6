/*
 * Holds the English and Russian texts for the serial link and the memory image files, and
 * registers them together with the module's three other tables. The texts are constant data;
 * RegisterTexts hands them to the shared table, so it has to run before these keys are looked up
 * there.
 */
#include "device/device_texts.h"

namespace vmx::device {
namespace {
// Each row is key, English, Russian. Placeholders must keep the same types and order in both
// languages, because one set of arguments serves either text: "%d of %d" and "%d из %d" both take
// the count done first, then the total.
constexpr app::TextEntry kTable[] = {
    // Serial link result codes -1, -2, -3, -4, -8 and the device search caption.
    {"strErrorsListProtocol", "General protocol error", "Общая ошибка протокола обмена"},
    {"strErrorsListCRC", "CRC error ", "Ошибка контрольной суммы "},
    {"strErrorsListTimeOut",
     "Unable to establish connection - device does not respond. Check the device connection",
     "Не удаётся установить связь - прибор не отвечает. Проверьте подключение прибора"},
    {"strErrorsListOutOfMemory", "Not enough memory to complete this operation",
     "Недостаточно памяти для выполнения операции"},
    {"strErrorsListNotFound", "Device not detected", "Прибор не обнаружен"},
    {"strProgressMSGCOMScanning", "Scanning for device...", "Поиск прибора..."},

    // Transfers and memory image files.
    {"strDeviceProgressReceived", "Recieved %d of %d bytes.", "Получено %d из %d байт."},
    {"strDeviceProgressSent", "Sent %d of %d bytes.", "Передано %d из %d байт."},
    {"strDeviceTransferCancelled", "Data transferring was cancelled by user",
     "Передача данных прервана пользователем"},
    {"strDevicePortBusy", "The port is busy or its number is not between 1 and 4",
     "Порт занят или его номер не от 1 до 4"},
    {"strDeviceImageUnreadable", "Unable to read the memory image file %s",
     "Не удалось прочитать файл образа памяти %s"},
    {"strDeviceImageNotAFile", "%s is not a file", "%s не является файлом"},
    {"strDeviceImageTooLarge", "%s is larger than the memory of any analyser (%d bytes)",
     "%s больше памяти любого анализатора (%d байт)"},
    {"strDeviceImageUnwritable", "Unable to write the memory image file %s: %s",
     "Не удалось записать файл образа памяти %s: %s"},
};
}  // namespace
// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header is what makes this one visible to others. The span merely points at kTable,
// which lives as long as the program.
const std::span<const app::TextEntry> kDeviceTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kDeviceTexts);
    app::AddTexts(kDevFilesTexts);
    app::AddTexts(kReadingTexts);
    app::AddTexts(kWritingTexts);
}
}  // namespace vmx::device
