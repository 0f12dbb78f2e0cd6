<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>vmx::gui::MaskChoiceDialog</name>
    <message>
        <source>Delete mask "%1" ?</source>
        <translation>Удалить маску "%1" ?</translation>
    </message>
    <message>
        <source>Mask select</source>
        <translation>Выбор маски</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Subtype</source>
        <translation>Подтип</translation>
    </message>
    <message>
        <source>Min frequency</source>
        <translation>Мин. частота</translation>
    </message>
    <message>
        <source>Max frequency</source>
        <translation>Макс. частота</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Link selected mask to the point</source>
        <translation>Привязать выбранную маску к точке</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmx::gui::LinearMaskCatalogue</name>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Copy the mask into a new one</source>
        <translation>Скопировать маску в новую</translation>
    </message>
    <message>
        <source>Delete mask "%1" ?</source>
        <translation>Удалить маску "%1" ?</translation>
    </message>
    <message>
        <source>Bearings (linear masks parameters)</source>
        <translation>Подшипники (параметры линейных масок)</translation>
    </message>
    <message>
        <source>Linear masks</source>
        <translation>Линейные маски</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::LinearMaskEditor</name>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Lines expected. Press "Add" button to add lines or "Cancel" to close window without saving changes</source>
        <translation>Нет линий. Нажмите "Добавить", чтобы добавить линии, или "Отмена", чтобы закрыть окно без сохранения изменений</translation>
    </message>
    <message>
        <source>Create set of koefficients</source>
        <translation>Создание набора коэффициентов</translation>
    </message>
    <message>
        <source>Edit set of coefficients</source>
        <translation>Изменение набора коэффициентов</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Bearing form factor</source>
        <translation>Геометрия подшипника</translation>
    </message>
    <message>
        <source>Number of balls</source>
        <translation>Число тел качения</translation>
    </message>
    <message>
        <source>Ball diameter</source>
        <translation>Диаметр тела качения</translation>
    </message>
    <message>
        <source>Contact angle</source>
        <translation>Угол контакта</translation>
    </message>
    <message>
        <source>Separator diameter</source>
        <translation>Диаметр сепаратора</translation>
    </message>
    <message>
        <source>Outer diameter</source>
        <translation>Наружный диаметр</translation>
    </message>
    <message>
        <source>Inner diameter</source>
        <translation>Внутренний диаметр</translation>
    </message>
    <message>
        <source>Koefficient</source>
        <translation>Коэффициент</translation>
    </message>
    <message>
        <source>Harmonics</source>
        <translation>Гармоники</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Активна</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation>Удалить линию</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ActiveLinesDialog</name>
    <message>
        <source>Active lines</source>
        <translation>Активные линии</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmx::gui::MiddleLineDialog</name>
    <message>
        <source>Middle line</source>
        <translation>Средняя линия</translation>
    </message>
    <message>
        <source>K1</source>
        <translation>K1</translation>
    </message>
    <message>
        <source>K2</source>
        <translation>K2</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Количество</translation>
    </message>
    <message>
        <source>Skew</source>
        <translation>Сдвиг</translation>
    </message>
    <message>
        <source>Squeeze</source>
        <translation>Сжатие</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::ZoneEditor</name>
    <message>
        <source>Threshold %1: "%2" is not a number.</source>
        <translation>Порог %1: "%2" не является числом.</translation>
    </message>
    <message>
        <source>Below</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Above</source>
        <translation>Выше</translation>
    </message>
