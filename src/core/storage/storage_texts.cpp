/*
 * Holds the English and Russian wording of the storage messages and hands it to the program's text
 * registry. The table is private to this file and leaves it through kStorageTexts; RegisterTexts
 * passes that span to app::AddTexts together with the database and archive tables. Storage code
 * then names a message by its key and supplies the values for the %s places, as
 * SqliteDb::ThrowLast does through app::TrF. RegisterTexts therefore has to run before such
 * messages are needed.
 */
#include "storage/storage_texts.h"

// Database versions, empty databases, upgrade, copies and the database settings at start-up.
// English texts are the program's own, spelling included.

namespace vmx::storage {
namespace {
// An entry is the key, the English text and the Russian text, in that order. Both languages must
// have the same %s places with the same meaning in the same order, because the caller supplies one
// list of values: strUpgradeQuestion takes the folder, the version found and the version below
// which programs lose access, in either language. Long texts are split into adjacent literals that
// the compiler joins without a separator, so a piece has to end with its own space or \r\n. A
// comma lost between two texts would join them as well and leave the entry one text short.
constexpr app::TextEntry kTable[] = {
    // Versions and empty databases.
    {"strUnknownDbVersion", "Unknown database version (%s)!", "Неизвестная версия базы данных (%s)!"},
    {"strErrorOpeningComponent", "Error opening required program component: [%s]",
     "Ошибка открытия необходимого компонента программы: [%s]"},
    {"strFolderContainsData", "This folder already contains data and it will be deleted. Continue?",
     "В этой папке уже есть данные, и они будут удалены. Продолжить?"},
    {"strChooseEmptyDbFolder", "Choose the folder for the empty database",
     "Выберите папку для пустой базы данных"},

    // Upgrade.
    {"strUpgradeQuestion",
     "There is a database in folder %s of version %s or less!\r\nThe database would not be accessible after "
     "upgrade in programs \r\nwith a database of version less then %s.\r\nAre you sure to upgrade it?",
     "В папке %s находится база данных версии %s или ниже!\r\nПосле обновления база данных будет недоступна "
     "программам, \r\nработающим с базами данных версии ниже %s.\r\nВы уверены, что хотите её обновить?"},
    {"strUpgradeBackupQuestion", "Do you want to backup the database before it will be uprgrading?",
     "Сделать резервную копию базы данных перед обновлением?"},
    {"strChooseBackupFolder", "Choose the folder for the database backup",
     "Выберите папку для резервной копии базы данных"},
    {"strFolderNotExistsCreate", "The folder does not exists!\r\nDo you want to create it?",
     "Папка не существует!\r\nСоздать её?"},
    {"strMakingBackup", "Making database backup...", "Создание резервной копии базы данных..."},
    {"strTransferingData", "Transfering the data...", "Перенос данных..."},
    {"strErrorOpeningTableUpgrade", "Error encountered while opening table (%s)!",
     "Ошибка при открытии таблицы (%s)!"},
    {"strDatabaseReadOnly", "The database %s is readonly.\r\nThe process would be interrupted.",
     "База данных %s доступна только для чтения.\r\nПроцесс будет прерван."},
    {"strDeletingTempFiles", "Deleting temporary files...", "Удаление временных файлов..."},
    {"strCopyingUpgraded", "Copying upgraded database files...", "Копирование файлов обновлённой базы данных..."},
    {"strDbNotAccessible", "The database (%s) is not accessible!", "База данных (%s) недоступна!"},
    {"strDesktopTableError", "The table %s cannot be read (%s).", "Не удаётся прочитать таблицу %s (%s)."},
    {"strUpgradeCheckFailed",
     "The upgraded database did not pass its check (%s).\r\nThe database in folder %s was left unchanged.",
     "Обновлённая база данных не прошла проверку (%s).\r\nБаза данных в папке %s осталась без изменений."},
    {"strDatabaseBusy", "The database %s is being changed by another program.\r\nThe process would be interrupted.",
     "База данных %s изменяется другой программой.\r\nПроцесс будет прерван."},

    // Copies.
    {"strUnableCreateFolder", "Unable to create folder [%s]", "Не удаётся создать папку [%s]"},
    {"strChooseCopyFolder", "Choose the folder to copy the database to",
     "Выберите папку, в которую будет скопирована база данных"},
    {"strCopyingDatabase", "Copying database files...", "Копирование файлов базы данных..."},
    {"strCopySameFolder", "The database cannot be copied into its own folder (%s).",
     "Базу данных нельзя скопировать в её собственную папку (%s)."},
    {"strDatabaseCopied", "Catabase copied successfully!", "База данных успешно скопирована!"},

    // Database settings at start-up and shutdown.
    {"strFolderNotExists", "Choosen folder does not exists! (%s)", "Выбранная папка не существует! (%s)"},
    {"strFoldersMustDiffer", "Additional data and data folders must differ!",
     "Папки основных и дополнительных данных должны различаться!"},
    {"strSettingsNotSaved",
     "Some settings was not saved!\r\nProbably, there is no access to setting files.\r\nTry to reside it is "
     "accessible folders.",
     "Некоторые настройки не были сохранены!\r\nВозможно, нет доступа к файлам настроек.\r\nПопробуйте "
     "разместить программу в доступной папке."},

    // Command line.
    {"strNoDatabaseInFolder", "There is no complete database in folder %s.",
     "В папке %s нет полной базы данных."},
    {"strDatabaseIsCurrent", "The database in folder %s is already of version %s.",
     "База данных в папке %s уже имеет версию %s."},
    {"strFolderMissing", "The folder %s does not exist.", "Папка %s не существует."},
    {"strNotAFolder", "%s is a file, not a folder.", "%s является файлом, а не папкой."},
    {"strOutputIsDatabase", "It is a file of a database; choose another name",
     "Это файл базы данных; выберите другое имя"},
    {"strFolderUnreadable", "The folder %s could not be read; its files were left out.",
     "Не удалось прочитать папку %s; её файлы пропущены."},
};
}  // namespace
// The span only points at kTable, which exists for the whole run, so the view does not go stale.
// Its length follows the array, so a new entry needs no count to be updated. A const at namespace
// scope is private to its file unless an earlier declaration makes it extern.
const std::span<const app::TextEntry> kStorageTexts{kTable};

// A key used by storage code need not be in the table above: strDbDamaged, which ThrowLast looks
// up, is not. A further table of storage texts has to be added here as well, or its keys are not
// registered by this call.
void RegisterTexts() {
    app::AddTexts(kDatabaseTexts);
    app::AddTexts(kStorageTexts);
    app::AddTexts(kArchiveTexts);
}
}  // namespace vmx::storage
