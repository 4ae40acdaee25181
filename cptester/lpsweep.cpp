#include "cptester/lpsweep.h"

#include <algorithm>
#include <cmath>

namespace {

// The duty series is kept on a grid of a thousandth of a percent: ten
// steps of 0.1 added up in binary fall just short of 1, and the request,
// which cuts toward zero, would go on sending 0 % for one more refresh.
constexpr double kDutyGrid = 1000;

constexpr double kCurrentBelow = 0.9;
constexpr double kCurrentAbove = 1.1;

} // namespace

LpSweep::LpSweep(double increment)
    : m_increment(increment)
{
}

void LpSweep::start()
{
    m_active = true;
    m_duty = {0.0};
    m_current = {0.0};
    m_flow = {0.0};
}

void LpSweep::stop()
{
    m_active = false;
    m_duty = {0.0};
    m_current = {0.0};
}

void LpSweep::overrideRequest(uint16_t& requestDuty, uint16_t& requestMode) const
{
    if (!m_active || m_duty.empty())
        return;
    requestDuty = uint16_t(std::trunc(m_duty.back()));
    requestMode = 0;
}

double LpSweep::nextDuty() const
{
    return std::round((m_duty.back() + m_increment) * kDutyGrid) / kDutyGrid;
}

void LpSweep::refresh(double current, double flow, uint16_t& requestDuty, uint16_t& requestMode)
{
    if (!m_active)
        return;
    const double next = nextDuty();
    // Never more than full duty: the regulator goes back to current
    // regulation at 0, as after the last point.
    if (m_current.size() > size_t(kPointLimit) || next > kFullDuty) {
        m_active = false;
        requestDuty = 0;
        requestMode = 1;
    }
    m_duty.push_back(next);
    m_current.push_back(current);
    m_flow.push_back(std::isfinite(flow) ? flow : 0.0);
}

LpSweep::Range LpSweep::currentRange() const
{
    const auto [smallest, largest] = std::minmax_element(m_current.begin(), m_current.end());
    Range range{kCurrentBelow * *smallest, kCurrentAbove * *largest};
    if (range.upper - range.lower < kMinimumCurrentSpan)
        range.upper = range.lower + kMinimumCurrentSpan;
    return range;
}

std::vector<double> LpSweep::scaledFlow() const
{
    const double largestFlow = *std::max_element(m_flow.begin(), m_flow.end());
    if (!(largestFlow > 0))
        return {};
    const double largestCurrent = *std::max_element(m_current.begin(), m_current.end());
    std::vector<double> scaled;
    scaled.reserve(m_flow.size());
    for (double f : m_flow)
        scaled.push_back(f / largestFlow * largestCurrent);
    return scaled;
}
