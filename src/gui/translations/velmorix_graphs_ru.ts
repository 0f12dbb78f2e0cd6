<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::GraphsFeature</name>
    <message>
        <source>The point has no measurements. A spectrum mask is shown on a blank spectrum attached to the point&apos;s first measurement: place or add a measurement on the point first.</source>
        <translation>У точки нет измерений. Спектральная маска показывается на пустом спектре, привязанном к первому измерению точки: сначала поместите или добавьте измерение в точку.</translation>
    </message>
    <message>
        <source>Open graph</source>
        <translation>Открыть график</translation>
    </message>
    <message>
        <source>Open the measurement in the graph window</source>
        <translation>Открыть измерение в окне графика</translation>
    </message>
</context>
<context>
    <name>vmx::gui::GraphWindow</name>
    <message>
        <source>Main</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>Pointer</source>
        <translation>Указатель</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Zoom 100%</source>
        <translation>Масштаб 100%</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Влево</translation>
    </message>
    <message>
        <source>Move the pointer left</source>
        <translation>Сдвинуть указатель влево</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Вправо</translation>
    </message>
    <message>
        <source>Move the pointer right</source>
        <translation>Сдвинуть указатель вправо</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Лог</translation>
    </message>
    <message>
        <source>Logarithmic axes</source>
        <translation>Логарифмические оси</translation>
    </message>
    <message>
        <source>X-Axis</source>
        <translation>Ось X</translation>
    </message>
    <message>
        <source>Y-Axis</source>
        <translation>Ось Y</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Сохранить рисунок</translation>
    </message>
    <message>
        <source>Save the chart as a picture</source>
        <translation>Сохранить график как рисунок</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Print the chart</source>
        <translation>Печать графика</translation>
    </message>
    <message>
        <source>Printer setup</source>
        <translation>Настройка принтера</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Close window</source>
        <translation>Закрыть окно</translation>
    </message>
    <message>
        <source>Value of frequency in the point</source>
        <translation>Значение частоты в точке</translation>
    </message>
    <message>
        <source>Value of amplitude in the point</source>
        <translation>Значение амплитуды в точке</translation>
    </message>
    <message>
        <source>Value of frequency under the mouse pointer</source>
        <translation>Значение частоты под указателем мыши</translation>
    </message>
    <message>
        <source>Value of frequency in the end if the region</source>
        <translation>Значение частоты в конце области</translation>
    </message>
    <message>
        <source>General level for the selected region</source>
        <translation>Общий уровень для выбранной области</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Строка состояния</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>From</source>
        <translation>От</translation>
    </message>
    <message>
        <source>To</source>
        <translation>До</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Уровень</translation>
    </message>
