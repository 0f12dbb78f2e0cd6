"""Readable content of the catalogue rows shipped in a new, empty database.

Two kinds of rows live in InfoLevelTypes:
  * bearing condition types (LTYPE 0..11): shock-pulse thresholds for dBm (bearing state) and dBc
    (lubrication state) with a recommendation per zone;
  * defect types (LTYPE -1..-11): the characteristic lines of one bearing defect as formulas over the
    bearing frequencies of the point's linear mask, with thresholds of the defect level in percent.

Every text exists in English ("en") and Russian ("ru"). Line names and formulas are the same in both
languages and kept to ASCII: they are stored as single-byte strings inside DData, and the placeholders
themselves are Latin.

Formulas use integer literals only: numbers substituted for the placeholders are written with the
locale's decimal separator, so a literal such as 0.5 would read differently in a Russian locale.
"""

# Zones of every row: 1 below threshold 1, 2 between 1 and 2, 3 between 2 and 3, 4 above threshold 3.

# --- Bearing condition types -------------------------------------------------------------------------

# Recommendations on the bearing state (dBm zones) common to all bearing types.
DBM_TEXTS = {
    "en": [
        "Bearing condition is good. Continue routine monitoring.",
        "Early signs of bearing damage. Check the lubrication and the mounting, shorten the "
        "measurement interval.",
        "Significant bearing damage. Plan the bearing replacement at the next scheduled stop and "
        "measure more often until then.",
        "Severe bearing damage, risk of failure. Stop the machine as soon as possible and replace "
        "the bearing.",
    ],
    "ru": [
        "Состояние подшипника хорошее. Продолжайте плановый контроль.",
        "Начальная стадия развития дефектов подшипника. Проверьте смазку и монтаж, сократите "
        "интервал между измерениями.",
        "Значительные дефекты подшипника. Запланируйте замену подшипника при ближайшей плановой "
        "остановке, до замены контролируйте его чаще.",
        "Сильные дефекты подшипника, опасность разрушения. Остановите агрегат при первой "
        "возможности и замените подшипник.",
    ],
}

# Recommendations on the lubrication state (dBc zones): grease-lubricated bearings ...
DBC_TEXTS_GREASE = {
    "en": [
        "Lubrication is good.",
        "Lubrication is satisfactory. Add a partial amount of grease and measure again after the "
        "machine has run for a while.",
        "Lubrication is poor or contaminated. Replace the grease completely and check the seals.",
        "Lubricant is absent, the bearing runs dry. Lubricate at once. If the level stays high, "
        "check the bearing for damage and its mounting for excessive preload.",
    ],
    "ru": [
        "Состояние смазки хорошее.",
        "Состояние смазки удовлетворительное. Выполните частичное добавление смазки и повторите "
        "измерение после некоторого времени работы.",
        "Смазка недостаточна или загрязнена. Выполните полную замену смазки, проверьте уплотнения.",
        "Смазка отсутствует, подшипник работает всухую. Немедленно смажьте подшипник. Если "
        "уровень не снижается, проверьте подшипник на повреждения, а монтаж на избыточный натяг.",
    ],
}

# ... and oil-lubricated ones (gearboxes).
DBC_TEXTS_OIL = {
    "en": [
        "Lubrication is good.",
        "Lubrication is satisfactory. Check the oil level and top up.",
        "Lubrication is poor or the oil is contaminated. Change the oil, check the filter and the "
        "seals.",
        "Oil starvation, the bearing runs dry. Stop the machine, restore the oil supply and inspect "
        "the bearing.",
    ],
    "ru": [
        "Состояние смазки хорошее.",
        "Состояние смазки удовлетворительное. Проверьте уровень масла и долейте его.",
        "Смазка недостаточна или масло загрязнено. Замените масло, проверьте фильтр и уплотнения.",
        "Масляное голодание, подшипник работает всухую. Остановите агрегат, восстановите подачу "
        "масла и осмотрите подшипник.",
    ],
}

