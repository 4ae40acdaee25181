#include "cpfm/cpfmcalibration.h"

#include "base/inifile.h"

#include <QSettings>
#include <algorithm>
#include <limits>

namespace {

constexpr uint16_t kMaximum = 64000;
constexpr uint16_t kPointDefault = 500;
constexpr uint16_t kSwitchDefault = 1000;

// Point 1 of each meter may be 0, point 2 may not, and the switch-over
// value starts at 2: the ranges of the dialog's spin boxes.
const CPFmWordRule kRules[kCPFmCalibrationWords] = {
    {"FLOW1_IMP", "fl1_config1_out", 0, kMaximum, kPointDefault},
    {"FLOW1_IMP2", "fl1_config1_out_2", 0, kMaximum, kPointDefault},
    {"FLOW1_IMP3", "fl1_config1_out_3", 1, kMaximum, kPointDefault},
    {"FLOW1_IMP4", "fl1_config1_out_4", 1, kMaximum, kPointDefault},
    {"FLOW2_IMP", "fl2_config1_out", 0, kMaximum, kPointDefault},
    {"FLOW2_IMP2", "fl2_config1_out_2", 0, kMaximum, kPointDefault},
    {"FLOW2_IMP3", "fl2_config1_out_3", 1, kMaximum, kPointDefault},
    {"FLOW2_IMP4", "fl2_config1_out_4", 1, kMaximum, kPointDefault},
    {"FLOW3_IMP", "fl1_config2_out", 0, kMaximum, kPointDefault},
    {"FLOW3_IMP2", "fl1_config2_out_2", 0, kMaximum, kPointDefault},
    {"FLOW3_IMP3", "fl1_config2_out_3", 1, kMaximum, kPointDefault},
    {"FLOW3_IMP4", "fl1_config2_out_4", 1, kMaximum, kPointDefault},
    {"FLOW1_SWITCH", "fl1_switch_out", 2, kMaximum, kSwitchDefault},
};

} // namespace

const char* const kCPFmGroup = "CPFM";

const CPFmWordRule& cpfmWordRule(int index)
{
    return kRules[index];
}

CPFmCalibration defaultCalibration()
{
    CPFmCalibration words{};
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        words[size_t(i)] = kRules[i].defaultValue;
    return words;
}

namespace {

// The unsigned number a stored value holds, whole: 0 for one that is no
// such number ("-1", "12ab"), and the largest there is for a run of digits
// too long for 64 bits, which lies above every word's range all the same.
qulonglong storedNumber(const QVariant& stored)
{
    const QString text = stored.toString().trimmed();
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    if (ok)
        return number;
    const bool digitsOnly
        = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    return digitsOnly ? std::numeric_limits<qulonglong>::max() : 0;
}

} // namespace

uint16_t calibrationWordFromIni(int index, const QVariant& stored)
{
    const CPFmWordRule& rule = kRules[index];
    if (!stored.isValid())
        return rule.defaultValue;
    const qulonglong number = storedNumber(stored);
    const bool zeroFallsBack = rule.minimum > 0;
    if (number > kMaximum || (number == 0 && zeroFallsBack))
        return rule.defaultValue;
    return uint16_t(number);
}

CPFmCalibration readCalibration(QSettings& ini)
{
    if (!iniFileReadable(ini))
        return defaultCalibration();
    CPFmCalibration words{};
    ini.beginGroup(QLatin1String(kCPFmGroup));
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        words[size_t(i)] = calibrationWordFromIni(i, ini.value(QLatin1String(kRules[i].key)));
    ini.endGroup();
    return words;
}

IniValues calibrationIniValues(const CPFmCalibration& words)
{
    IniValues values;
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        values.append({QLatin1String(kRules[i].key), int(words[size_t(i)])});
    return values;
}
