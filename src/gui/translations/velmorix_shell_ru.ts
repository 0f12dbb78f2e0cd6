<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>Select DB...</source>
        <translation>Выбрать БД...</translation>
    </message>
    <message>
        <source>Remove deleted</source>
        <translation>Удалить помеченные</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Язык</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Tool bar</source>
        <translation>Панель инструментов</translation>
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
        <source>Exit</source>
        <translation>Выход</translation>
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
        <source>Tip</source>
        <translation>Совет</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Tree panel</source>
        <translation>Панель дерева</translation>
    </message>
    <message>
        <source>Show/Hide list panel</source>
        <translation>Показать/скрыть панель списка</translation>
    </message>
    <message>
        <source>Data panel</source>
        <translation>Панель данных</translation>
    </message>
    <message>
        <source>Show/Hide data panel</source>
        <translation>Показать/скрыть панель данных</translation>
    </message>
    <message>
        <source>Additional tree</source>
        <translation>Дополнительное дерево</translation>
    </message>
    <message>
        <source>Show/Hide additional panel</source>
        <translation>Показать/скрыть дополнительную панель</translation>
    </message>
    <message>
        <source>Data in device tree</source>
        <translation>Дерево данных в приборе</translation>
    </message>
    <message>
        <source>Show/Hide data in device panel</source>
        <translation>Показать/скрыть панель данных в приборе</translation>
    </message>
    <message>
        <source>Side by side</source>
        <translation>Рядом</translation>
    </message>
    <message>
        <source>Vertical/horisontal panels arangement</source>
        <translation>Вертикальное/горизонтальное расположение панелей</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другой</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Измерения</translation>
    </message>
    <message>
        <source>Another measurements</source>
        <translation>Другие измерения</translation>
    </message>
    <message>
        <source>device</source>
        <translation>прибор</translation>
    </message>
    <message>
        <source>file</source>
        <translation>файл</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>пусто</translation>
    </message>
    <message>
        <source>Data in device (%1)</source>
        <translation>Данные в приборе (%1)</translation>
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
        <source>(read only)</source>
        <translation>(только чтение)</translation>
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
        <source>Exit the program?</source>
        <translation>Выйти из программы?</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TreePanel</name>
    <message>
        <source>filter</source>
        <translation>фильтр</translation>
    </message>
</context>
</TS>