# Sentences added to zones 2 and 3 of a type, where the kind of machine changes the advice.
NOTE_LOW_SPEED = {
    "en": "At low speed the readings are weak: repeat the measurement under steady load before "
          "deciding.",
    "ru": "На низкой частоте вращения сигнал слабый: перед принятием решения повторите измерение "
          "при установившейся нагрузке.",
}
NOTE_HIGH_SPEED = {
    "en": "At high speed the lubricant ages quickly: keep strictly to the relubrication interval.",
    "ru": "На высокой частоте вращения смазка быстро стареет: строго соблюдайте интервал "
          "пересмазки.",
}
NOTE_GEARBOX = {
    "en": "Gear mesh raises the readings: compare with the other bearings of the gearbox and check "
          "the gears.",
    "ru": "Зубчатое зацепление повышает показания: сравните с другими подшипниками редуктора и "
          "проверьте зубчатые колёса.",
}
NOTE_AXLE_BOX = {
    "en": "Check the wheel treads for flats and the axle box for water ingress.",
    "ru": "Проверьте колёса на ползуны, а буксу на попадание воды.",
}
NOTE_MOTOR = {
    "en": "Check the bearing for electrical erosion (current passing through the bearing).",
    "ru": "Проверьте подшипник на электроэрозию (протекание тока через подшипник).",
}
NOTE_FLOW = {
    "en": "Cavitation and flow noise raise the carpet level: rule them out before changing the "
          "lubricant.",
    "ru": "Кавитация и шум потока повышают уровень ковра: исключите их до замены смазки.",
}
NOTE_CRITICAL = {
    "en": "Critical machine: agree on the measures with the responsible engineer.",
    "ru": "Ответственный агрегат: согласуйте меры с ответственным специалистом.",
}

# Thresholds: (DBM1, DBM2, DBM3), (DBC1, DBC2, DBC3). The general type takes the program's default
# settings (dBm 15/30/40, dBc 10/25); dBc3 has no default there and is set here so that every type
# has four well-defined lubrication zones.
BEARING_TYPES = [
    # The default type of every measuring point.
    dict(ltype=0, en="General-purpose rolling bearing",
         ru="Подшипник качения общего назначения",
         dbm=(15, 30, 40), dbc=(10, 25, 35)),
    # Slow bearings give weak shock pulses for the same damage, so the limits are lower.
    dict(ltype=1, en="Ball bearing, low speed (below 300 rpm)",
         ru="Шарикоподшипник тихоходный (до 300 об/мин)",
         dbm=(10, 25, 35), dbc=(5, 20, 30), dbm_note=NOTE_LOW_SPEED),
    dict(ltype=2, en="Ball bearing, 300 to 3000 rpm",
         ru="Шарикоподшипник, 300-3000 об/мин",
         dbm=(15, 30, 40), dbc=(10, 25, 35)),
    # A thin lubricant film at high speed: lubrication limits are tighter.
    dict(ltype=3, en="Ball bearing, high speed (above 3000 rpm)",
         ru="Шарикоподшипник быстроходный (свыше 3000 об/мин)",
         dbm=(15, 30, 40), dbc=(10, 20, 30), dbc_note=NOTE_HIGH_SPEED),
    # Line contact of rollers offsets part of the weakness of slow pulses.
    dict(ltype=4, en="Roller bearing, low speed (below 300 rpm)",
         ru="Роликоподшипник тихоходный (до 300 об/мин)",
         dbm=(15, 30, 40), dbc=(5, 20, 30), dbm_note=NOTE_LOW_SPEED),
    # Line contact of rollers gives a higher normal level than ball contact.
    dict(ltype=5, en="Roller bearing, 300 to 3000 rpm",
         ru="Роликоподшипник, 300-3000 об/мин",
         dbm=(20, 35, 45), dbc=(10, 25, 35)),
    dict(ltype=6, en="Roller bearing, high speed (above 3000 rpm)",
         ru="Роликоподшипник быстроходный (свыше 3000 об/мин)",
         dbm=(20, 35, 45), dbc=(10, 20, 30), dbc_note=NOTE_HIGH_SPEED),
    # Gear mesh impacts reach the transducer too.
    dict(ltype=7, en="Gearbox bearing (oil lubricated)",
         ru="Подшипник редуктора (жидкая смазка)",
         dbm=(20, 35, 45), dbc=(15, 30, 40), dbm_note=NOTE_GEARBOX, oil=True),
    # Heavy, shock-loaded roller bearings of rail vehicles.
    dict(ltype=8, en="Axle box bearing",
         ru="Буксовый подшипник",
         dbm=(20, 35, 45), dbc=(15, 30, 40), dbm_note=NOTE_AXLE_BOX),
    dict(ltype=9, en="Electric motor bearing (incl. traction motors)",
         ru="Подшипник электродвигателя (в т.ч. тягового)",
         dbm=(15, 30, 40), dbc=(10, 25, 35), dbm_note=NOTE_MOTOR),
    # Flow noise and cavitation lift the carpet value, not the maximum.
    dict(ltype=10, en="Pump or fan bearing",
         ru="Подшипник насоса или вентилятора",
         dbm=(15, 30, 40), dbc=(15, 30, 40), dbc_note=NOTE_FLOW),
    # Machines whose failure is costly: act earlier.
    dict(ltype=11, en="Critical machine bearing (strict limits)",
         ru="Подшипник ответственного агрегата (строгие пороги)",
         dbm=(10, 20, 30), dbc=(5, 15, 25), dbm_note=NOTE_CRITICAL),
]

