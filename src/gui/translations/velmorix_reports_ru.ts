<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
</context>
<context>
    <name>vmx::gui::CatalogueDialog</name>
    <message>
        <source>Graphics catalog forming</source>
        <translation>Формирование каталога графиков</translation>
    </message>
    <message>
        <source>include masks</source>
        <translation>включить маски</translation>
    </message>
    <message>
        <source>by decibels</source>
        <translation>в децибелах</translation>
    </message>
    <message>
        <source>include properties</source>
        <translation>включить свойства</translation>
    </message>
    <message>
        <source>include linear masks</source>
        <translation>включить линейные маски</translation>
    </message>
    <message>
        <source>colored spectrum</source>
        <translation>цветной спектр</translation>
    </message>
    <message>
        <source>name and path only</source>
        <translation>только имя и путь</translation>
    </message>
    <message>
        <source>Page orientation</source>
        <translation>Ориентация страницы</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Книжная</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Альбомная</translation>
    </message>
    <message>
        <source>Initial settings</source>
        <translation>Начальные установки</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Сформировать</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ReportsFeature</name>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Print data</source>
        <translation>Печать данных</translation>
    </message>
    <message>
        <source>Spectrum catalogue</source>
        <translation>Каталог спектров</translation>
    </message>
    <message>
        <source>Complex report</source>
        <translation>Комплексный отчёт</translation>
    </message>
    <message>
        <source>Printer setup...</source>
        <translation>Настройка принтера...</translation>
    </message>
    <message>
        <source>The selected nodes hold no spectra, time signals or octave spectra: the catalogue has nothing to print.</source>
        <translation>В выбранных узлах нет спектров, временных сигналов и октавных спектров: каталогу нечего печатать.</translation>
    </message>
</context>
</TS>
