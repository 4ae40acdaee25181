#include "tnvd/tnvdtexts.h"

namespace tnvdtexts {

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
const size_t captionCount = sizeof captions / sizeof captions[0];

const LanguageText tankMinimum{"Minimum\nlevel", "Уровень\nминимум", "Livelo\nminimo"};
const LanguageText tankNormal{"Normal\nlevel", "Уровень\nнорм", "Livelo\nnormale"};

const LanguageText calibrationsTitle{"Calibrations", "Калибровки", "Calibrazioni"};
const LanguageText cannotReadCalibrations{"Can't read data, please plug in device",
                                          "Устройство не подключено, не могу считать калибровки",
                                          "Non posso leggere i dati, per favore collegare dispositivo"};
const LanguageText calibrationNotWritten{
    "The device did not confirm the calibration: it was not written.",
    "Устройство не подтвердило запись калибровок: калибровки не записаны.",
    "Il dispositivo non ha confermato la calibrazione: non è stata scritta."};

} // namespace tnvdtexts