# --- Defect types ------------------------------------------------------------------------------------

# Placeholders (replaced by frequencies in Hz at the point's rotation speed):
#   [Fvr] rotation, [Fout] outer race (BPFO), [Fin] inner race (BPFI), [Fball] rolling-element spin
#   (BSF), [Fsep] cage (FTF), [z] number of rolling elements.
# A line is (name, formula, harmonic count); count 0 takes every harmonic up to the spectrum's end.
# The signatures are those of the envelope spectrum of a rolling bearing.

DEFECT_ZONE1 = {
    "en": "No signs of the defect. Continue routine monitoring.",
    "ru": "Признаков дефекта нет. Продолжайте плановый контроль.",
}

DEFECT_TYPES = [
    dict(ltype=-1,
         en="Outer ring rolling-in (Fvr)",
         ru="Обкатывание наружного кольца (Fвр)",
         # The load zone runs round the fixed outer ring once per revolution: unbalance, run-out.
         lines=[("Fvr", "[Fvr]", 1)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Weak modulation at the rotation frequency. Check the rotor balance and the shaft "
                 "run-out at the next service.",
                 "Noticeable rolling-in of the outer ring. Check the balance, the shaft run-out and "
                 "the fit of the outer ring in the housing, plan the corrective work.",
                 "Strong rolling-in of the outer ring, the bearing wears quickly. Balance the rotor, "
                 "remove the run-out and restore the housing fit without delay.",
             ],
             "ru": [
                 "Слабая модуляция с частотой вращения. При ближайшем обслуживании проверьте "
                 "балансировку ротора и биение вала.",
                 "Заметное обкатывание наружного кольца. Проверьте балансировку, биение вала и "
                 "посадку наружного кольца в корпусе, запланируйте устранение.",
                 "Сильное обкатывание наружного кольца, подшипник быстро изнашивается. Без "
                 "промедления отбалансируйте ротор, устраните биение и восстановите посадку в "
                 "корпусе.",
             ],
         }),
    dict(ltype=-2,
         en="Non-uniform radial preload (2Fvr)",
         ru="Неоднородный радиальный натяг (2Fвр)",
         # An oval journal or housing bore squeezes the ring twice per revolution.
         lines=[("2Fvr", "2*[Fvr]", 1)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Slight non-uniform radial preload. Check the shaft journal and the housing bore "
                 "for ovality at the next repair.",
                 "Marked non-uniform radial preload, the ring is distorted in its seat. Measure the "
                 "ovality of the journal and the bore and plan their repair.",
                 "Strong non-uniform preload, risk of overheating and fast wear. Repair the seats "
                 "(ovality, fit) and replace the bearing.",
             ],
             "ru": [
                 "Небольшой неоднородный радиальный натяг. При ближайшем ремонте проверьте "
                 "овальность шейки вала и посадочного отверстия корпуса.",
                 "Выраженный неоднородный радиальный натяг, кольцо деформировано в посадке. "
                 "Измерьте овальность шейки вала и отверстия корпуса, запланируйте их ремонт.",
                 "Сильный неоднородный натяг, опасность перегрева и ускоренного износа. "
                 "Восстановите посадочные места (овальность, натяг) и замените подшипник.",
             ],
         }),
    dict(ltype=-3,
         en="Outer ring misalignment (2Fout)",
         ru="Перекос наружного кольца (2Fнар)",
         lines=[("2Fout", "2*[Fout]", 2)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Slight misalignment of the outer ring. Check the shaft alignment and the seating "
                 "of the bearing housing.",
                 "Marked misalignment of the outer ring. Check the shaft alignment, the housing "
                 "fastening and the shoulders, plan the correction.",
                 "Severe misalignment of the outer ring, the raceway is loaded at its edge. Correct "
                 "the alignment and the mounting without delay and inspect the bearing.",
             ],
             "ru": [
                 "Небольшой перекос наружного кольца. Проверьте центровку валов и установку "
                 "корпуса подшипника.",
                 "Выраженный перекос наружного кольца. Проверьте центровку, крепление корпуса и "
                 "упорные буртики, запланируйте устранение.",
                 "Сильный перекос наружного кольца, дорожка нагружена кромкой. Без промедления "
                 "устраните перекос, проверьте монтаж и осмотрите подшипник.",
             ],
         }),
    dict(ltype=-4,
         en="Outer ring wear (Fout)",
         ru="Износ наружного кольца (Fнар)",
         lines=[("Fout", "[Fout]", 1)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Initial wear of the outer raceway. Check the lubrication and shorten the "
                 "measurement interval.",
                 "Developed wear of the outer ring. Plan the bearing replacement and check the "
                 "lubricant for wear particles.",
                 "Heavy wear of the outer ring. Replace the bearing as soon as possible.",
             ],
             "ru": [
                 "Начальный износ дорожки наружного кольца. Проверьте смазку, сократите интервал "
                 "между измерениями.",
                 "Развитый износ наружного кольца. Запланируйте замену подшипника, проверьте "
                 "смазку на наличие продуктов износа.",
                 "Сильный износ наружного кольца. Замените подшипник при первой возможности.",
             ],
         }),
    dict(ltype=-5,
         en="Pits or cracks on the outer ring",
         ru="Раковины, трещины на наружном кольце",
         # A local defect on the fixed ring: the whole harmonic series of BPFO.
         lines=[("Fout", "[Fout]", 0)],
         thresholds=(25, 50, 80),
         texts={
             "en": [
                 "Incipient pits or cracks on the outer ring. Shorten the measurement interval and "
                 "watch the trend.",
                 "Developed pits or cracks on the outer ring. Plan the bearing replacement at the "
                 "next stop.",
                 "Heavy spalling or cracks on the outer ring, risk of failure. Replace the bearing "
                 "without delay.",
             ],
             "ru": [
                 "Зарождающиеся раковины или трещины на наружном кольце. Сократите интервал между "
                 "измерениями и следите за трендом.",
                 "Развитые раковины или трещины на наружном кольце. Запланируйте замену "
                 "подшипника при ближайшей остановке.",
                 "Сильное выкрашивание или трещины на наружном кольце, опасность аварии. Замените "
                 "подшипник без промедления.",
             ],
         }),
    dict(ltype=-6,
         en="Inner ring wear",
         ru="Износ внутреннего кольца",
         # The worn raceway turns with the shaft through the load zone.
         lines=[("Fvr", "[Fvr]", 2),
                ("Fin", "[Fin]", 1)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Initial wear of the inner raceway. Check the lubrication and the fit on the shaft, "
                 "shorten the measurement interval.",
                 "Developed wear of the inner ring. Plan the bearing replacement.",
                 "Heavy wear of the inner ring. Replace the bearing as soon as possible.",
             ],
             "ru": [
                 "Начальный износ дорожки внутреннего кольца. Проверьте смазку и посадку на валу, "
                 "сократите интервал между измерениями.",
                 "Развитый износ внутреннего кольца. Запланируйте замену подшипника.",
                 "Сильный износ внутреннего кольца. Замените подшипник при первой возможности.",
             ],
         }),
    dict(ltype=-7,
         en="Pits or cracks on the inner ring",
         ru="Раковины, трещины на внутреннем кольце",
         # BPFI harmonics, amplitude-modulated as the defect passes through the load zone.
         lines=[("Fin", "[Fin]", 0),
                ("Fin-Fvr", "[Fin]-[Fvr]", 1),
                ("Fin+Fvr", "[Fin]+[Fvr]", 1),
                ("2Fin-Fvr", "2*[Fin]-[Fvr]", 1),
                ("2Fin+Fvr", "2*[Fin]+[Fvr]", 1)],
         thresholds=(25, 50, 80),
         texts={
             "en": [
                 "Incipient pits or cracks on the inner ring. Shorten the measurement interval: "
                 "inner ring defects develop quickly.",
                 "Developed pits or cracks on the inner ring. Replace the bearing at the nearest "
                 "stop.",
                 "Heavy spalling or a cracked inner ring, risk of failure. Stop the machine and "
                 "replace the bearing.",
             ],
             "ru": [
                 "Зарождающиеся раковины или трещины на внутреннем кольце. Сократите интервал "
                 "между измерениями: дефекты внутреннего кольца развиваются быстро.",
                 "Развитые раковины или трещины на внутреннем кольце. Замените подшипник при "
                 "ближайшей остановке.",
                 "Сильное выкрашивание или трещина внутреннего кольца, опасность аварии. "
                 "Остановите агрегат и замените подшипник.",
             ],
         }),
    dict(ltype=-8,
         en="Wear of rolling elements and cage",
         ru="Износ тел качения и сепаратора",
         # Cage rotation and the rotation of the inner ring relative to the cage.
         lines=[("Fsep", "[Fsep]", 2),
                ("Fvr-Fsep", "[Fvr]-[Fsep]", 1)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Initial wear of the rolling elements and the cage. Check the lubrication.",
                 "Developed wear of the rolling elements and the cage. Plan the bearing replacement "
                 "and check the lubricant for cage wear particles.",
                 "Heavy wear of the rolling elements and the cage, risk of cage breakage and "
                 "seizure. Replace the bearing without delay.",
             ],
             "ru": [
                 "Начальный износ тел качения и сепаратора. Проверьте смазку.",
                 "Развитый износ тел качения и сепаратора. Запланируйте замену подшипника, "
                 "проверьте смазку на наличие продуктов износа сепаратора.",
                 "Сильный износ тел качения и сепаратора, опасность разрушения сепаратора и "
                 "заклинивания. Замените подшипник без промедления.",
             ],
         }),
    dict(ltype=-9,
         en="Pits or chips on rolling elements",
         ru="Раковины, сколы на телах качения",
         # A damaged element strikes both raceways once per spin turn, modulated by the cage.
         lines=[("2Fball", "2*[Fball]", 3),
                ("2Fball-Fsep", "2*[Fball]-[Fsep]", 1),
                ("2Fball+Fsep", "2*[Fball]+[Fsep]", 1)],
         thresholds=(25, 50, 80),
         texts={
             "en": [
                 "Incipient pits or chips on the rolling elements. Shorten the measurement interval.",
                 "Developed pits or chips on the rolling elements. Plan the bearing replacement at "
                 "the next stop.",
                 "Heavy damage of the rolling elements, risk of seizure. Replace the bearing without "
                 "delay.",
             ],
             "ru": [
                 "Зарождающиеся раковины или сколы на телах качения. Сократите интервал между "
                 "измерениями.",
                 "Развитые раковины или сколы на телах качения. Запланируйте замену подшипника при "
                 "ближайшей остановке.",
                 "Сильные повреждения тел качения, опасность заклинивания. Замените подшипник без "
                 "промедления.",
             ],
         }),
    dict(ltype=-10,
         en="Defects of the rolling surfaces",
         ru="Дефекты поверхностей качения",
         # Waviness and roughness of the raceways: rolling elements passing the outer ring (z * cage)
         # and the inner ring (z * (rotation - cage)), with their second harmonics.
         lines=[("z*Fsep", "[z]*[Fsep]", 2),
                ("z*(Fvr-Fsep)", "[z]*([Fvr]-[Fsep])", 2)],
         thresholds=(20, 40, 70),
         texts={
             "en": [
                 "Slight waviness or roughness of the rolling surfaces. Check the quality and the "
                 "cleanliness of the lubricant.",
                 "Marked defects of the rolling surfaces. Change the lubricant, check it for "
                 "contamination and plan the bearing replacement.",
                 "Severe defects of the rolling surfaces. Replace the bearing and remove the cause: "
                 "contamination, poor lubrication or electrical erosion.",
             ],
             "ru": [
                 "Небольшая волнистость или шероховатость поверхностей качения. Проверьте качество "
                 "и чистоту смазки.",
                 "Выраженные дефекты поверхностей качения. Замените смазку, проверьте её на "
                 "загрязнение, запланируйте замену подшипника.",
                 "Сильные дефекты поверхностей качения. Замените подшипник и устраните причину: "
                 "загрязнение, недостаточную смазку или электроэрозию.",
             ],
         }),
    dict(ltype=-11,
         en="Ring slipping in its seat",
         ru="Проскальзывание кольца в посадочном месте",
         # A ring that creeps on the shaft or in the housing rubs once per turn: a long series of
         # rotation harmonics.
         lines=[("Fvr", "[Fvr]", 10)],
         thresholds=(25, 50, 80),
         texts={
             "en": [
                 "Signs of the ring slipping in its seat. Check the fit at the next repair.",
                 "The ring slips in its seat. Check the shaft and housing fits and the locking of "
                 "the bearing, plan the repair of the seat.",
                 "Severe slipping of the ring: the seat wears and the bearing may overheat. Stop the "
                 "machine, restore the seat and replace the bearing.",
             ],
             "ru": [
                 "Признаки проскальзывания кольца в посадочном месте. При ближайшем ремонте "
                 "проверьте посадку.",
                 "Кольцо проскальзывает в посадочном месте. Проверьте посадки на валу и в корпусе и "
                 "фиксацию подшипника, запланируйте ремонт посадочного места.",
                 "Сильное проскальзывание кольца: посадочное место изнашивается, подшипник может "
                 "перегреться. Остановите агрегат, восстановите посадку и замените подшипник.",
             ],
         }),
]
