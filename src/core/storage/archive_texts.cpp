/*
 * Supplies the archive code's user-visible messages as constant rows of a lookup key, an English
 * text and a Russian text, published to other code only as a read-only span over the private
 * table.
 */
#include "storage/storage_texts.h"

namespace vmx::storage {
namespace {
// Both texts of a row must keep the same placeholders in the same order, since one set of
// arguments has to fit either language: strArchiveFileCorrupt takes a number (%d), while the other
// rows with a placeholder take a string (%s).
constexpr app::TextEntry kTable[] = {
    {"strArchiveNotFound", "Archive file not found", "Файл архива не найден"},
    {"strArchiveUnableToOpenFile", "Unable to open file (%s)", "Не удается открыть файл (%s)"},
    {"strArchiveCorrupted", "The archive file appears to be corrupted", "Файл архива, по-видимому, поврежден"},
    {"strArchiveUnableToReadList", "Unable to read archive file list", "Не удается прочитать список файлов архива"},
    {"strArchiveFileExists", "File already exists", "Файл уже существует"},
    {"strArchiveUnableToCreatePath", "Unable to create destination path", "Не удается создать папку назначения"},
    {"strArchiveFileCorrupt", "File (%d) is corrupt", "Файл (%d) поврежден"},
    {"strArchiveUpdating", "Updating %s", "Обновление %s"},
    {"strArchiveExtracting", "Extracting %s", "Извлечение %s"},
    {"strArchiveDuplicate", "File already in archive, added again (%s)", "Файл уже есть в архиве, добавлен повторно (%s)"},
    {"strArchiveUnsafeName", "Unsafe file name (%s)", "Недопустимое имя файла (%s)"},
    {"strArchiveNameTooLong", "File name too long (%s)", "Слишком длинное имя файла (%s)"},
    {"strArchiveUnableToWrite", "Unable to write file (%s)", "Не удается записать файл (%s)"},
    {"strArchiveTooLarge", "The archive is too large", "Архив слишком велик"},
    {"strArchiveFileTooLarge", "File too large (%s)", "Файл слишком велик (%s)"},
    {"strArchiveLinkInPath", "A folder on the way is a link, nothing was extracted (%s)",
     "Папка на пути является ссылкой, ничего не извлечено (%s)"},
};
}  // namespace
// The span takes its length from the array, so a new row needs no count changed here. It doesn't
// own the rows, but they have static storage and outlive any use.
const std::span<const app::TextEntry> kArchiveTexts{kTable};
}  // namespace vmx::storage
