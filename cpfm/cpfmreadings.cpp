/*
 * Turns the meter's mL/min and 0.01 degC into litres and degrees and the labels' texts. It keeps a
 * running mean over the latest readings and two capped graph curves with their axis ranges, and
 * places the plot and the flows frame on a resize.
 */
#include "cpfm/cpfmreadings.h"

#include <algorithm>
#include <numeric>

namespace cpfm {

namespace {

constexpr double kMillilitresPerLitre = 1000;
constexpr double kMinutesPerHour = 60;
constexpr double kHundredthsPerDegree = 100;
constexpr int kSignificantDigits = 4;

constexpr int kPlotSide = 500;
constexpr int kPlotRightMargin = 10;
constexpr int kPlotTop = 20;
constexpr int kFlowsTop = 10;
constexpr int kFlowsShift = 20;
constexpr int kFlowFramesShorterBy = 20;

} // namespace

double litresPerMinute(uint32_t millilitresPerMinute)
{
    return double(millilitresPerMinute) / kMillilitresPerLitre;
}

double litresPerHour(uint32_t millilitresPerMinute)
{
    return litresPerMinute(millilitresPerMinute) * kMinutesPerHour;
}

double degreesCelsius(int16_t hundredths)
{
    return double(hundredths) / kHundredthsPerDegree;
}

double meanLitresPerHour(uint64_t meanMillilitresPerMinute)
{
    // Works from the whole mean, not from litresPerHour(): 1500 mL/min gives 90 L/h, and
    // meanLitresPerMinute() turns that back into 1.5.
    return double(meanMillilitresPerMinute) * kMinutesPerHour / kMillilitresPerLitre;
}

double meanLitresPerMinute(uint64_t meanMillilitresPerMinute)
{
    return meanLitresPerHour(meanMillilitresPerMinute) / kMinutesPerHour;
}

QString readingText(double value)
{
    // 'g' with four digits rounds 1.23456 to "1.235".
    return QString::number(value, 'g', kSignificantDigits);
}

FlowTexts flowTexts(uint32_t millilitresPerMinute, uint64_t meanMillilitresPerMinute)
{
    FlowTexts texts;
    texts.perHour = readingText(litresPerHour(millilitresPerMinute));
    texts.perMinute = readingText(litresPerMinute(millilitresPerMinute));
    texts.meanPerHour = readingText(meanLitresPerHour(meanMillilitresPerMinute));
    texts.meanPerMinute = readingText(meanLitresPerMinute(meanMillilitresPerMinute));
    return texts;
}

uint64_t FlowHistory::add(uint32_t millilitresPerMinute)
{
    m_readings.append(millilitresPerMinute);
    // A 64-bit sum of at most 101 32-bit readings cannot overflow.
    const uint64_t sum = std::accumulate(m_readings.cbegin(), m_readings.cend(), uint64_t(0));
    // The append just before makes size at least 1, so there is no division by zero. The mean
    // includes the new reading while 101 may still be kept.
    const uint64_t mean = sum / uint64_t(m_readings.size());
    if (m_readings.size() > kKeptBetweenReadings)
        m_readings.removeFirst();
    return mean;
}

void FlowSeries::add(double flow1, double flow2)
{
    // Seeding every vector with 0 gives last() a value: the first add yields (0,0) then (1,flow).
    for (QVector<double>* series : {&m_x1, &m_y1, &m_x2, &m_y2})
        if (series->isEmpty())
            series->append(0.0);
    // The range is taken from the newest x before this step, so it ends 11 past the previous
    // point.
    m_lower = m_x1.last() - kStepsBefore;
    m_upper = m_x1.last() + kStepsAfter;
    const auto step = [](QVector<double>& x, QVector<double>& y, double flow) {
        // At 101 points the oldest goes before the append, so 101 remain.
        if (x.size() >= kPointsKept) {
            x.removeFirst();
            y.removeFirst();
        }
        x.append(x.last() + 1);
        y.append(flow);
    };
    step(m_x1, m_y1, flow1);
    step(m_x2, m_y2, flow2);
}

double FlowSeries::bottom() const
{
    if (m_y1.isEmpty())
        return 0;
    const double low = std::min(*std::min_element(m_y1.cbegin(), m_y1.cend()),
                                *std::min_element(m_y2.cbegin(), m_y2.cend()));
    return low - 3;
}

double FlowSeries::top() const
{
    if (m_y1.isEmpty())
        return 0;
    return std::max(*std::max_element(m_y1.cbegin(), m_y1.cend()), *std::max_element(m_y2.cbegin(), m_y2.cend()));
}

PanelLayout panelLayout(QSize panel, QRect linkButton, int flowsWidth)
{
    PanelLayout layout;
    // A 1200-pixel-wide panel puts the plot at x 690.
    const int plotX = panel.width() - kPlotSide - kPlotRightMargin;
    layout.plot = QRect(plotX, kPlotTop, kPlotSide, kPlotSide);
    // Integer division rounds toward zero, also for a plot pushed past the
    // left edge of a narrow panel.
    const int flowsX = (linkButton.x() + linkButton.width() + plotX) / 2 - flowsWidth / 2 + kFlowsShift;
    layout.flows = QRect(flowsX, kFlowsTop, flowsWidth, panel.height() - kFlowsTop);
    layout.flowFrameHeight = panel.height() - kFlowFramesShorterBy;
    return layout;
}

} // namespace cpfm
