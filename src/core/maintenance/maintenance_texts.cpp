/*
 * Holds the maintenance texts in English and Russian and hands them to the shared text table. The
 * module's code then names a text by its key: app::Tr gives the text in the active language, and
 * app::TrF also fills the %s places, so strBackupKeep with "5" becomes "keep 5" in English.
 * Registration has to come before the first use of these keys. Nothing here changes at run time,
 * so a new or altered message is an edit of the table alone, as long as its key and its
 * placeholders still suit the callers.
 */
#include "maintenance/maintenance_texts.h"

// English texts are the program's own, spelling included.

namespace vmx::maintenance {
namespace {
// Each row is key, English, Russian. Both languages need the same %s places in the same order,
// because callers pass one argument list for either. strRestoreCheckFailed is the only row with
// two: the archive first, then the problem found. Several keys, such as strRestoreNoFile, also go
// to the prompter as the message's identifier, so renaming one means changing both uses. Adjacent
// literals join into one text, which is why the first part of strReleaseFolders ends in a space.
constexpr app::TextEntry kTable[] = {
    // Backup plans.
    {"strBackupEveryStart", "every start", "при каждом запуске"},
    {"strBackupEveryDay", "every day", "каждый день"},
    {"strBackupEveryWeek", "every week", "каждую неделю"},
    {"strBackupEveryMonth", "every month", "каждый месяц"},
    {"strBackupManual", "manual", "вручную"},
    {"strBackupMainDb", "main database", "основная база данных"},
    {"strBackupAdditionalDb", "additional database", "дополнительная база данных"},
    {"strBackupNoDb", "no database", "нет базы данных"},
    {"strBackupKeep", "keep %s", "хранить %s"},
    {"strBackupOverwrite", "overwrite", "перезаписывать"},
    {"strBackuping", "Backuping...", "Резервное копирование..."},
    {"strBackupingManual", "Backuping ...", "Резервное копирование ..."},

    // Restore.
    {"strRestoring", "Restoring ...", "Восстановление ..."},
    {"strRestoreNoFile", "File %s does not exist!", "Файл %s не существует!"},
    {"strRestoreNoFolder", "Folder %s does not exist!", "Папка %s не существует!"},
    {"strRestoreDataThere", "There are data in folder %s already!\r\nIt will be deleted!",
     "В папке %s уже есть данные!\r\nОни будут удалены!"},
    {"strRestoreCheckFailed",
     "The archive %s does not hold a sound database (%s).\r\nNothing was restored.",
     "Архив %s не содержит исправной базы данных (%s).\r\nНичего не восстановлено."},

    // Transfer between databases.
    {"strTransferSourceBad", "Source DB is corrupted or empty.\r\nTransfer can not be started.",
     "Исходная БД повреждена или пуста.\r\nПеренос не может быть начат."},
    {"strTransferTargetBad", "Destination DB is corrupted.\r\nTransfer can not be started.",
     "БД назначения повреждена.\r\nПеренос не может быть начат."},
    {"strTransferCreateTarget", "Destination DB is empty.\r\nDo you want it would be created?",
     "БД назначения пуста.\r\nСоздать её?"},
    {"strTransferDone", "Data transfer is successfuly finished.", "Перенос данных успешно завершён."},
    {"strTransferFailed", "Error happened while transfering data.\r\nTransfer canceled.\r\n",
     "При переносе данных произошла ошибка.\r\nПеренос отменён.\r\n"},
    {"strTransferInterrupted", "The transfer process was interrupted by user.",
     "Процесс переноса прерван пользователем."},
    {"strTransferPaused", "The transfer process was paused by user.\r\nDo you want to interrupt transfer process?",
     "Процесс переноса приостановлен пользователем.\r\nПрервать процесс переноса?"},
    {"strTransferCaption", "Data transfer", "Перенос данных"},
    {"strMaskTransferCaption", "Mask transfer", "Перенос масок"},
    {"strStateHealthy", "healthy", "исправна"},
    {"strStateCorrupted", "corrupted", "повреждена"},
    {"strStateEmpty", "empty", "пуста"},
    {"strFolderVersion", "Version:%s", "Версия:%s"},
    {"strFolderStatus", "Status: %s", "Состояние: %s"},
    {"strReleaseFolders",
     "Some DBs is opened at thes time and while \r\ncontinue current operation they should be closed!\r\nDo you "
     "want to continue?",
     "Некоторые БД сейчас открыты, и для продолжения \r\nтекущей операции их нужно закрыть!\r\nПродолжить?"},

    // Command line.
    {"strCliBadMoment", "%s is no moment of the form YYYY-MM-DDTHH:MM:SS.", "%s не является моментом вида ГГГГ-ММ-ДДTЧЧ:ММ:СС."},
    {"strCliRestoreTarget", "Give the target: --db main, --db additional or --to FOLDER.",
     "Укажите, куда восстанавливать: --db main, --db additional или --to ПАПКА."},
    {"strCliBadLevels", "%s is no list of levels (all, or digits 0 to 4 separated by commas).",
     "%s не является списком уровней (all или цифры от 0 до 4 через запятую)."},
    {"strCliNoAdditional", "No additional database is set.", "Дополнительная база данных не задана."},

    // Test/Cure of tables of the oldest format.
    {"strVerifyNoErrors", "Verification Successful. Table has no errors.", "Проверка успешна. Таблица не содержит ошибок."},
    {"strVerifyCompleted", "Verification Successful. Verification completed.", "Проверка успешна. Проверка завершена."},
    {"strVerifyNotCompleted", "Verification Successful. Verification could not be completed.",
     "Проверка успешна. Проверку не удалось завершить."},
    {"strVerifyRebuildManually", "Verification Successful. Table must be rebuild manually.",
     "Проверка успешна. Таблицу нужно перестроить вручную."},
    {"strVerifyCannotRebuild", "Verification Successful. Table cannot be rebuilt.",
     "Проверка успешна. Таблицу невозможно перестроить."},
    {"strVerifyUnsuccessful", "Verification unsuccessful.", "Проверка не удалась."},
    {"strRebuildDone", "Rebuild was successful.", "Перестроение выполнено успешно."},
    {"strRebuildFailed", "Rebuild was not successful.", "Перестроение не удалось."},
    {"strSelectTablesFolder", "Select folder with tables", "Выберите папку с таблицами"},

    // Pack.
    {"strFreeingDeleted", "Freeing deleted records...", "Освобождение удалённых записей..."},
    {"strPackFailed", "The database in folder %s could not be packed; it was left as it was.",
     "Не удалось упаковать базу данных в папке %s; она осталась без изменений."},
};
}  // namespace

// The span refers to the table itself and takes its length from the array, so an added row is
// registered without another change here. The table has static storage, so the span stays valid
// until the program ends, however long the receiver holds it. Keep it that way: a table built
// inside this function would be gone on return. The call asks for nothing to be translated, so it
// does not depend on which language is active.
void RegisterTexts() {
    app::AddTexts(std::span<const app::TextEntry>(kTable));
}

}  // namespace vmx::maintenance
