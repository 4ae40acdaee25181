// The CP tester's settings dialog on its two files, the input's bytes being
// both: the display flags of the group CPTESTER of "./config.ini" as the
// dialog loads them, and the factory values of "cptester.ini" as its
// "default" button takes them. Each frequency lies in 1..64000, and one
// that is not 1000 is the number stored, never a larger one cut down; each
// word is the low 16 bits of its stored number; every spin box shows its
// record value as far as its range goes; a flag is set only by a stored
// true or 1, and each box shows its flag. A file QSettings cannot read
// changes nothing, and the button says it cannot read it.

#include "base/inifile.h"
#include "cptester/cptestersettings.h"
#include "filetarget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <algorithm>

namespace {

struct Frequency {
    const char* key;
    const char* box;
    uint32_t CPTesterSettingsRecord::*field;
};

const Frequency kFrequencies[] = {
    {"HP_PWM", "hp_pwm_out", &CPTesterSettingsRecord::hpPwm},
    {"LP1_PWM", "lp1_pwm_out", &CPTesterSettingsRecord::lp1Pwm},
    {"LP2_PWM", "lp2_pwm_out", &CPTesterSettingsRecord::lp2Pwm},
};

// The words in the board's order.
const char* const kWordKeys[kCPTesterCalibrationWords] = {
    "PRESS_CDOT_P1", "PRESS_CDATA_P1", "PRESS_CDOT_P2", "PRESS_CDATA_P2", "CURR1_CDOT_P1", "CURR1_CDATA_P1",
    "CURR1_CDOT_P2", "CURR1_CDATA_P2", "CURR2_CDOT_P1", "CURR2_CDATA_P1", "CURR2_CDOT_P2", "CURR2_CDATA_P2"};
const char* const kWordBoxes[kCPTesterCalibrationWords] = {
    "pressure_cal_dot_p1",   "pressure_cal_data_p1",  "pressure_cal_dot_p2",   "pressure_cal_data_p2",
    "current_1_cal_dot_p1",  "current_1_cal_data_p1", "current_1_cal_dot_p2",  "current_1_cal_data_p2",
    "current_2_cal_dot_p1",  "current_2_cal_data_p1", "current_2_cal_dot_p2",  "current_2_cal_data_p2"};

struct Flag {
    const char* key;
    const char* box;
    bool CPTesterSettingsRecord::*field;
};

const Flag kFlags[] = {
    {"CHECKBOX_ANGL_ON", "checkBox_angl", &CPTesterSettingsRecord::angl},
    {"CHECKBOX_RPMS_ON", "checkBox_rpms", &CPTesterSettingsRecord::rpms},
    {"CHECKBOX_TEMP_ON", "checkBox_temp", &CPTesterSettingsRecord::temp},
    {"CHECKBOX_TANK_ON", "checkBox_tank", &CPTesterSettingsRecord::tank},
    {"CHECKBOX_LEVEL_ON", "checkBox_level", &CPTesterSettingsRecord::level},
    {"CHECKBOX_LOWPRESSPUMP_ON", "checkBox_lowpresspump", &CPTesterSettingsRecord::lowpresspump},
};

bool sameRecord(const CPTesterSettingsRecord& a, const CPTesterSettingsRecord& b)
{
    for (const Frequency& f : kFrequencies)
        if (a.*f.field != b.*f.field)
            return false;
    for (const Flag& flag : kFlags)
        if (a.*flag.field != b.*flag.field)
            return false;
    return a.calibrationWords() == b.calibrationWords();
}

template <class Widget>
Widget* child(const QObject& dialog, const char* name)
{
    Widget* found = dialog.findChild<Widget*>(QLatin1String(name));
    FUZZ_CHECK(found);
    return found;
}

void checkShown(const CPTesterSettings& dialog, const char* box, uint32_t value)
{
    const QSpinBox* spin = child<QSpinBox>(dialog, box);
    FUZZ_CHECK(spin->value() == int(std::clamp<uint32_t>(value, uint32_t(spin->minimum()), uint32_t(spin->maximum()))));
}

void checkFlags(CPTesterSettings& dialog, const QSettings& ini)
{
    const CPTesterSettingsRecord& record = *dialog.settingsRecord();
    for (const Flag& flag : kFlags) {
        const QString stored = ini.value(QLatin1String(flag.key)).toString().trimmed().toLower();
        if (record.*flag.field)
            FUZZ_CHECK(stored == QLatin1String("true") || stored == QLatin1String("1"));
        FUZZ_CHECK(child<QCheckBox>(dialog, flag.box)->isChecked() == record.*flag.field);
    }
}

void checkFactoryValues(CPTesterSettings& dialog, const QSettings& ini)
{
    const CPTesterSettingsRecord& record = *dialog.settingsRecord();
    for (const Frequency& f : kFrequencies) {
        const uint32_t value = record.*f.field;
        FUZZ_CHECK(value >= 1 && value <= 64000);
        if (value != 1000)
            FUZZ_CHECK(ini.value(QLatin1String(f.key)).toString().trimmed().toULongLong() == value);
        checkShown(dialog, f.box, value);
    }
    const CPTesterCalibration words = record.calibrationWords();
    for (int i = 0; i < kCPTesterCalibrationWords; ++i) {
        if (words[size_t(i)] != 0)
            FUZZ_CHECK((ini.value(QLatin1String(kWordKeys[i])).toString().trimmed().toULongLong() & 0xFFFF)
                       == words[size_t(i)]);
        checkShown(dialog, kWordBoxes[i], words[size_t(i)]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    filetarget::CountedBoxes& boxes = filetarget::application();
    boxes.shown = 0;
    const filetarget::AppFolder folder;
    const QString config = folder.write(QStringLiteral("config.ini"), data, size);
    folder.write(QStringLiteral("cptester.ini"), data, size);

    // One dialog for every input, as the panel keeps one: the file sets all
    // that is checked here, whatever the input before left.
    static CPTesterSettings dialog;
    QSettings ini(config, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (!iniFileReadable(ini)) {
        // Neither file is read: the boxes stay, the record too, and the
        // default button tells the file as unreadable.
        const CPTesterSettingsRecord before = *dialog.settingsRecord();
        dialog.loadSettings(QStringLiteral("./config.ini"));
        child<QPushButton>(dialog, "pushButton_default")->click();
        FUZZ_CHECK(boxes.shown == 1);
        FUZZ_CHECK(sameRecord(before, *dialog.settingsRecord()));
        return 0;
    }
    dialog.loadSettings(QStringLiteral("./config.ini"));
    ini.beginGroup(QStringLiteral("CPTESTER"));
    checkFlags(dialog, ini);

    child<QPushButton>(dialog, "pushButton_default")->click();
    FUZZ_CHECK(boxes.shown == 0);
    checkFactoryValues(dialog, ini);
    checkFlags(dialog, ini);
    return 0;
}
