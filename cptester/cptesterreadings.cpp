#include "cptester/cptesterreadings.h"

#include <cmath>

namespace CPTesterReadings {

namespace {

constexpr int kHpDutyPerPercent = 180;
constexpr int kLpDutyPerPercent = 10;

} // namespace

QString speedText(uint16_t rpm)
{
    return rpm == 0 ? QStringLiteral("---") : QString::number(rpm);
}

QString hpDutyText(uint16_t duty)
{
    return QString::number(duty / kHpDutyPerPercent);
}

QString lpDutyText(uint16_t duty)
{
    return QString::number(duty / kLpDutyPerPercent);
}

QString lpCurrentText(double amps)
{
    QString text = QString::number(std::round(amps * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace CPTesterReadings
