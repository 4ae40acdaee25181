#include "cptester/cptestersettings.h"
#include "ui_cptestersettings.h"

#include "base/configfile.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "base/windowtexts.h"

#include <QFileInfo>
#include <QSettings>

namespace {

using Form = Ui::CPTesterSettings;
using Record = CPTesterSettingsRecord;

const QString kGroup = QStringLiteral("CPTESTER");
const QString kConfigFile = QStringLiteral("config.ini");
const QString kFactoryFile = QStringLiteral("cptester.ini");

constexpr uint32_t kPwmMinimum = 1;
constexpr uint32_t kPwmMaximum = 64000;
constexpr uint32_t kPwmFallback = 1000;

struct FrequencyBox {
    QSpinBox* Form::*box;
    uint32_t Record::*field;
    const char* key;
};

// The three frequencies, in the order "cptester.ini" is read.
const FrequencyBox kFrequencies[] = {
    {&Form::hp_pwm_out, &Record::hpPwm, "HP_PWM"},
    {&Form::lp1_pwm_out, &Record::lp1Pwm, "LP1_PWM"},
    {&Form::lp2_pwm_out, &Record::lp2Pwm, "LP2_PWM"},
};

struct WordBox {
    QSpinBox* Form::*box;
    uint16_t Record::*field;
    const char* key;
};

// The twelve calibration words, in the board's order.
const WordBox kWords[kCPTesterCalibrationWords] = {
    {&Form::pressure_cal_dot_p1, &Record::pressCdotP1, "PRESS_CDOT_P1"},
    {&Form::pressure_cal_data_p1, &Record::pressCdataP1, "PRESS_CDATA_P1"},
    {&Form::pressure_cal_dot_p2, &Record::pressCdotP2, "PRESS_CDOT_P2"},
    {&Form::pressure_cal_data_p2, &Record::pressCdataP2, "PRESS_CDATA_P2"},
    {&Form::current_1_cal_dot_p1, &Record::curr1CdotP1, "CURR1_CDOT_P1"},
    {&Form::current_1_cal_data_p1, &Record::curr1CdataP1, "CURR1_CDATA_P1"},
    {&Form::current_1_cal_dot_p2, &Record::curr1CdotP2, "CURR1_CDOT_P2"},
    {&Form::current_1_cal_data_p2, &Record::curr1CdataP2, "CURR1_CDATA_P2"},
    {&Form::current_2_cal_dot_p1, &Record::curr2CdotP1, "CURR2_CDOT_P1"},
    {&Form::current_2_cal_data_p1, &Record::curr2CdataP1, "CURR2_CDATA_P1"},
    {&Form::current_2_cal_dot_p2, &Record::curr2CdotP2, "CURR2_CDOT_P2"},
    {&Form::current_2_cal_data_p2, &Record::curr2CdataP2, "CURR2_CDATA_P2"},
};

struct DisplayBox {
    QCheckBox* Form::*box;
    const char* key;
};

// The display flags in the order they are read and written.
const DisplayBox kDisplayBoxes[] = {
    {&Form::checkBox_angl, "CHECKBOX_ANGL_ON"},
    {&Form::checkBox_rpms, "CHECKBOX_RPMS_ON"},
    {&Form::checkBox_temp, "CHECKBOX_TEMP_ON"},
    {&Form::checkBox_tank, "CHECKBOX_TANK_ON"},
    {&Form::checkBox_level, "CHECKBOX_LEVEL_ON"},
    {&Form::checkBox_lowpresspump, "CHECKBOX_LOWPRESSPUMP_ON"},
};

// The title labels, the window title and the default button keep their texts.
const CaptionRow kTexts[] = {
    {"label_angle_2", {"PWM freq", "частота ШИМ", "Frequenza PWM"}},
    {"label_angle_6", {"PWM freq", "частота ШИМ", "Frequenza PWM"}},
    {"label_angle_15", {"PWM freq", "частота ШИМ", "Frequenza PWM"}},
    {"checkBox_rpms", {"RPM", "Обороты", "Giri"}},
    {"checkBox_angl", {"Pump RPM", "Обороты насоса", "Giri della pompa"}},
    {"checkBox_temp", {"Temp", "Температура", "Temperatura"}},
    {"checkBox_level", {"Level", "Уровень", "Livelo"}},
    {"checkBox_tank", {"Tank", "Бак", "Serbatoio"}},
    {"checkBox_lowpresspump", {"LowPressPump", "Насос подкачки", "Pompa a bassa pressione"}},
    {"label", {"Low calib. point p1", "Нижняя калиб. точка р1", "Punto basso di calibrazione p1"}},
    {"label_3", {"Low calib. point p1", "Нижняя калиб. точка р1", "Punto basso di calibrazione p1"}},
    {"label_9", {"Low calib. point p1", "Нижняя калиб. точка р1", "Punto basso di calibrazione p1"}},
    {"label_4", {"Calib. value p1", "Значение калиб-ки р1", "Calib. valore p1"}},
    {"label_7", {"Calib. value p1", "Значение калиб-ки р1", "Calib. valore p1"}},
    {"label_11", {"Calib. value p1", "Значение калиб-ки р1", "Calib. valore p1"}},
    {"label_2", {"Low calib. point p2", "Верхняя калиб. точка р2", "Punto di calibrazione p2"}},
    {"label_6", {"Low calib. point p2", "Верхняя калиб. точка р2", "Punto di calibrazione p2"}},
    {"label_10", {"Low calib. point p2", "Верхняя калиб. точка р2", "Punto di calibrazione p2"}},
    {"label_5", {"Calib. value p2", "Значение калиб-ки р2", "Punto basso di calibrazione p2"}},
    {"label_8", {"Calib. value p2", "Значение калиб-ки р2", "Punto basso di calibrazione p2"}},
    {"label_12", {"Calib. value p2", "Значение калиб-ки р2", "Punto basso di calibrazione p2"}},
};

QString resolvedPath(const QString& path)
{
    return QFileInfo(path).isAbsolute() ? path : appPath(path);
}

// A flag as QSettings writes it; anything else reads as the missing key's
// false, so a damaged line never shows a group nobody chose.
bool readFlag(const QSettings& ini, const char* key)
{
    const QString stored = ini.value(QLatin1String(key)).toString().trimmed().toLower();
    return stored == QLatin1String("true") || stored == QLatin1String("1");
}

// The unsigned number stored under `key`, whole; 0 when it is missing or no
// number. Read as 64 bits, so a frequency of 4294967297 is judged as what it
// is, not as the 1 that 32 bits would leave of it.
qulonglong storedUnsigned(const QSettings& ini, const char* key)
{
    return ini.value(QLatin1String(key)).toString().trimmed().toULongLong();
}

uint32_t frequencyOrFallback(qulonglong stored)
{
    return stored >= kPwmMinimum && stored <= kPwmMaximum ? uint32_t(stored) : kPwmFallback;
}

} // namespace

