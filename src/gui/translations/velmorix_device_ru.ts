<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::DeviceFeature</name>
    <message>
        <source>Read data from device</source>
        <translation>Прочитать данные из прибора</translation>
    </message>
    <message>
        <source>Download data from the device</source>
        <translation>Загрузить данные из прибора</translation>
    </message>
    <message>
        <source>Read routes</source>
        <translation>Прочитать маршруты</translation>
    </message>
    <message>
        <source>Read routes from the device</source>
        <translation>Прочитать маршруты из прибора</translation>
    </message>
    <message>
        <source>Place data here</source>
        <translation>Поместить данные сюда</translation>
    </message>
    <message>
        <source>Place read data to the current mode</source>
        <translation>Поместить прочитанные данные в текущий узел</translation>
    </message>
    <message>
        <source>Load buffer</source>
        <translation>Загрузить буфер</translation>
    </message>
    <message>
        <source>Save buffer</source>
        <translation>Сохранить буфер</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>The database is read only: nothing was placed.</source>
        <translation>База данных открыта только для чтения: ничего не размещено.</translation>
    </message>
    <message>
        <source>Placing cancelled: nothing was written.</source>
        <translation>Размещение отменено: ничего не записано.</translation>
    </message>
    <message>
        <source>Placed: %1 measurements added, %2 replaced, %3 skipped; %4 nodes created.</source>
        <translation>Размещено: добавлено замеров %1, заменено %2, пропущено %3; создано узлов %4.</translation>
    </message>
    <message>
        <source>No device was found. Check that the instrument is connected and switched on, and which devices and folders the settings let the program search.</source>
        <translation>Прибор не найден. Проверьте, что прибор подключён и включён и какие приборы и папки разрешено искать в настройках.</translation>
    </message>
    <message>
        <source>%1 was found, but this program cannot read data from it.</source>
        <translation>Найден прибор %1, но программа не может читать из него данные.</translation>
    </message>
    <message>
        <source>Write data to device</source>
        <translation>Записать данные в прибор</translation>
    </message>
    <message>
        <source>Upload selected data to the device</source>
        <translation>Загрузить выбранные данные в прибор</translation>
    </message>
</context>
<context>
    <name>vmx::gui::RoutesFileDialog</name>
    <message>
        <source>Routes file action</source>
        <translation>Действие с файлом маршрутов</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Обновить</translation>
    </message>
    <message>
        <source>Update &amp;all</source>
        <translation>Обновить &amp;все</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Перезаписать</translation>
    </message>
    <message>
        <source>O&amp;verwrite all</source>
        <translation>П&amp;ерезаписать все</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>П&amp;ропустить</translation>
    </message>
    <message>
        <source>S&amp;kip all</source>
        <translation>Пропустить в&amp;се</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