</context>
<context>
    <name>vmx::gui::SpectrumWindow</name>
    <message>
        <source>The mask is saved.</source>
        <translation>Маска сохранена.</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Structured file (*.prn)</source>
        <translation>Структурированный файл (*.prn)</translation>
    </message>
    <message>
        <source>Units: acceleration, velocity, displacement</source>
        <translation>Единицы: ускорение, скорость, перемещение</translation>
    </message>
    <message>
        <source>Amplitudes in dB</source>
        <translation>Амплитуды в дБ</translation>
    </message>
    <message>
        <source>Phase markers</source>
        <translation>Фазовые метки</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Легенда</translation>
    </message>
    <message>
        <source>Show the legend</source>
        <translation>Показать легенду</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Сетка</translation>
    </message>
    <message>
        <source>Show the grid</source>
        <translation>Показать сетку</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Export the curve to a text file</source>
        <translation>Экспорт кривой в текстовый файл</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Show the value at the cursor</source>
        <translation>Показать значение у курсора</translation>
    </message>
    <message>
        <source>3 lines</source>
        <translation>3 линии</translation>
    </message>
    <message>
        <source>FFT value by three lines</source>
        <translation>Значение БПФ по трём линиям</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Измерения</translation>
    </message>
    <message>
        <source>Characteristic frequencies</source>
        <translation>Характерные частоты</translation>
    </message>
    <message>
        <source>Characteristic frequencies (brief)</source>
        <translation>Характерные частоты (кратко)</translation>
    </message>
    <message>
        <source>Activate spectrum</source>
        <translation>Активировать спектр</translation>
    </message>
    <message>
        <source>Harmonicts</source>
        <translation>Гармоники</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Маска</translation>
    </message>
    <message>
        <source>Linear mask</source>
        <translation>Линейная маска</translation>
    </message>
    <message>
        <source>Defect%1</source>
        <translation>Дефект%1</translation>
    </message>
    <message>
        <source>APFC</source>
        <translation>АФЧХ</translation>
    </message>
    <message>
        <source>Middle line</source>
        <translation>Средняя линия</translation>
    </message>
    <message>
        <source>Defect type</source>
        <translation>Тип дефекта</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Комментарии</translation>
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
        <source>Sidebands</source>
        <translation>Боковые полосы</translation>
    </message>
    <message>
        <source>Sideband spacing, Hz</source>
        <translation>Шаг боковых полос, Гц</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Redraw the markers</source>
        <translation>Перерисовать метки</translation>
    </message>
    <message>
        <source>Select mask</source>
        <translation>Выбрать маску</translation>
    </message>
    <message>
        <source>Choose the spectrum mask of the point</source>
        <translation>Выбрать спектральную маску точки</translation>
    </message>
    <message>
        <source>Unlink mask</source>
        <translation>Отвязать маску</translation>
    </message>
    <message>
        <source>Unlink mask from the current point</source>
        <translation>Отвязать маску от текущей точки</translation>
    </message>
    <message>
        <source>Create mask</source>
        <translation>Создать маску</translation>
    </message>
    <message>
        <source>Create a mask from the spectrum</source>
        <translation>Создать маску по спектру</translation>
    </message>
    <message>
        <source>Save mask</source>
        <translation>Сохранить маску</translation>
    </message>
    <message>
        <source>Save the mask</source>
        <translation>Сохранить маску</translation>
    </message>
    <message>
        <source>Edit mask</source>
        <translation>Правка маски</translation>
    </message>
    <message>
        <source>Edit the mask with Ctrl and the arrow keys</source>
        <translation>Правка маски клавишами Ctrl и стрелками</translation>
    </message>
    <message>
        <source>Offset of mask by frequency (in lines)</source>
        <translation>Смещение маски по частоте (в линиях)</translation>
    </message>
    <message>
        <source>Offset of mask by amplitude (in %)</source>
        <translation>Смещение маски по амплитуде (в %)</translation>
    </message>
    <message>
        <source>Select linear mask</source>
        <translation>Выбрать линейную маску</translation>
    </message>
    <message>
        <source>Choose the linear mask of the point</source>
        <translation>Выбрать линейную маску точки</translation>
    </message>
    <message>
        <source>Unlink linear mask</source>
        <translation>Отвязать линейную маску</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Active lines of the linear mask</source>
        <translation>Активные линии линейной маски</translation>
    </message>
    <message>
        <source>Active value of tachometer in point, rpm</source>
        <translation>Активное значение тахометра в точке, об/мин</translation>
    </message>
    <message>
        <source>Tacho</source>
        <translation>Тахо</translation>
    </message>
    <message>
        <source>Take the stored tachometer reading</source>
        <translation>Взять сохранённое показание тахометра</translation>
    </message>
    <message>
        <source>Refine</source>
        <translation>Уточнить</translation>
    </message>
    <message>
        <source>Refine the rotation frequency</source>
        <translation>Уточнить частоту вращения</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Амплитуда</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>Фаза</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ChartSaving</name>
    <message>
        <source>Save as</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>PNG picture (*.png);;JPEG picture (*.jpg *.jpeg);;BMP picture (*.bmp);;PDF drawing (*.pdf);;SVG drawing (*.svg)</source>
        <translation>Рисунок PNG (*.png);;Рисунок JPEG (*.jpg *.jpeg);;Рисунок BMP (*.bmp);;Чертёж PDF (*.pdf);;Чертёж SVG (*.svg)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
</context>
</TS>