CPTesterCalibration CPTesterSettingsRecord::calibrationWords() const
{
    CPTesterCalibration words{};
    for (size_t word = 0; word < words.size(); ++word)
        words[word] = this->*kWords[word].field;
    return words;
}

void CPTesterSettingsRecord::setCalibrationWords(const CPTesterCalibration& words)
{
    for (size_t word = 0; word < words.size(); ++word)
        this->*kWords[word].field = words[word];
}

CPTesterSettings::CPTesterSettings(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CPTesterSettings)
{
    ui->setupUi(this);
    // A dialog makes its first push button the one Return clicks. Here that
    // is "default": Return, pressed to finish typing a value, would replace
    // the whole table with the factory file's.
    ui->pushButton_default->setAutoDefault(false);
    ui->pushButton_default->setDefault(false);
    for (const FrequencyBox& f : kFrequencies)
        connect(ui->*f.box, &QSpinBox::editingFinished, this, &CPTesterSettings::outputChanged);
    for (const WordBox& w : kWords)
        connect(ui->*w.box, &QSpinBox::editingFinished, this, &CPTesterSettings::outputChanged);
}

CPTesterSettings::~CPTesterSettings()
{
    delete ui;
}

void CPTesterSettings::setLanguage(int language)
{
    applyCaptions(this, kTexts, language);
}

void CPTesterSettings::showRecord()
{
    for (const FrequencyBox& f : kFrequencies)
        (ui->*f.box)->setValue(int(m_record.*f.field));
    for (const WordBox& w : kWords)
        (ui->*w.box)->setValue(int(m_record.*w.field));
}

void CPTesterSettings::loadSettings(const QString&)
{
    showRecord();
    const QString path = appPath(kConfigFile);
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // An unreadable file leaves the boxes as they are, as a missing one does.
    if (!iniFileReadable(ini))
        return;
    ini.beginGroup(kGroup);
    // The record's flags follow through the boxes' toggled slots.
    for (const DisplayBox& d : kDisplayBoxes)
        (ui->*d.box)->setChecked(readFlag(ini, d.key));
    ini.endGroup();
}

void CPTesterSettings::saveSettings(const QString& path)
{
    IniValues values;
    for (const DisplayBox& d : kDisplayBoxes)
        values.append({QLatin1String(d.key), (ui->*d.box)->isChecked()});
    const QString file = resolvedPath(path);
    if (saveConfigGroup(file, kGroup, values) != QSettings::NoError)
        logLine(QStringLiteral("CPTesterSettings: cannot write ") + file);
}

void CPTesterSettings::outputChanged()
{
    QObject* from = sender();
    for (const FrequencyBox& f : kFrequencies) {
        if (from == ui->*f.box) {
            m_record.*f.field = uint32_t((ui->*f.box)->value());
            return;
        }
    }
    for (const WordBox& w : kWords) {
        if (from == ui->*w.box) {
            m_record.*w.field = uint16_t((ui->*w.box)->value());
            return;
        }
    }
    logLine(QStringLiteral("[Warn] CPTesterSettings: Unknown sender"));
}

void CPTesterSettings::on_checkBox_rpms_toggled(bool on)
{
    m_record.rpms = on;
}

void CPTesterSettings::on_checkBox_temp_toggled(bool on)
{
    m_record.temp = on;
}

void CPTesterSettings::on_checkBox_angl_toggled(bool on)
{
    m_record.angl = on;
}

void CPTesterSettings::on_checkBox_level_toggled(bool on)
{
    m_record.level = on;
}

void CPTesterSettings::on_checkBox_tank_toggled(bool on)
{
    m_record.tank = on;
}

void CPTesterSettings::on_checkBox_lowpresspump_toggled(bool on)
{
    m_record.lowpresspump = on;
}

void CPTesterSettings::on_pushButton_default_clicked()
{
    const QString path = appPath(kFactoryFile);
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // A file that is there but cannot be read is told as a missing one is.
    if (!QFileInfo::exists(path) || !iniFileReadable(ini)) {
        msg::information(nullptr, QStringLiteral("Конфигурация"),
                         QStringLiteral("Ошибка чтения файла конфигурации: cptester.ini"));
        return;
    }
    ini.beginGroup(kGroup);
    for (const FrequencyBox& f : kFrequencies)
        m_record.*f.field = frequencyOrFallback(storedUnsigned(ini, f.key));
    // Words keep their low 16 bits, as the board would.
    for (const WordBox& w : kWords)
        m_record.*w.field = uint16_t(storedUnsigned(ini, w.key) & 0xFFFF);
    ini.endGroup();
    showRecord();
}
