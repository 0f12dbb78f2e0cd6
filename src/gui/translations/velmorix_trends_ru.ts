<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::TrendsFeature</name>
    <message>
        <source>Show trend</source>
        <translation>Показать тренд</translation>
    </message>
    <message>
        <source>The checked FFT spectra stacked over time, with the limit-crossing forecast</source>
        <translation>Отмеченные спектры БПФ во времени, с прогнозом выхода за пределы</translation>
    </message>
</context>
<context>
    <name>vmx::gui::StackWindow</name>
    <message>
        <source>FFT stack view</source>
        <translation>Наложение спектров БПФ</translation>
    </message>
    <message>
        <source>Unit mode</source>
        <translation>Единицы</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Смещение</translation>
    </message>
    <message>
        <source>Forecast</source>
        <translation>Прогноз</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>Elevation</source>
        <translation>Наклон</translation>
    </message>
    <message>
        <source>Vert. offset</source>
        <translation>Верт. смещение</translation>
    </message>
    <message>
        <source>Horz. offset</source>
        <translation>Гориз. смещение</translation>
    </message>
    <message>
        <source>Trend on sample</source>
        <translation>Тренд по участку</translation>
    </message>
    <message>
        <source>Forecast of the level of the shown band</source>
        <translation>Прогноз уровня показанной полосы</translation>
    </message>
    <message>
        <source>Trend on cursor</source>
        <translation>Тренд по курсору</translation>
    </message>
    <message>
        <source>Forecast of the amplitude at the cursor</source>
        <translation>Прогноз амплитуды на курсоре</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Измерения</translation>
    </message>
    <message>
        <source>Amlitude</source>
        <translation>Амплитуда</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>Фаза</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ForecastWindow</name>
    <message>
        <source>Limit crossing date forecast</source>
        <translation>Прогноз даты выхода за пределы</translation>
    </message>
    <message>
        <source>Bottom limit</source>
        <translation>Нижний предел</translation>
    </message>
    <message>
        <source>  Top limit</source>
        <translation>  Верхний предел</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Draw the forecast for these limits</source>
        <translation>Построить прогноз для этих пределов</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; не является допустимым числом</translation>
    </message>
    <message>
        <source>for</source>
        <translation>для</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
</context>
<context>
    <name>vmx::gui::NodeResourceTab</name>
    <message>
        <source>Residual life</source>
        <translation>Остаточный ресурс</translation>
    </message>
    <message>
        <source>Enter run</source>
        <translation>Ввести пробег</translation>
    </message>
</context>
</TS>
