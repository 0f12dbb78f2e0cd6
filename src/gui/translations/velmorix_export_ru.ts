<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::ExportDialog</name>
    <message>
        <source>Export data</source>
        <translation>Экспорт данных</translation>
    </message>
    <message>
        <source>Microsoft Excel</source>
        <translation>Microsoft Excel</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Workbook (*.xlsx)</source>
        <translation>Книга (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV, a file for each measurement (*.csv)</source>
        <translation>CSV, файл на каждое измерение (*.csv)</translation>
    </message>
    <message>
        <source>Universal File Format 58 (*.unv)</source>
        <translation>Universal File Format 58 (*.unv)</translation>
    </message>
    <message>
        <source>different workbook for each point</source>
        <translation>отдельная книга для каждой точки</translation>
    </message>
    <message>
        <source>include path into worksheet name</source>
        <translation>включать путь в имя листа</translation>
    </message>
    <message>
        <source>worksheet names by measurements</source>
        <translation>имена листов по измерениям</translation>
    </message>
    <message>
        <source>Data format</source>
        <translation>Формат данных</translation>
    </message>
    <message>
        <source>Own quantity</source>
        <translation>Своя величина</translation>
    </message>
    <message>
        <source>in decibels</source>
        <translation>в децибелах</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>фильтр</translation>
    </message>
    <message>
        <source>deviation from maximum</source>
        <translation>отклонение от максимума</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> дБ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ExportFeature</name>
    <message>
        <source>Export measurements to Microsoft Excel</source>
        <translation>Экспорт измерений в Microsoft Excel</translation>
    </message>
    <message>
        <source>Export into folder</source>
        <translation>Экспорт в папку</translation>
    </message>
    <message>
        <source>Export data</source>
        <translation>Экспорт данных</translation>
    </message>
    <message>
        <source>Workbooks (*.xlsx)|*.xlsx</source>
        <translation>Книги (*.xlsx)|*.xlsx</translation>
    </message>
    <message>
        <source>Universal files (*.unv)|*.unv</source>
        <translation>Универсальные файлы (*.unv)|*.unv</translation>
    </message>
    <message numerus="yes">
        <source>Exported: %n file(s)</source>
        <translation>
            <numerusform>Экспортировано: %n файл</numerusform>
            <numerusform>Экспортировано: %n файла</numerusform>
            <numerusform>Экспортировано: %n файлов</numerusform>
        </translation>
    </message>
</context>
</TS>
