<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>vmx::gui::AboutDialog</name>
    <message>
        <source>About %1</source>
        <translation>О программе %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>Built %1</source>
        <translation>Сборка от %1</translation>
    </message>
    <message>
        <source>Operating system:</source>
        <translation>Операционная система:</translation>
    </message>
    <message>
        <source>Processors:</source>
        <translation>Процессоры:</translation>
    </message>
    <message>
        <source>Questions and suggestions:</source>
        <translation>Вопросы и предложения:</translation>
    </message>
</context>
<context>
    <name>vmx::gui::AttributeModel</name>
    <message>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Attribute</source>
        <translation>Атрибут</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
</context>
<context>
    <name>vmx::gui::DeviceChoiceDialog</name>
    <message>
        <source>Device choice</source>
        <translation>Выбор прибора</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation>Выбрать папку...</translation>
    </message>
    <message>
        <source>Recently choosen</source>
        <translation>Недавно выбранные</translation>
    </message>
    <message>
        <source>Select the directory for loading</source>
        <translation>Выберите папку для загрузки</translation>
    </message>
    <message>
        <source>Choose a device in the list, then press OK.</source>
        <translation>Выберите прибор в списке и нажмите OK.</translation>
    </message>
</context>
<context>
    <name>vmx::gui::DeviceInfoDialog</name>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>%1 not detected</source>
        <translation>%1 не обнаружен</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Серийный номер</translation>
    </message>
    <message>
        <source>Memory size</source>
        <translation>Объём памяти</translation>
    </message>
    <message>
        <source>Memory free</source>
        <translation>Свободно памяти</translation>
    </message>
    <message>
        <source>Used for data</source>
        <translation>Занято данными</translation>
    </message>
    <message>
        <source>Battery (V)</source>
        <translation>Аккумулятор (В)</translation>
    </message>
    <message>
        <source>Lithium battery (V)</source>
        <translation>Литиевая батарея (В)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Выбрано</translation>
    </message>
    <message>
        <source>Paths</source>
        <translation>Маршрутов</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Точек</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Записей</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
</context>
<context>
    <name>vmx::gui::DatabaseErrorDialog</name>
    <message>
        <source>Database error</source>
        <translation>Ошибка базы данных</translation>
    </message>
    <message>
        <source>&lt;&lt; Details</source>
        <translation>&lt;&lt; Подробно</translation>
    </message>
    <message>
        <source>Details &gt;&gt;</source>
        <translation>Подробно &gt;&gt;</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Copy the message and the error codes to the clipboard</source>
        <translation>Копировать сообщение и коды ошибки в буфер обмена</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&lt; Previous</source>
        <translation>&lt; Предыдущая</translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation>Следующая &gt;</translation>
    </message>
    <message>
        <source>Error %1 of %2</source>
        <translation>Ошибка %1 из %2</translation>
    </message>
</context>
<context>
    <name>vmx::gui::MemoEditor</name>
    <message>
        <source>Changing a memo</source>
        <translation>Изменение заметки</translation>
    </message>
</context>
<context>
    <name>vmx::gui::NodePages</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Рисунок</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Данные</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Спектр</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Маска</translation>
    </message>
    <message>
        <source>Node resourse</source>
        <translation>Ресурс узла</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Атрибуты</translation>
    </message>
    <message>
        <source>Change a memo</source>
        <translation>Изменить заметку</translation>
    </message>
    <message>
        <source>Filter by</source>
        <translation>Фильтр по</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Нет данных</translation>
    </message>
    <message>
        <source>Calculating data</source>
        <translation>Расчёт данных</translation>
    </message>
    <message>
        <source>Visualizing data</source>
        <translation>Отображение данных</translation>
    </message>
    <message>
        <source>Filling data tables</source>
        <translation>Заполнение таблиц данных</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Снять фильтр</translation>
    </message>
    <message>
        <source>Set filter</source>
        <translation>Установить фильтр</translation>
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
        <source>Are you sure you want to delete current memo?</source>
        <translation>Вы действительно хотите удалить текущую заметку?</translation>
    </message>
