/*
 * Keeps the English and Russian messages about device transfers and memory image files, and
 * exposes the file-local table as one read-only span. Both wordings of a row carry the same %d and
 * %s placeholders in the same order, so one argument list must fit either language; change them
 * together.
 */
#include "app/texts.h"

namespace vmx::app {
namespace {
constexpr TextEntry kTable[] = {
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
    {"strDeviceImageUnwritable", "Unable to write the memory image file %s",
     "Не удалось записать файл образа памяти %s"},
};
}  // namespace
const std::span<const TextEntry> kDeviceTexts{kTable};
}  // namespace vmx::app
