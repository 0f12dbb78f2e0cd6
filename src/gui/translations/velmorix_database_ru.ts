<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::DatabaseFeature</name>
    <message>
        <source>Pack DB</source>
        <translation>Упаковать БД</translation>
    </message>
    <message>
        <source>Backup/restore manager</source>
        <translation>Менеджер резервного копирования</translation>
    </message>
    <message>
        <source>Copy DB</source>
        <translation>Копировать БД</translation>
    </message>
    <message>
        <source>Test/Cure DB...</source>
        <translation>Проверка/лечение БД...</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TransferDialog</name>
    <message>
        <source>Data transfer</source>
        <translation>Перенос данных</translation>
    </message>
    <message>
        <source>all data</source>
        <translation>все данные</translation>
    </message>
    <message>
        <source>1st level</source>
        <translation>1-й уровень</translation>
    </message>
    <message>
        <source>2nd level</source>
        <translation>2-й уровень</translation>
    </message>
    <message>
        <source>routes</source>
        <translation>маршруты</translation>
    </message>
    <message>
        <source>points</source>
        <translation>точки</translation>
    </message>
    <message>
        <source>measurements</source>
        <translation>замеры</translation>
    </message>
    <message>
        <source>replace</source>
        <translation>заменять</translation>
    </message>
    <message>
        <source>rename</source>
        <translation>переименовывать</translation>
    </message>
    <message>
        <source>not deleted</source>
        <translation>не удалённые</translation>
    </message>
    <message>
        <source>deleted</source>
        <translation>удалённые</translation>
    </message>
    <message>
        <source>used</source>
        <translation>используемые</translation>
    </message>
    <message>
        <source>links</source>
        <translation>связи</translation>
    </message>
    <message>
        <source>unused</source>
        <translation>неиспользуемые</translation>
    </message>
    <message>
        <source>report settings</source>
        <translation>настройки отчётов</translation>
    </message>
    <message>
        <source>semaphores</source>
        <translation>семафоры</translation>
    </message>
    <message>
        <source>mnemonic</source>
        <translation>мнемосхемы</translation>
    </message>
    <message>
        <source>Transfer</source>
        <translation>Перенести</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::BackupManagerDialog</name>
    <message>
        <source>Backup/restore manager</source>
        <translation>Менеджер резервного копирования</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановление</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Main database</source>
        <translation>Основная база данных</translation>
    </message>
    <message>
        <source>Additional database</source>
        <translation>Дополнительная база данных</translation>
    </message>
    <message>
        <source>create new database</source>
        <translation>создать новую базу данных</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Выполнить</translation>
    </message>
    <message>
        <source>Backup folder</source>
        <translation>Папка резервных копий</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TableRepairDialog</name>
    <message>
        <source>Test/Cure DB</source>
        <translation>Проверка/лечение БД</translation>
    </message>
    <message>
        <source>Fields:</source>
        <translation>Поля:</translation>
    </message>
    <message>
        <source>Record size:</source>
        <translation>Размер записи:</translation>
    </message>
    <message>
        <source>Indexes:</source>
        <translation>Индексы:</translation>
    </message>
    <message>
        <source>Validities:</source>
        <translation>Проверки значений:</translation>
    </message>
    <message>
        <source>References:</source>
        <translation>Ссылки:</translation>
    </message>
    <message>
        <source>Restructure version:</source>
        <translation>Версия структуры:</translation>
    </message>
    <message>
        <source>Aux passwords:</source>
        <translation>Доп. пароли:</translation>
    </message>
    <message>
        <source>Code page:</source>
        <translation>Кодовая страница:</translation>
    </message>
    <message>
        <source>Block size:</source>
        <translation>Размер блока:</translation>
    </message>
    <message>
        <source>Table level:</source>
        <translation>Уровень таблицы:</translation>
    </message>
    <message>
        <source>From folder:</source>
        <translation>Из папки:</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>Исправить</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
</TS>
