<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::HelpFeature</name>
    <message>
        <source>Tip</source>
        <translation>Совет</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>Orvanta on web</source>
        <translation>Orvanta в Интернете</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>User&apos;s guide</source>
        <translation>Руководство пользователя</translation>
    </message>
    <message>
        <source>No web browser could be started. The web site is %1</source>
        <translation>Не удалось запустить браузер. Адрес сайта: %1</translation>
    </message>
</context>
<context>
    <name>vmx::gui::UserGuideWindow</name>
    <message>
        <source>User&apos;s guide - %1</source>
        <translation>Руководство пользователя - %1</translation>
    </message>
    <message>
        <source>User&apos;s guide</source>
        <translation>Руководство пользователя</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Содержание</translation>
    </message>
</context>
</TS>
