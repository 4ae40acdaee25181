#pragma once
// How the CP tester shows what its board reports: the words of the status
// block turned into the texts of the window's displays.

#include <QString>
#include <cstdint>

namespace CPTesterReadings {

// The pump speed; "---" while the pump stands.
QString speedText(uint16_t rpm);
// The HP regulator's duty word (1/180 %) as whole percent.
QString hpDutyText(uint16_t duty);
// An LP regulator's duty word (0.1 %) as whole percent.
QString lpDutyText(uint16_t duty);
// An LP current in amperes, to the board's resolution of 0.01 A without
// trailing zeros: 12.4 shows "12.4", 1.257 shows "1.26", 3 shows "3".
QString lpCurrentText(double amps);
// The hundredths of an ampere that text shows: 1.257 gives 126.
int lpCurrentHundredths(double amps);
// An LP current word (0.01 A) in amperes.
inline double lpCurrentAmps(uint16_t hundredths)
{
    return hundredths / 100.0;
}

} // namespace CPTesterReadings
