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
</context>
</TS>
