#include "app/texts.h"

// The standard captions of message boxes and their buttons, and each language's separators. Log
// lines are not here: the log stays in English whatever the interface language, so lines of all
// sessions read alike.
namespace vmx::app {
namespace {
constexpr TextEntry kTable[] = {
    {"strMsgDlgError", "Error", "Ошибка"},
    {"strMsgDlgWarning", "Warning", "Предупреждение"},
    {"strMsgDlgConfirm", "Confirm", "Подтверждение"},
    {"strMsgDlgInformation", "Information", "Информация"},
    {"strButtonOk", "OK", "ОК"},
    {"strButtonCancel", "Cancel", "Отмена"},
    {"strButtonYes", "Yes", "Да"},
    {"strButtonNo", "No", "Нет"},
    {"strButtonYesToAll", "Yes to All", "Да для всех"},
    {"strButtonNoToAll", "No to All", "Нет для всех"},
    {"strButtonAbort", "Abort", "Прервать"},
    {"strButtonRetry", "Retry", "Повторить"},
    {"strButtonIgnore", "Ignore", "Пропустить"},
    // Why a file the user named is not written.
    {"strFileNameMissing", "No file name was given", "Не указано имя файла"},
    {"strFileNotRegular", "It is not a regular file", "Это не обычный файл"},
    {"strFileReadOnly", "The file is read-only", "Файл доступен только для чтения"},
    // The separators numbers and dates are shown with in each language (one character each).
    {"strDecimalSeparator", ".", ","},
    {"strThousandSeparator", ",", " "},
    {"strDateSeparator", ".", "."},
    {"strTimeSeparator", ":", ":"},
};
}  // namespace
const std::span<const TextEntry> kAppTexts{kTable};
}  // namespace vmx::app
