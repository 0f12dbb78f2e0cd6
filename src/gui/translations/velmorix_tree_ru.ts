<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::TreeFeature</name>
    <message>
        <source>Select DB...</source>
        <translation>Выбрать БД...</translation>
    </message>
    <message>
        <source>Remove deleted</source>
        <translation>Удалить помеченные</translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation>Обновить данные</translation>
    </message>
    <message>
        <source>Remove deleted in whole database</source>
        <translation>Удалить помеченные во всей базе</translation>
    </message>
    <message>
        <source>Remove deleted in selected nodes</source>
        <translation>Удалить помеченные в выбранных узлах</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add template</source>
        <translation>Добавить шаблон</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Select/Unselect</source>
        <translation>Выбрать/Снять выбор</translation>
    </message>
    <message>
        <source>Select levels</source>
        <translation>Выбрать уровни</translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation>Снять весь выбор</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Развернуть все</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Свернуть все</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>The database in the folder &quot;%1&quot; cannot be used.</source>
        <translation>Базу данных в папке &quot;%1&quot; невозможно использовать.</translation>
    </message>
    <message>
        <source>Select a database folder...</source>
        <translation>Выбрать папку базы данных...</translation>
    </message>
    <message>
        <source>Create an empty database...</source>
        <translation>Создать пустую базу данных...</translation>
    </message>
    <message>
        <source>Continue without data</source>
        <translation>Продолжить без данных</translation>
    </message>
    <message>
        <source>Select a database folder</source>
        <translation>Выбор папки базы данных</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(пусто)</translation>
    </message>
    <message>
        <source>Instrument:</source>
        <translation>Прибор:</translation>
    </message>
    <message>
        <source>Measurement kind:</source>
        <translation>Вид измерения:</translation>
    </message>
    <message>
        <source>Show deleted nodes</source>
        <translation>Показывать удалённые узлы</translation>
    </message>
    <message>
        <source>%1 nodes marked as deleted</source>
        <translation>Помечено как удалённые узлов: %1</translation>
    </message>
</context>
</TS>
