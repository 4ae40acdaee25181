#pragma once
// What the TEST BENCH tab shows, worked out from plain numbers: the texts of
// its readings, the measuring glasses' levels, the set points the CP tester
// may send, and where the button row and the bench frame go when the tab is
// resized. The panel wires these to its form.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace tnvdview {

// The shaft angle is shown only while the shaft turns slower than this.
constexpr int kAngleShownBelowRpm = 150;
// The speed and pressure set points the bench takes, rev/min and raw.
constexpr int kMaxSetPoint = 8000;
// The temperature set points the bench takes, degC.
constexpr int kMinTemperature = 5;
constexpr int kMaxTemperature = 60;
// What a measuring glass holds, cm3.
constexpr int kGlassMax = 260;

// The shown reading when the data is not current.
inline QString noReading()
{
    return QStringLiteral("--");
}

// Whole degrees of an angle in hundredths of a degree.
inline int wholeDegrees(int hundredths)
{
    return hundredths / 100;
}

// Whole degrees of a temperature in tenths, truncated toward zero.
inline int temperatureDegrees(int tenths)
{
    return tenths / 10;
}

// An injection angle in hundredths of a degree, with one decimal: 1234 "12.3".
QString injectionAngleText(int hundredths);

// The shaft angle's text for the measured speed: "--" from 150 rev/min on.
QString shaftAngleText(int hundredths, int speed, bool valid);

// A measuring glass's level from what the operator typed: a whole number in
// 0..260; anything else shows an empty glass.
int glassLevel(const QString& text);

// A set point from the CP tester, kept within what its field may carry.
int speedSetPoint(int requested);
// A temperature set point in whole degrees within 5..60; false for NaN.
bool temperatureSetPoint(double requested, int& degrees);

// Where the button row and the bench frame go in the panel's frame when the
// panel is `panel` large. `angles` is the injection angles' box in the bench
// frame's coordinates; the row never covers it.
struct BenchLayout {
    QPoint buttons;
    QPoint benchFrame;
};
BenchLayout benchLayout(QSize panel, QSize buttons, QSize benchFrame, QRect angles);

} // namespace tnvdview
