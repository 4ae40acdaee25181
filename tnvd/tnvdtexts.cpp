/*
 * Holds the TEST BENCH tab's texts as data. Each caption row pairs a form object's name with its
 * texts in English, Russian and Italian order, matching language codes 0, 1 and 2. Separate
 * LanguageText constants carry the tank's two level texts, the Calibrations title and the four
 * settings-command messages. A "\n" inside a text splits that caption onto two lines.
 */
#include "tnvd/tnvdtexts.h"

namespace tnvdtexts {

// Unsized here and declared without a bound in the header, so code outside this file cannot take
// its size and reads captionCount instead.
const CaptionRow captions[] = {
    {"label", {"RPM", "Обороты", "Giri"}},
    {"label_3", {"Cycles", "Циклы", "Cicli"}},
    {"label_5", {"Shaft\nposition", "Положение\nугла вала", "Posizione\ndell'albero"}},
    {"label_33", {"Temperature", "Температура", "Temperatura"}},
    {"butt_fuel", {"Fuel\npump", "Насос\nподкачки", "Pompa\ncarburante"}},
    {"label_tank_empty", {"---", "---", "---"}},
    {"pushButton_stopAngles", {"Stop\nangle", "Остановить\nугол", "Fermare\nl'angolazione"}},
    {"label_21", {"Measuared volume", "Измеренный объем", "Volume misurato"}},
    {"label_20", {"Injection angle", "Углы впрыска", "Angolo di iniezione"}},
    {"toolButton_Stop", {"Stop", "Стоп", "Stop"}},
    {"toolButton_Start", {"Start", "Старт", "Start"}},
    {"toolButton_Direct", {"Direction", "Направление", "Direzione"}},
    {"toolButton_RpmInc", {"RPM +", "Обороты +", "Giri +"}},
    {"toolButton_RpmDec", {"RPM -", "Обороты -", "Giri -"}},
    {"toolButton_StartCnt", {"Start\nCounter", "Старт\nСчетчик", "Start\ncontatore "}},
    {"toolButton_StopCnt", {"Stop\nCounter", "Стоп\nСчетчик", "Stop\ncontatore "}},
    {"toolButton_CyclInc", {"Cycle +", "Циклы +", "Cicli +"}},
    {"toolButton_CyclDec", {"Cycle -", "Циклы -", "Cicli -"}},
    {"toolButton_Calibrate", {"Angle Zero", "Ноль Угла", "Zero angolo"}},
    {"toolButton_Limb", {"Limb", "Лимб", "Limb"}},
    {"toolButton_Settings", {"Settings", "Настройки", "Impostazioni"}},
};
// Derived from the table, so adding or removing a row keeps the count right without further edits.
const size_t captionCount = sizeof captions / sizeof captions[0];

const LanguageText tankMinimum{"Minimum\nlevel", "Уровень\nминимум", "Livelo\nminimo"};
const LanguageText tankNormal{"Normal\nlevel", "Уровень\nнорм", "Livelo\nnormale"};

const LanguageText calibrationsTitle{"Calibrations", "Калибровки", "Calibrazioni"};
const LanguageText cannotReadCalibrations{"Can't read data, please plug in device",
                                          "Устройство не подключено, не могу считать калибровки",
                                          "Non posso leggere i dati, per favore collegare dispositivo"};
// Both outcomes are possible because the settings command waits only calibrationAckExchanges
// exchanges for calibrationAck.
const LanguageText calibrationNotConfirmed{
    "The device did not confirm the calibration write: it may have taken the calibration or not.",
    "Устройство не подтвердило запись калибровок: оно могло их записать, а могло и нет.",
    "Il dispositivo non ha confermato la scrittura della calibrazione: potrebbe averla memorizzata o no."};
const LanguageText calibrationNotRead{
    "The device's calibration has not been read since it was connected: your changes were not sent to it.",
    "Калибровки устройства не считаны после подключения: ваши изменения в устройство не отправлены.",
    "La calibrazione del dispositivo non è stata letta dopo la connessione: le modifiche non sono state "
    "inviate."};
const LanguageText calibrationNotSentElsewhere{
    "The device was moved to another link: its calibration, read over the old one, was not sent.",
    "Устройство переключено на другое подключение: его калибровки, считанные через прежнее, не отправлены.",
    "Il dispositivo è stato spostato su un'altra connessione: la sua calibrazione, letta tramite quella "
    "precedente, non è stata inviata."};

} // namespace tnvdtexts
