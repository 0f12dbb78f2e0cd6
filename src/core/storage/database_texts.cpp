#include "storage/storage_texts.h"

// Texts of the database context: opening and repairing tables, writing rows.
namespace vmx::storage {
namespace {
constexpr app::TextEntry kTable[] = {
    {"strDbOpenTableError", "Error while opening table '%s'!\r\n%s",
     "Ошибка при открытии таблицы '%s'!\r\n%s"},
    {"strDbAskRepair", "Do you want to repair it and to try open again?",
     "Восстановить таблицу и попробовать открыть её снова?"},
    {"strDbFieldRequired", "Field '%s' must have a value.", "Поле '%s' должно быть заполнено."},
    {"strDbFieldTwice", "Field '%s' is given more than once.", "Поле '%s' указано более одного раза."},
    {"strDbFieldType", "Field '%s.%s' cannot hold a value of this kind.",
     "Поле '%s.%s' не может содержать значение такого типа."},
    {"strDbUnknownTable", "Unknown table '%s'.", "Неизвестная таблица '%s'."},
    {"strDbUnknownField", "Table '%s' has no field '%s'.", "В таблице '%s' нет поля '%s'."},
    {"strDbNoTable", "Table '%s' does not exist.", "Таблица '%s' не существует."},
    {"strDbNoDatabase", "Database file %s does not exist.", "Файл базы данных %s не существует."},
    {"strDbReadOnly", "The database %s is read-only.", "База данных %s доступна только для чтения."},
    {"strDbRepairBusy", "The database is in use and cannot be repaired now.",
     "База данных используется и не может быть восстановлена сейчас."},
    // The repair asked for (db repair).
    {"strDbTableRepaired", "Table '%s' was damaged and is repaired: %s",
     "Таблица '%s' была повреждена и восстановлена: %s"},
    {"strDbNothingToRepair", "Every table of the database %s is sound: nothing needed repair.",
     "Все таблицы базы данных %s исправны: восстанавливать нечего."},
    {"strDbDamagedCopyKept", "The damaged file is kept as %s.", "Повреждённый файл сохранён как %s."},
    {"strDbStillDamaged", "Table '%s' is still damaged after the repair: %s",
     "Таблица '%s' повреждена и после восстановления: %s"},
    {"strDbMaskDataShort", "The mask data is too short for %d lines.",
     "Данных маски недостаточно для %d линий."},
    // Why a folder cannot be opened as a database, in the user's words.
    {"strDbNone", "There is no Velmorix database in %s.", "В папке %s нет базы данных Velmorix."},
    {"strDbForeign", "%s is not a Velmorix database.", "%s не является базой данных Velmorix."},
    {"strDbDamaged", "The database %s is damaged: run the database check (db check).",
     "База данных %s повреждена: выполните проверку базы (db check)."},
    {"strDbBusy", "The database %s is in use by another program: try again when it is done.",
     "База данных %s используется другой программой: повторите, когда она закончит."},
    {"strDbOldVersion", "The database %s is of version %s: upgrade it first (db upgrade).",
     "База данных %s версии %s: сначала обновите её (db upgrade)."},
};
}  // namespace
const std::span<const app::TextEntry> kDatabaseTexts{kTable};
}  // namespace vmx::storage
