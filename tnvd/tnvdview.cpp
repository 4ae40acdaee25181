/*
 * Pure helpers that turn raw bench numbers into texts, bounded set points and widget positions,
 * without touching any widget.
 */
#include "tnvd/tnvdview.h"

#include <QtGlobal>
#include <cmath>

namespace tnvdview {

QString injectionAngleText(int hundredths)
{
    // Rounded to one decimal: 1299 gives "13.0", whereas shaftAngleText truncates 1299 to 12.
    return QString::number(hundredths / 100.0, 'f', 1);
}

QString shaftAngleText(int hundredths, int speed, bool valid)
{
    if (!valid || speed >= kAngleShownBelowRpm)
        return noReading();
    return QString::number(wholeDegrees(hundredths));
}

int glassLevel(const QString& text)
{
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    // Out-of-range input is not clamped: 300 or -5 shows 0.
    return ok && level >= 0 && level <= kGlassMax ? level : 0;
}

int speedSetPoint(int requested)
{
    return qBound(0, requested, kMaxSetPoint);
}

bool temperatureSetPoint(double requested, int& degrees)
{
    if (std::isnan(requested))
        return false;
    // Clamped first, then truncated: 23.9 gives 23, 70 gives 60, 2 gives 5.
    degrees = int(std::trunc(qBound(double(kMinTemperature), requested, double(kMaxTemperature))));
    return true;
}

BenchLayout benchLayout(QSize panel, QSize buttons, QSize benchFrame, QRect angles)
{
    const int width = panel.width();
    const int height = panel.height();
    BenchLayout layout;
    layout.buttons = QPoint(width / 2 - buttons.width() / 2, height - 2 * buttons.height());
    // Centred plus 50 px: a 1000-wide panel and an 800-wide frame give x 150.
    layout.benchFrame = QPoint((width - benchFrame.width() + 100) / 2, 0);
    // Both in the panel frame's coordinates: the angles' box lies inside the
    // bench frame.
    const int anglesBottom = layout.benchFrame.y() + angles.y() + angles.height();
    // Pushed down onto the angles' bottom, even if that moves the row lower than two button
    // heights from the panel's bottom.
    if (layout.buttons.y() < anglesBottom)
        layout.buttons.setY(anglesBottom);
    return layout;
}

} // namespace tnvdview
