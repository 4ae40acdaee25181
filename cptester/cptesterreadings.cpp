#include "cptester/cptesterreadings.h"

#include <algorithm>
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

int lpCurrentHundredths(double amps)
{
    // A mean of the board's words lies within 655.35 A; anything wilder is
    // held within the int range, and what is no number shows 0.
    if (std::isnan(amps))
        return 0;
    return int(std::clamp(std::round(amps * 100), -1e9, 1e9));
}

QString lpCurrentText(double amps)
{
    QString text = QString::number(lpCurrentHundredths(amps) / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace CPTesterReadings
