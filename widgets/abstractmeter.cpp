#include "widgets/abstractmeter.h"

#include "widgets/functions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// A narrower range cannot be told apart on a dial.
constexpr double kNarrowestRange = 0.00001;

// A range end is taken only when the range is wide enough and its scale
// can be held in doubles.
bool canShow(double minimum, double maximum)
{
    return std::isfinite(minimum) && std::isfinite(maximum) && maximum - minimum > kNarrowestRange
        && fitScaleRange(minimum, maximum).has_value();
}
}

AbstractMeter::AbstractMeter(QWidget* parent)
    : WidgetWithBackground(parent)
{
}

void AbstractMeter::setMinimum(double minimum)
{
    if (!canShow(minimum, m_maximum))
        return;
    m_minimum = minimum;
    if (fitScale())
        invalidateBackground();
}

void AbstractMeter::setMaximum(double maximum)
{
    if (!canShow(m_minimum, maximum))
        return;
    m_maximum = maximum;
    if (fitScale())
        invalidateBackground();
}

bool AbstractMeter::fitScale()
{
    const std::optional<FittedScale> scale = fitScaleRange(m_minimum, m_maximum);
    if (!scale)
        return false;
    const double oldMin = m_min;
    const double oldMax = m_max;
    m_min = scale->low;
    m_max = scale->high;
    // Written so that a NaN on either side counts as a change.
    return !(m_min == oldMin) || !(m_max == oldMax);
}

void AbstractMeter::setValue(int value)
{
    if (double(value) == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
    emit valueChanged(double(value));
}

void AbstractMeter::setValue(double value)
{
    if (!std::isfinite(value) || value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
    // Truncated toward zero, held within int so a huge reading stays defined.
    emit valueChanged(int(std::clamp(value, double(INT_MIN), double(INT_MAX))));
}

void AbstractMeter::setNominal(double nominal)
{
    if (!std::isfinite(nominal))
        return;
    m_nominal = nominal;
    invalidateBackground();
}

void AbstractMeter::setCritical(double critical)
{
    if (!std::isfinite(critical))
        return;
    m_critical = critical;
    invalidateBackground();
}

void AbstractMeter::setPrefix(const QString& prefix)
{
    m_prefix = prefix;
    invalidateBackground();
}

void AbstractMeter::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    invalidateBackground();
}

void AbstractMeter::setValueFont(const QFont& font)
{
    m_valueFont = font;
    invalidateBackground();
}

void AbstractMeter::setValueOffset(double offset)
{
    if (!std::isfinite(offset))
        return;
    m_valueOffset = offset;
    invalidateBackground();
}

void AbstractMeter::setDigitFont(const QFont& font)
{
    m_digitFont = font;
    invalidateBackground();
}

void AbstractMeter::setDigitOffset(double offset)
{
    if (!std::isfinite(offset))
        return;
    m_digitOffset = offset;
    invalidateBackground();
}
