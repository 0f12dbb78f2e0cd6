/*
 * Supplies the wording that tree code shows to the user, as rows of a lookup key, an English text
 * and a Russian text. Callers never touch the rows directly: they ask for a key, as LoadTree does
 * with app::Tr for its captions and error messages. The rows stay private here and leave through
 * one exported span, which RegisterTexts hands to the shared text table. Apart from that hand-over
 * there is no logic and no changing state.
 */
#include "tree/tree_texts.h"

// The plant tree: node names, its commands, loading, the collision dialog and the node paths of
// the command line. English texts are the program's own, spelling included.

namespace vmx::tree {
namespace {
// Keys are matched as plain strings at run time, so renaming one here compiles even if a caller
// still uses the old name. LoadTree, for instance, picks between the strErrorOpening keys by tree
// index and also passes the chosen key to ShowError. Both languages of a row carry the same
// placeholders in the same order, and an edit has to keep that: in strTemplateKindNotSupported the
// first %d is the model and the second the kind, so 4 and 2 read "The model 4 has no templates of
// kind 2." The Russian strNameOfLevel words are in the genitive, to read on after "Введите
// название".
constexpr app::TextEntry kTable[] = {
    // Names of nodes created without asking.
    {"strUntitledPlant", "Untitled plant", "Безымянное предприятие"},
    {"strUntitledWorkshop", "Untitled workshop", "Безымянный цех"},
    {"strUntitledRoute", "Untitled route", "Безымянный маршрут"},
    {"strUntitledPoint", "Untitled point", "Безымянная точка"},
    {"strUntitledMeasurement", "Untitled measurement", "Безымянный замер"},

    // The name dialog.
    {"strEnterNameOf", "Enter the name of the %s", "Введите название %s"},
    {"strNameOfLevel0", "of the first level", "первого уровня"},
    {"strNameOfLevel1", "of the second level", "второго уровня"},
    {"strNameOfLevel2", "path", "маршрута"},
    {"strNameOfLevel3", "point", "точки"},
    {"strNameOfLevel4", "template", "шаблона"},
    {"strNameLabel", "Name:", "Название:"},
    {"strDuplicateName", "This name alredy exists. Duplicate names on same level not allowed.",
     "Такое название уже есть. Одинаковые названия на одном уровне не допускаются."},

    // Loading.
    {"strOpeningDatabase", "Opening database ...", "Открытие базы данных ..."},
    {"strOpeningAdditionalDatabase", "Opening additional database ...", "Открытие дополнительной базы данных ..."},
    {"strLoadingData", "Loading data ...", "Загрузка данных ..."},
    {"strLoadingAdditionalData", "Loading additional data ...", "Загрузка дополнительных данных ..."},
    {"strErrorOpeningDatabase", "Error encountered while opening database!", "Ошибка при открытии базы данных!"},
    {"strErrorOpeningAdditionalDatabase", "Error encountered while opening additional database!",
     "Ошибка при открытии дополнительной базы данных!"},
    {"strNodesSelected", "Nodes selected:", "Выбрано узлов:"},

    // Commands.
    {"strRestoreWithChildren", "Do you want to restore with underlying nodes?",
     "Восстановить вместе с вложенными узлами?"},
    {"strPurgeConfirm",
     "You would not cancel this operation!\r\nAre you sure you want remove finally the deleted nodes?",
     "Эту операцию нельзя будет отменить!\r\nВы уверены, что хотите окончательно удалить помеченные узлы?"},
    {"strPurgeBackupAsk", "Do you want to make backup before removing deleted nodes?",
     "Сделать резервную копию перед удалением помеченных узлов?"},
    {"strRemovingDeleted", "Removing deleted nodes...", "Удаление помеченных узлов..."},
    {"strReplaceSameName", "There is a node with a same name! Doyou want to replace it?",
     "Узел с таким названием уже есть! Заменить его?"},
    {"strTemplateKindNotSupported", "The model %d has no templates of kind %d.",
     "Для модели %d нет шаблонов вида %d."},

    // The collision dialog.
    {"strChooseActionCaption", "Choose action", "Выберите действие"},
    {"strActionReplace", "Replace", "Заменить"},
    {"strActionReplaceAll", "Replace all", "Заменить все"},
    {"strActionCreate", "Create", "Создать"},
    {"strActionCreateAll", "Create all", "Создать все"},
    {"strActionSkip", "Skip", "Пропустить"},
    {"strActionSkipAll", "Skip all", "Пропустить все"},
    {"strActionCancel", "Cancel", "Отмена"},

    // Errors and the command line.
    {"strTreeBadLevel", "Wrong tree level: %d.", "Неверный уровень дерева: %d."},
    {"strTreeBadPath", "Wrong node path: %s.", "Неверный путь узла: %s."},
    {"strTreeNodeNotFound", "There is no node %s.", "Узел %s не найден."},
    {"strTreeBadValue", "Wrong value: %s.", "Неверное значение: %s."},
    {"strTreeNotAllowed", "The command cannot be applied to %s.", "Команда не применима к %s."},
    {"strNameEmpty", "The name is empty.", "Название не задано."},
    {"strNameTooLong", "The name is longer than %d characters.", "Название длиннее %d символов."},
    {"strNameBadCharacters", "A name cannot hold control characters or bytes that are not UTF-8 text: %s.",
     "Название не может содержать управляющие символы или байты, не являющиеся текстом UTF-8: %s."},
    {"strTextNotUtf8", "The text is not valid UTF-8: %s.", "Текст не является корректным UTF-8: %s."},
    {"strCliNeedsForce", "Not answered Yes without %s.", "Без %s ответ «Да» не даётся."},
    {"strStdoutFailed", "The output could not be written: %s.", "Не удалось записать вывод: %s."},
    // Measurements a command leaves out of the selection.
    {"strSkipTemplate", "a template", "шаблон"},
    {"strSkipKind", "a kind of measurement this command does not take", "вид замера, который команда не принимает"},
    {"strSkipUnreadable", "cannot be read from the database", "не читается из базы данных"},
    {"strCommandCancelled", "The command was cancelled; nothing was changed.", "Команда отменена; ничего не изменено."},
};
}  // namespace
// The span takes its length from the array, so a new row needs no count changed elsewhere. The
// extern declaration in the header gives this const object external linkage; without it the name
// would be local to this source file.
const std::span<const app::TextEntry> kTreeTexts{kTable};

// Has to run before the first lookup that relies on these keys being in the shared table. No
// earlier call is remembered, so each call passes the whole table again.
void RegisterTexts() {
    // The span points at an array with static storage, so its rows stay valid for the whole run,
    // whether they are copied or referred to.
    app::AddTexts(kTreeTexts);
}
}  // namespace vmx::tree
