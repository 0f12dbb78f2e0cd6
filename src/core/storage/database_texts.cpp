/*
 * Holds the messages about opening, checking and repairing a database, each as a key followed by
 * its English and its Russian wording. There is no logic here: the table is fixed at compile time
 * and is handed out as a read-only span, so a new message is a new entry and needs no other change
 * in this code. Besides table errors it covers the progress steps of a repair, the results it
 * reports, and the reasons why a folder cannot be opened as a database.
 */
#include "storage/storage_texts.h"

// Texts of the database context: opening and repairing tables, writing rows.
namespace vmx::storage {
namespace {
// The placeholders are part of each entry's contract with the code that fills it in. Both wordings
// must hold the same placeholders in the same order, since one list of arguments serves either
// language: for strDbUnknownField the table comes first and the field second, so "Orders" and
// "Total" give "Table 'Orders' has no field 'Total'." Counts of rows are %s too and so are passed
// as text; only strDbMaskDataShort takes a %d. Changing a key or the order of its placeholders
// means changing its callers as well.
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
    {"strDbRepairBusy",
     "The database is in use by another program and cannot be repaired now: close that program and repair "
     "again (db repair).",
     "База данных используется другой программой и не может быть восстановлена сейчас: закройте эту "
     "программу и повторите восстановление (db repair)."},
    {"strDbRepairCopyFailed",
     "The damaged file could not be copied to %s (%s): nothing was repaired, the database is as it was. Free "
     "some space and repair again.",
     "Не удалось скопировать повреждённый файл в %s (%s): ничего не восстановлено, база данных не изменена. "
     "Освободите место и повторите восстановление."},
    {"strDbRepairDone", "The database %s was rebuilt from every row that could be read; the damaged file is kept as %s.",
     "База данных %s восстановлена из всех строк, которые удалось прочитать; повреждённый файл сохранён как %s."},
    {"strDbRepairCopying", "Keeping a copy of the damaged file...", "Сохранение копии повреждённого файла..."},
    {"strDbRepairSalvaging", "Reading every row that can be read...", "Чтение всех читаемых строк..."},
    {"strDbRepairReplacing", "Writing the repaired database...", "Запись восстановленной базы данных..."},
    {"strDbRepairRows", "%s: %s rows before the repair, %s after.", "%s: строк до восстановления %s, после %s."},
    {"strDbRepairOrphans", "%s: %s rows lost their parent (IDs %s).",
     "%s: у %s строк утрачен родитель (ID %s)."},
    {"strDbFileDamaged", "The database file is damaged outside its tables (its list of free pages)!\r\n%s",
     "Файл базы данных повреждён вне таблиц (список свободных страниц)!\r\n%s"},
    {"strCliNeedsRepair",
     "The database is damaged and nothing was changed: repair it with db repair, or run the command again "
     "with --repair.",
     "База данных повреждена, ничего не изменено: восстановите её командой db repair или повторите команду "
     "с --repair."},
    {"strDbCheckDamaged", "The database %s is damaged: repair it with db repair (the damaged file is kept).",
     "База данных %s повреждена: восстановите её командой db repair (повреждённый файл сохраняется)."},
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
// The array itself is private to this translation unit, and this span is its only way out. It
// points at storage that lives as long as the program, so it can be copied and kept freely. It
// takes its length from the array, so an added entry is included without a count to update.
const std::span<const app::TextEntry> kDatabaseTexts{kTable};
}  // namespace vmx::storage