</context>
<context>
    <name>vmx::gui::PreviewChart</name>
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
</context>
<context>
    <name>vmx::gui::RemarkModel</name>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>Заметка</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TipDialog</name>
    <message>
        <source>The plant tree has five levels: plant, workshop, route, measuring point and measurement. Measurements read from an instrument are placed on the point with the same name, and missing levels are created for you.</source>
        <translation>Дерево предприятия имеет пять уровней: предприятие, цех, маршрут, точка измерения и измерение. Измерения, считанные с прибора, помещаются в точку с тем же именем, а недостающие уровни создаются автоматически.</translation>
    </message>
    <message>
        <source>Press F3 to read data from the instrument. What was read appears in the &quot;Data in device&quot; tree; select a node of your own tree and choose &quot;Place data here&quot; to file it.</source>
        <translation>Нажмите F3, чтобы считать данные с прибора. Считанное появится в дереве &quot;Данные в приборе&quot;; выберите узел своего дерева и выполните &quot;Поместить данные сюда&quot;, чтобы сохранить их.</translation>
    </message>
    <message>
        <source>The page control remembers the tab you last used for each kind of node: the next FFT spectrum you select opens on the same tab as the last one you left.</source>
        <translation>Для каждого вида узлов запоминается последняя открытая вкладка: следующий выбранный спектр БПФ откроется на той же вкладке, на которой вы оставили предыдущий.</translation>
    </message>
    <message>
        <source>Right-click the preview chart of the &quot;Spectrum&quot; tab to zoom in or out; &quot;Zoom 100%&quot; brings back the whole record.</source>
        <translation>Щёлкните правой кнопкой по графику на вкладке &quot;Спектр&quot;, чтобы увеличить или уменьшить его; &quot;Масштаб 100%&quot; возвращает запись целиком.</translation>
    </message>
    <message>
        <source>On the &quot;Data&quot; tab of an FFT spectrum, choose a quantity and a value in dB under &quot;Filter by&quot; and press &quot;Set filter&quot; to see only the lines close to the highest peak.</source>
        <translation>На вкладке &quot;Данные&quot; спектра БПФ выберите величину и значение в дБ в поле &quot;Фильтр по&quot; и нажмите &quot;Установить фильтр&quot;, чтобы видеть только линии, близкие к наибольшему пику.</translation>
    </message>
    <message>
        <source>Every node can carry dated remarks. Use &quot;Insert&quot; on the &quot;Picture&quot; tab to add one and double-click its text to change it; remarks are saved when you move to another node.</source>
        <translation>К каждому узлу можно добавлять заметки с датой. Кнопка &quot;Вставить&quot; на вкладке &quot;Рисунок&quot; добавляет заметку, двойной щелчок по тексту позволяет изменить её; заметки сохраняются при переходе к другому узлу.</translation>
    </message>
    <message>
        <source>Attributes such as the company, machine or bearing type are set on the &quot;Attributes&quot; tab. A measurement shows the attributes of its nearest point, route, workshop or plant.</source>
        <translation>Атрибуты, например предприятие, агрегат или тип подшипника, задаются на вкладке &quot;Атрибуты&quot;. Измерение показывает атрибуты ближайшей точки, маршрута, цеха или предприятия.</translation>
    </message>
    <message>
        <source>Check several routes or points (Ins or Space) to work on all of them at once: printing and deleting use the checked nodes.</source>
        <translation>Отметьте несколько маршрутов или точек (Ins или пробел), чтобы работать со всеми сразу: печать и удаление используют отмеченные узлы.</translation>
    </message>
    <message>
        <source>Drag a node with the mouse to move it; hold Ctrl to copy it instead. Dropping onto the additional tree copies the whole branch into the other database.</source>
        <translation>Перетащите узел мышью, чтобы переместить его; с нажатой клавишей Ctrl узел копируется. Перетаскивание в дополнительное дерево копирует всю ветвь в другую базу данных.</translation>
    </message>
    <message>
        <source>A measurement template on a point (Ctrl+Ins) tells the instrument what to measure there.</source>
        <translation>Шаблон измерения в точке (Ctrl+Ins) задаёт прибору, что в ней измерять.</translation>
    </message>
    <message>
        <source>The databases you opened before are listed under &quot;Select DB...&quot; in the File menu: choose one to open it in the tree that is current.</source>
        <translation>Открывавшиеся ранее базы данных перечислены в пункте &quot;Выбрать БД...&quot; меню &quot;Файл&quot;: выберите одну, чтобы открыть её в текущем дереве.</translation>
    </message>
    <message>
        <source>Nodes you delete are only marked as deleted until you choose &quot;Remove deleted&quot;, so a mistake can be undone with &quot;Restore&quot; while deleted nodes are shown.</source>
        <translation>Удалённые узлы лишь помечаются как удалённые до команды &quot;Удалить помеченные&quot;, поэтому ошибку можно исправить командой &quot;Восстановить&quot;, пока удалённые узлы показываются.</translation>
    </message>
    <message>
        <source>Tip of the day</source>
        <translation>Совет дня</translation>
    </message>
    <message>
        <source>Did you know...</source>
        <translation>А вы знаете, что...</translation>
    </message>
    <message>
        <source>Show tips at startup</source>
        <translation>Показывать советы при запуске</translation>
    </message>
    <message>
        <source>Next tip</source>
        <translation>Следующий совет</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>vmx::gui::WaitWindow</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>vmx::gui::TemplateParamsTab</name>
    <message>
        <source>Device</source>
        <translation>Прибор</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Vibration parameter</source>
        <translation>Параметр вибрации</translation>
    </message>
    <message>
        <source>Integrator</source>
        <translation>Интегратор</translation>
    </message>
    <message>
        <source>Envelope carrier, kHz</source>
        <translation>Несущая огибающей, кГц</translation>
    </message>
    <message>
        <source>Probe type</source>
        <translation>Тип датчика</translation>
    </message>
    <message>
        <source>Probe sensitivity</source>
        <translation>Чувствительность датчика</translation>
    </message>
    <message>
        <source>Amplifier mode, channel 1</source>
        <translation>Режим усилителя, канал 1</translation>
    </message>
    <message>
        <source>Input, channel 1</source>
        <translation>Вход, канал 1</translation>
    </message>
    <message>
        <source>Amplifier mode, channel 2</source>
        <translation>Режим усилителя, канал 2</translation>
    </message>
    <message>
        <source>Input, channel 2</source>
        <translation>Вход, канал 2</translation>
    </message>
    <message>
        <source>Amplifier parameters</source>
        <translation>Параметры усилителя</translation>
    </message>
    <message>
        <source>Tracking analysis</source>
        <translation>Следящий анализ</translation>
    </message>
    <message>
        <source>Sync*K</source>
        <translation>Sync*K</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>Фаза</translation>
    </message>
    <message>
        <source>Sample length x 1024</source>
        <translation>Длина выборки x 1024</translation>
    </message>
    <message>
        <source>Sample period</source>
        <translation>Период выборки</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Start mode</source>
        <translation>Режим старта</translation>
    </message>
    <message>
        <source>Delay, ms</source>
        <translation>Задержка, мс</translation>
    </message>
    <message>
        <source>Threshold, %</source>
        <translation>Порог, %</translation>
    </message>
    <message>
        <source>Number of lines</source>
        <translation>Число линий</translation>
    </message>
    <message>
        <source>Low-pass filter Fmax, Hz</source>
        <translation>ФНЧ Fmax, Гц</translation>
    </message>
    <message>
        <source>High-pass filter</source>
        <translation>ФВЧ</translation>
    </message>
    <message>
        <source>Window type</source>
        <translation>Тип окна</translation>
    </message>
    <message>
        <source>Averaging</source>
        <translation>Усреднение</translation>
    </message>
    <message>
        <source>Averaging domain</source>
        <translation>Область усреднения</translation>
    </message>
    <message>
        <source>Averaging count</source>
        <translation>Число усреднений</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>Repetition</source>
        <translation>Повторение</translation>
    </message>
    <message>
        <source>Start frequency, Hz</source>
        <translation>Начальная частота, Гц</translation>
    </message>
    <message>
        <source>End frequency, Hz</source>
        <translation>Конечная частота, Гц</translation>
    </message>
    <message>
        <source>Harmonic number</source>
        <translation>Номер гармоники</translation>
    </message>
    <message>
        <source>Number of points</source>
        <translation>Число точек</translation>
    </message>
    <message>
        <source>High-pass filter, Hz</source>
        <translation>ФВЧ, Гц</translation>
    </message>
    <message>
        <source>Low-pass filter, Hz</source>
        <translation>ФНЧ, Гц</translation>
    </message>
    <message>
        <source>Shaft diameter, mm</source>
        <translation>Диаметр вала, мм</translation>
    </message>
    <message>
        <source>Rotation frequency, rpm</source>
        <translation>Частота вращения, об/мин</translation>
    </message>
    <message>
        <source>Initial level, dB</source>
        <translation>Начальный уровень, дБ</translation>
    </message>
    <message>
        <source>Amplifier setup</source>
        <translation>Настройка усилителя</translation>
    </message>
    <message>
        <source>Planes number</source>
        <translation>Число плоскостей</translation>
    </message>
    <message>
        <source>Points number</source>
        <translation>Число точек</translation>
    </message>
    <message>
        <source>Unknown couplings</source>
        <translation>Неизвестные связи</translation>
    </message>
    <message>
        <source>Optimisations number</source>
        <translation>Число оптимизаций</translation>
    </message>
    <message>
        <source>Tacho setup angle, degrees</source>
        <translation>Угол установки тахометра, град.</translation>
    </message>
    <message>
        <source>Rotation frequency</source>
        <translation>Частота вращения</translation>
    </message>
    <message>
        <source>Measurement mode</source>
        <translation>Режим измерения</translation>
    </message>
    <message>
        <source>Carrier frequency, kHz</source>
        <translation>Несущая частота, кГц</translation>
    </message>
    <message>
        <source>Tear level</source>
        <translation>Уровень задира</translation>
    </message>
    <message>
        <source>Wear-off level</source>
        <translation>Уровень износа</translation>
    </message>
    <message>
        <source>Grip level</source>
        <translation>Уровень схватывания</translation>
    </message>
    <message>
        <source>Wear-off indication level</source>
        <translation>Уровень индикации износа</translation>
    </message>
    <message>
        <source>Grip indication level</source>
        <translation>Уровень индикации схватывания</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Единица</translation>
    </message>
</context>
</TS>