</context>
<context>
    <name>vmx::gui::DefectTypesDialog</name>
    <message>
        <source>Defect types cannot be deleted.</source>
        <translation>Типы дефектов не удаляются.</translation>
    </message>
    <message>
        <source>Defects</source>
        <translation>Дефекты</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Threshold N1</source>
        <translation>Порог N1</translation>
    </message>
    <message>
        <source>Threshold N2</source>
        <translation>Порог N2</translation>
    </message>
    <message>
        <source>Threshold N3</source>
        <translation>Порог N3</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::DefectEditor</name>
    <message>
        <source>[Fvr]   - Rotation frequency</source>
        <translation>[Fvr]   - Частота вращения</translation>
    </message>
    <message>
        <source>[Fout]  - Rotation frequency on outer diameter</source>
        <translation>[Fout]  - Частота вращения по наружному диаметру</translation>
    </message>
    <message>
        <source>[Fin]   - Rotation frequency on inner diameter</source>
        <translation>[Fin]   - Частота вращения по внутреннему диаметру</translation>
    </message>
    <message>
        <source>[Fball] - Ball or roller rotation frequency</source>
        <translation>[Fball] - Частота вращения шарика или ролика</translation>
    </message>
    <message>
        <source>[Fsep]  - Separator rotation frequency</source>
        <translation>[Fsep]  - Частота вращения сепаратора</translation>
    </message>
    <message>
        <source>[z]     - Rolling solid quantity</source>
        <translation>[z]     - Число тел качения</translation>
    </message>
    <message>
        <source>Harmonic=0 - All harmonics on interval</source>
        <translation>Гармоника=0 - Все гармоники на интервале</translation>
    </message>
    <message>
        <source>Harmonic=n -  n harmonics on interval</source>
        <translation>Гармоника=n -  n гармоник на интервале</translation>
    </message>
    <message>
        <source>Line %1: the harmonic count "%2" must be a whole number from 0 to 65535.</source>
        <translation>Линия %1: число гармоник "%2" должно быть целым числом от 0 до 65535.</translation>
    </message>
    <message>
        <source>Defect</source>
        <translation>Дефект</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Ampl</source>
        <translation>Ампл</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Harmonic</source>
        <translation>Гармоника</translation>
    </message>
    <message>
        <source>Add line</source>
        <translation>Добавить линию</translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation>Удалить линию</translation>
    </message>
    <message>
        <source>Parameter list</source>
        <translation>Список параметров</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::BearingTypesDialog</name>
    <message>
        <source>"%1" is a built-in bearing type and cannot be deleted.</source>
        <translation>"%1" - встроенный тип подшипника, его нельзя удалить.</translation>
    </message>
    <message>
        <source>Delete bearing type "%1" ?</source>
        <translation>Удалить тип подшипника "%1" ?</translation>
    </message>
    <message>
        <source>Bearing</source>
        <translation>Подшипник</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Node name</source>
        <translation>Название узла</translation>
    </message>
    <message>
        <source>Bearing(dBm)</source>
        <translation>Подшипник(dBm)</translation>
    </message>
    <message>
        <source>Lubricant(dBc)</source>
        <translation>Смазка(dBc)</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::MaskPage</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add bearing type</source>
        <translation>Добавить тип подшипника</translation>
    </message>
    <message>
        <source>The maximum frequency must be above the minimum frequency.</source>
        <translation>Максимальная частота должна быть больше минимальной.</translation>
    </message>
    <message>
        <source>(masks not defined)</source>
        <translation>(маски не заданы)</translation>
    </message>
    <message>
        <source>Rename mask</source>
        <translation>Переименование маски</translation>
    </message>
    <message>
        <source>Enter new name:</source>
        <translation>Введите новое название:</translation>
    </message>
    <message>
        <source>Unlink mask "%1" from the point?</source>
        <translation>Отвязать маску "%1" от точки?</translation>
    </message>
    <message>
        <source>Delete mask "%1" ?</source>
        <translation>Удалить маску "%1" ?</translation>
    </message>
    <message>
        <source>Masks</source>
        <translation>Маски</translation>
    </message>
    <message>
        <source>Data type</source>
        <translation>Тип данных</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Min frequency</source>
        <translation>Мин. частота</translation>
    </message>
    <message>
        <source>Max frequency</source>
        <translation>Макс. частота</translation>
    </message>
    <message>
        <source>Show mask</source>
        <translation>Показать маску</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Отвязать</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>vmx::gui::MasksFeature</name>
    <message>
        <source>Linear masks</source>
        <translation>Линейные маски</translation>
    </message>
    <message>
        <source>Defects</source>
        <translation>Дефекты</translation>
    </message>
    <message>
        <source>Processing of Linear masks reference</source>
        <translation>Обработка справочника линейных масок</translation>
    </message>
    <message>
        <source>You started processing of Linear masks reference.</source>
        <translation>Вы начали обработку справочника линейных масок.</translation>
    </message>
    <message>
        <source>If you will push "Yes" it should replace description of lines with its english translation in current database.</source>
        <translation>Если вы нажмёте "Да", описания линий в текущей базе данных будут заменены их переводом на текущий язык.</translation>
    </message>
    <message>
        <source>If you had modified description of lines all modification should be lost due continue the processing.</source>
        <translation>Если вы изменяли описания линий, все изменения будут потеряны при продолжении обработки.</translation>
    </message>
    <message>
        <source>Continue?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Processing of Linear masks reference is finished.</source>
        <translation>Обработка справочника линейных масок завершена.</translation>
    </message>
</context>
</TS>
