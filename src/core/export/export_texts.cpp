/*
 * Keeps the labels and messages of the export as rows of a key with its English and Russian text,
 * and hands the rows to the shared text table, where the export code looks them up by key.
 */
#include "export/export_texts.h"

namespace vmx::xport {
namespace {

// Callers pass the %s values as a list, the file before the reason, so both languages must keep
// that order.
constexpr app::TextEntry kTable[] = {
    // The worksheet.
    {"xprName", "Name:", "Имя:"},
    {"xprPath", "Path:", "Путь:"},
    {"xprParameter", "Parameter", "Параметр"},
    {"xprValue", "Value", "Значение"},
    // The run.
    {"xprForming", "Forming data. Wait...", "Формирование данных. Ждите..."},
    {"xprOverwrite", "File %s already exists. Overwrite it?", "Файл %s уже существует. Перезаписать?"},
    {"xprNotOverwritten", "the file exists and was not overwritten", "файл существует и не перезаписан"},
    {"xprWriteFailed", "Cannot write the file %s: %s", "Не удается записать файл %s: %s"},
    {"xprWorkbookFailed", "The workbook %s cannot be made: %s", "Не удается создать книгу %s: %s"},
    {"xprNothingToExport", "There are no measurements to export", "Нет измерений для экспорта"},
    {"xprNoFolder", "The folder %s does not exist", "Папка %s не существует"},
    {"xprNoValues", "no values", "нет значений"},
};

}  // namespace

// Only a view: the rows stay in the static array.
const std::span<const app::TextEntry> kExportTexts{kTable};

void RegisterTexts() { app::AddTexts(kExportTexts); }

}  // namespace vmx::xport
