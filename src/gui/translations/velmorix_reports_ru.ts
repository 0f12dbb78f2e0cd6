<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Bearings defects</source>
        <translation>Дефекты подшипников</translation>
    </message>
    <message>
        <source>Print period</source>
        <translation>Период печати</translation>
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
    <message>
        <source>Print general vibration level</source>
        <translation>Печать общего уровня вибрации</translation>
    </message>
    <message>
        <source>Print FFT spectrum characteristic frequencies</source>
        <translation>Печать характерных частот спектра БПФ</translation>
    </message>
    <message>
        <source>Print FFT spectrum characteristic frequencies (short)</source>
        <translation>Печать характерных частот спектра БПФ (кратко)</translation>
    </message>
    <message>
        <source>Summary report</source>
        <translation>Сводный отчёт</translation>
    </message>
    <message>
        <source>Nothing to print: the selection holds no record of this report.</source>
        <translation>Печатать нечего: в выделении нет записей этого отчёта.</translation>
    </message>
    <message>
        <source>Nothing to print: %1 - %2.</source>
        <translation>Печатать нечего: %1 - %2.</translation>
    </message>
    <message>
        <source>The selection holds no measurement to print.</source>
        <translation>В выделении нет измерений для печати.</translation>
    </message>
    <message>
        <source>There is no report of %1.</source>
        <translation>Для вида %1 нет отчёта.</translation>
    </message>
    <message>
        <source>Preparing report ...</source>
        <translation>Подготовка отчёта ...</translation>
    </message>
    <message>
        <source>The selection holds no FFT spectrum or bearing measurement of a point.</source>
        <translation>В выделении нет спектров БПФ или измерений подшипников точки.</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ReportOptionsDialog</name>
    <message>
        <source>in decibels</source>
        <translation>в децибелах</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>фильтр</translation>
    </message>
    <message>
        <source>Filter measurements by value</source>
        <translation>Фильтровать измерения по значению</translation>
    </message>
    <message>
        <source>measurement mode</source>
        <translation>режим измерения</translation>
    </message>
    <message>
        <source>deviation from maximum</source>
        <translation>отклонение от максимума</translation>
    </message>
    <message>
        <source>show average data</source>
        <translation>показать усреднённые данные</translation>
    </message>
    <message>
        <source>arithmetic mean</source>
        <translation>среднее арифметическое</translation>
    </message>
    <message>
        <source>mean square value</source>
        <translation>среднеквадратичное значение</translation>
    </message>
    <message>
        <source>show average data only</source>
        <translation>показать только усреднённые данные</translation>
    </message>
    <message>
        <source>Average method</source>
        <translation>Метод усреднения</translation>
    </message>
    <message>
        <source>Page layout</source>
        <translation>Макет страницы</translation>
    </message>
    <message>
        <source>Data format</source>
        <translation>Формат данных</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Усреднение</translation>
    </message>
</context>
<context>
    <name>vmx::gui::SummaryDialog</name>
    <message>
        <source>Report settings</source>
        <translation>Настройки отчёта</translation>
    </message>
    <message>
        <source>Insert frequencies from bearing parameters for all measurement types</source>
        <translation>Вставить частоты из параметров подшипника для всех типов измерений</translation>
    </message>
    <message>
        <source>Insert frequencies from bearing parameters</source>
        <translation>Вставить частоты из параметров подшипника</translation>
    </message>
    <message>
        <source>Print a report</source>
        <translation>Печать отчёта</translation>
    </message>
    <message>
        <source>Save the changes</source>
        <translation>Сохранить изменения</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Point</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>Rot/Min</source>
        <translation>Об/мин</translation>
    </message>
    <message>
        <source>Frequency, Hz</source>
        <translation>Частота, Гц</translation>
    </message>
    <message>
        <source>Bearing type</source>
        <translation>Тип подшипника</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл</translation>
    </message>
    <message>
        <source>Harmonics</source>
        <translation>Гармоники</translation>
    </message>
    <message>
        <source>Subharmonics</source>
        <translation>Субгармоники</translation>
    </message>
    <message>
        <source>Modulations</source>
        <translation>Модуляции</translation>
    </message>
    <message>
        <source>Mod. frequency, Hz</source>
        <translation>Частота мод., Гц</translation>
    </message>
    <message>
        <source>print</source>
        <translation>печать</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>Frequency value must be defined!</source>
        <translation>Значение частоты должно быть задано!</translation>
    </message>
    <message>
        <source>Do you want to save changes before close!</source>
        <translation>Сохранить изменения перед закрытием!</translation>
    </message>
</context>
<context>
    <name>vmx::gui::PageLayoutBox</name>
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
        <source>columns number</source>
        <translation>количество колонок</translation>
    </message>
</context>
</TS>
