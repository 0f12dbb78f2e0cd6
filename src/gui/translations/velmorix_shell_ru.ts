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
        <source>Exit</source>
        <translation>Выход</translation>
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
        <source>Reload</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Reload the translation file</source>
        <translation>Перечитать файл перевода</translation>
    </message>
    <message>
        <source>Show data</source>
        <translation>Показать данные</translation>
    </message>
    <message>
        <source>Show spectrum</source>
        <translation>Показать спектр</translation>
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
        <source>(read only)</source>
        <translation>(только чтение)</translation>
    </message>
    <message>
        <source>Exit the program?</source>
        <translation>Выйти из программы?</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Прибор</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TreePanel</name>
    <message>
        <source>filter</source>
        <translation>фильтр</translation>
    </message>
</context>
<context>
    <name>vmx::gui::Workbench</name>
    <message>
        <source>Another copy of the program is running on this program home; each copy keeps its own data in device.</source>
        <translation>С этой же папкой программы работает другая её копия; у каждой копии свои данные в приборе.</translation>
    </message>
</context>
</TS>
