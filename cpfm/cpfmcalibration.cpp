#include "cpfm/cpfmcalibration.h"

#include "base/inifile.h"

#include <QSettings>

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

uint16_t calibrationWordFromIni(int index, const QVariant& stored)
{
    const CPFmWordRule& rule = kRules[index];
    if (!stored.isValid())
        return rule.defaultValue;
    const auto word = uint16_t(stored.toUInt() & 0xFFFF);
    const bool zeroFallsBack = rule.minimum > 0;
    if (word > kMaximum || (word == 0 && zeroFallsBack))
        return rule.defaultValue;
    return word;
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
