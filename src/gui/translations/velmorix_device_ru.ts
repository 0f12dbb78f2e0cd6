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
